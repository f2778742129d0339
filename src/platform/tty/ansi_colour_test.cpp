// The console's colours in a terminal: exact with 24-bit colour, else the ANSI colour that
// stands for each console colour, and never text the colour of its background.
#include "platform/tty/ansi_colour.h"

#include <gtest/gtest.h>

namespace platform::tty {
namespace {

TEST(AnsiColourTest, EachConsoleColourMapsToItsAnsiCounterpart) {
    struct Entry {
        Rgb console;
        int ansi;
    };
    const Entry kPalette[] = {
        {{0, 0, 0}, 0},       {{0, 0, 255}, 4},      {{0, 255, 0}, 2},      {{0, 255, 255}, 6},
        {{255, 0, 0}, 1},     {{142, 0, 142}, 5},    {{68, 34, 34}, 3},     {{192, 192, 192}, 7},
        {{128, 128, 128}, 8}, {{128, 128, 255}, 12}, {{128, 255, 128}, 10}, {{128, 255, 255}, 14},
        {{255, 128, 128}, 9}, {{255, 128, 255}, 13}, {{255, 255, 0}, 11},   {{255, 255, 255}, 15},
    };
    for (const Entry& e : kPalette) {
        EXPECT_EQ(NearestAnsiColour(e.console), e.ansi)
            << int{e.console.r} << "," << int{e.console.g} << "," << int{e.console.b};
    }
}

TEST(AnsiColourTest, OtherColoursTakeTheNearest) {
    EXPECT_EQ(NearestAnsiColour({240, 240, 230}), 15);
    EXPECT_EQ(NearestAnsiColour({110, 110, 120}), 8);
    EXPECT_EQ(NearestAnsiColour({20, 0, 200}), 4);
}

TEST(AnsiColourTest, SequencesInBothModes) {
    EXPECT_EQ(ColourSequence({255, 255, 255}, {0, 0, 255}, ColourMode::Ansi16), "\x1b[0;97;44m");
    EXPECT_EQ(ColourSequence({192, 192, 192}, {255, 128, 128}, ColourMode::Ansi16),
              "\x1b[0;37;101m");
    EXPECT_EQ(ColourSequence({68, 34, 34}, {1, 2, 3}, ColourMode::TrueColour),
              "\x1b[0;38;2;68;34;34;48;2;1;2;3m");
}

TEST(AnsiColourTest, DifferentColoursNeverBecomeOne) {
    // Both are nearest to black; the text takes the next nearest colour.
    EXPECT_NE(ColourSequence({12, 12, 12}, {0, 0, 0}, ColourMode::Ansi16), "\x1b[0;30;40m");
    // The same colour for both stays the same: that is what the program asked for.
    EXPECT_EQ(ColourSequence({0, 0, 0}, {0, 0, 0}, ColourMode::Ansi16), "\x1b[0;30;40m");
}

TEST(AnsiColourTest, ModeFromColorterm) {
    EXPECT_EQ(ColourModeFromEnvironment("truecolor"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFromEnvironment("24bit"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFromEnvironment("TrueColor"), ColourMode::TrueColour);
    EXPECT_EQ(ColourModeFromEnvironment(nullptr), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFromEnvironment(""), ColourMode::Ansi16);
    EXPECT_EQ(ColourModeFromEnvironment("256"), ColourMode::Ansi16);
}

}  // namespace
}  // namespace platform::tty
