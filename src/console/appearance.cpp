// The console's look from the VIDEO and BRAILLE sections of KORVAL.INI: colours, scrolling,
// Braille mode, magnifier, font and the maximised start, read once before the window exists.
//
//   [VIDEO]
//   TABCORES=0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15   palette index of each colour nibble
//   LENTO=N                                          S: scroll by moving the picture
//   CORFUNDO=0                                       background colour index
//   CORLETRA=15                                      text colour index
//   AMPLIF=2                                         magnifier factor, first character only
//   FONTE=Lucida Console                             font face
//   LARGURALETRA=  ALTURALETRA=                      cell size; empty: from the work area
//   CANTOTELA=SIM                                    S: start maximised
//   [BRAILLE]
//   MODO=0                                           Braille keyboard mode, 0 to 3
// A key that is present with an empty value leaves its setting as DefaultAppearance() has it.
#include "console/appearance.h"

#include <climits>
#include <string>
#include <string_view>

namespace console {
namespace {

constexpr const char* kFile = "KORVAL.INI";
constexpr size_t kBufferSize = 80;

// A signed whole number; a value that is not one gives the number its leading digits form
// (0 when there are none), and `valid` tells which case it was.
int ReadWholeNumber(std::string_view text, bool& valid) {
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    const size_t first_digit = i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const long long next = value * 10 + (text[i] - '0');
        if (next > static_cast<long long>(INT_MAX) + 1) break;  // beyond any int: stop here
        value = next;
    }
    valid = i > first_digit && i == text.size();
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

int ReadWholeNumber(std::string_view text) {
    bool valid = false;
    return ReadWholeNumber(text, valid);
}

bool IsBlankOrControl(char c) {
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && IsBlankOrControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlankOrControl(text.back()))
        text.remove_suffix(1);
    return text;
}

// The comma list of TABCORES. Each entry's text is cut from the trimmed rest of the list at the
// comma's place in the untrimmed rest, so blanks before a number shift the cut and end the list;
// the entry that fails still receives its leading digits.
void ReadColourMap(const std::string& value, std::array<uint8_t, 16>& colour_map) {
    const std::string list = value + ",";
    std::string_view rest = list;
    for (auto& entry : colour_map) {
        const size_t comma = rest.find(',');
        if (comma == std::string_view::npos) return;
        bool valid = false;
        entry = static_cast<uint8_t>(ReadWholeNumber(TrimControls(rest).substr(0, comma), valid));
        if (!valid) return;
        rest.remove_prefix(comma + 1);
    }
}

bool BeginsWithS(const std::string& value) {
    return value[0] == 'S' || value[0] == 's';
}

// Reads one key; an empty result means the key was present but empty (or the default is
// empty), and the caller keeps its setting.
class Reader {
  public:
    explicit Reader(const platform::Profile& profile) : profile_(profile) {}
    std::string Get(const char* section, const char* key, const char* fallback,
                    size_t buffer_size = kBufferSize) const {
        return profile_.GetString(kFile, section, key, fallback, buffer_size);
    }

  private:
    const platform::Profile& profile_;
};

}  // namespace

Appearance DefaultAppearance() {
    return Appearance{};
}

Appearance LoadAppearance(const platform::Profile& profile, platform::Size work_area) {
    Appearance look = DefaultAppearance();
    const Reader ini(profile);
    int background = look.textAttribute >> 4;
    int text = look.textAttribute & 0x0F;

    if (auto v = ini.Get("VIDEO", "TABCORES", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15"); !v.empty())
        ReadColourMap(v, look.colourMap);
    if (auto v = ini.Get("VIDEO", "LENTO", "N"); !v.empty()) look.scrollByCopy = BeginsWithS(v);
    if (auto v = ini.Get("VIDEO", "CORFUNDO", "0"); !v.empty()) background = ReadWholeNumber(v);
    if (auto v = ini.Get("VIDEO", "CORLETRA", "15"); !v.empty()) text = ReadWholeNumber(v);
    look.textAttribute =
        static_cast<uint8_t>(static_cast<unsigned>(background) * 16u + static_cast<unsigned>(text));
    if (auto v = ini.Get("BRAILLE", "MODO", "0"); !v.empty())
        look.brailleMode = static_cast<unsigned char>(v[0]) & 3;
    // A two-byte buffer: only the first character of AMPLIF is read.
    if (auto v = ini.Get("VIDEO", "AMPLIF", "2", 2); !v.empty()) {
        const int factor = static_cast<unsigned char>(v[0]) & 7;
        // Factor 0 would leave the magnifier showing nothing; the usual enlargement serves.
        look.magnifyFactor = factor == 0 ? 2 : factor;
    }
    if (auto v = ini.Get("VIDEO", "FONTE", "Lucida Console"); !v.empty()) look.font.face = v;
    // The cell grows with the work area: 13 x 28 on a 1024 x 734 desktop.
    const auto width = ini.Get("VIDEO", "LARGURALETRA", "");
    look.font.width =
        !width.empty() ? ReadWholeNumber(width) : static_cast<int>(work_area.width / 1024.0 * 13.0);
    const auto height = ini.Get("VIDEO", "ALTURALETRA", "");
    look.font.height = !height.empty() ? ReadWholeNumber(height)
                                       : static_cast<int>(work_area.height / 734.0 * 28.0);
    // PESOLETRA only applies to a weight chosen before loading, and none is: the weight stays 0.
    if (auto v = ini.Get("VIDEO", "CANTOTELA", "SIM"); !v.empty())
        look.startMaximised = BeginsWithS(v);
    return look;
}

}  // namespace console
