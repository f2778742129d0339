// Colour mapping for the terminal. The reference colour of each ANSI index is the console
// colour that plays its part (ANSI orders red before blue, the console blue before red).
#include "platform/tty/ansi_colour.h"

#include <array>
#include <cctype>
#include <string_view>

namespace platform::tty {
namespace {

constexpr std::array<Rgb, 16> kAnsiReference = {{
    {0, 0, 0},        // 0 black          console 0
    {255, 0, 0},      // 1 red            console 4
    {0, 255, 0},      // 2 green          console 2
    {68, 34, 34},     // 3 yellow/brown   console 6
    {0, 0, 255},      // 4 blue           console 1
    {142, 0, 142},    // 5 magenta        console 5
    {0, 255, 255},    // 6 cyan           console 3
    {192, 192, 192},  // 7 white          console 7
    {128, 128, 128},  // 8 bright black   console 8
    {255, 128, 128},  // 9 bright red     console 12
    {128, 255, 128},  // 10 bright green  console 10
    {255, 255, 0},    // 11 bright yellow console 14
    {128, 128, 255},  // 12 bright blue   console 9
    {255, 128, 255},  // 13 bright magenta console 13
    {128, 255, 255},  // 14 bright cyan   console 11
    {255, 255, 255},  // 15 bright white  console 15
}};

int Distance(Rgb a, Rgb b) {
    const int dr = a.r - b.r;
    const int dg = a.g - b.g;
    const int db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

// The nearest index other than `excluded` (-1: none excluded).
int Nearest(Rgb colour, int excluded) {
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < 16; ++i) {
        if (i == excluded) continue;
        const int d = Distance(colour, kAnsiReference[static_cast<size_t>(i)]);
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    }
    return true;
}

void AppendRgb(std::string& out, Rgb c) {
    out += std::to_string(c.r);
    out += ';';
    out += std::to_string(c.g);
    out += ';';
    out += std::to_string(c.b);
}

}  // namespace

ColourMode ColourModeFromEnvironment(const char* colorterm) {
    if (colorterm == nullptr) return ColourMode::Ansi16;
    const std::string_view value(colorterm);
    if (EqualsNoCase(value, "truecolor") || EqualsNoCase(value, "24bit")) {
        return ColourMode::TrueColour;
    }
    return ColourMode::Ansi16;
}

int NearestAnsiColour(Rgb colour) {
    return Nearest(colour, -1);
}

std::string ColourSequence(Rgb text, Rgb background, ColourMode mode) {
    std::string out = "\x1b[0;";
    if (mode == ColourMode::TrueColour) {
        out += "38;2;";
        AppendRgb(out, text);
        out += ";48;2;";
        AppendRgb(out, background);
        out += 'm';
        return out;
    }
    const int bg = NearestAnsiColour(background);
    int fg = NearestAnsiColour(text);
    // Two different colours must not become one: text would vanish into its background.
    if (fg == bg && !(text == background)) fg = Nearest(text, bg);
    out += std::to_string(fg < 8 ? 30 + fg : 90 + fg - 8);
    out += ';';
    out += std::to_string(bg < 8 ? 40 + bg : 100 + bg - 8);
    out += 'm';
    return out;
}

}  // namespace platform::tty
