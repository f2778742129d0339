// The VIDEO and BRAILLE keys of KORVAL.INI as the console reads them, from a Windows folder in
// a temporary drive.
#include "console/appearance.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>

#include "platform/testing/scratch_folder.h"

namespace console {
namespace {
namespace fs = std::filesystem;

// Each test gets a scratch folder that serves as drive C, with the WINDOWS folder inside it where
// KORVAL.INI is looked for.
class AppearanceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = scratch_.Path();
        fs::create_directories(root_ + "/WINDOWS");
    }

    // Loads with `ini` as the Windows folder's KORVAL.INI, or with no file at all.
    Appearance Load(const std::optional<std::string>& ini, platform::Size work_area) {
        const std::string file = root_ + "/WINDOWS/KORVAL.INI";
        // Cases in one test share the folder, so a file left by an earlier Load must go before a
        // no-file load; removing a file that is not there just returns false.
        fs::remove(file);
        // The temporary stream is closed, and its text flushed, at the end of this statement,
        // before the profile reads the file; binary mode writes each "\n" as it is.
        if (ini) std::ofstream(file, std::ios::binary) << *ini;
        // Drive C maps to the scratch folder.
        platform::Paths paths({{'C', root_}});
        platform::Profile profile(paths);
        return LoadAppearance(profile, work_area);
    }

    platform::testing::ScratchFolder scratch_;
    std::string root_;
};

// Compares every field except brailleKeyboard, which LoadAppearance never sets; textAttribute is
// widened to int so a failure prints a number rather than a character.
void ExpectSame(const Appearance& actual, const Appearance& expected) {
    EXPECT_EQ(actual.colourMap, expected.colourMap);
    EXPECT_EQ(actual.scrollByCopy, expected.scrollByCopy);
    EXPECT_EQ(static_cast<int>(actual.textAttribute), static_cast<int>(expected.textAttribute));
    EXPECT_EQ(actual.brailleMode, expected.brailleMode);
    EXPECT_EQ(actual.magnifyFactor, expected.magnifyFactor);
    EXPECT_EQ(actual.font.face, expected.font.face);
    EXPECT_EQ(actual.font.width, expected.font.width);
    EXPECT_EQ(actual.font.height, expected.font.height);
    EXPECT_EQ(actual.font.weight, expected.font.weight);
    EXPECT_EQ(actual.startMaximised, expected.startMaximised);
}

// What a run with no KORVAL.INI gets on a 1024 x 738 work area.
Appearance NoFileLook() {
    Appearance look;
    look.textAttribute = 0x0F;
    // Width 1024 / 1024 x 13 = 13; height 738 / 734 x 28 is about 28.15, truncated to 28.
    look.font = {"Lucida Console", 13, 28, 0};
    // CANTOTELA defaults to "SIM", whose S maximises; the struct's own default is false.
    look.startMaximised = true;
    return look;
}

TEST_F(AppearanceTest, NoFileGivesTheKeyDefaults) {
    ExpectSame(Load(std::nullopt, {1024, 738}), NoFileLook());
    // A file whose only key lies in another section gives the same look, since every VIDEO and
    // BRAILLE key then takes its default.
    ExpectSame(Load("[OUTRA]\nCORLETRA=1\n", {1024, 738}), NoFileLook());
}

TEST_F(AppearanceTest, KeysChangeTheirSettings) {
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(Appearance&)> change;
    };
    // An empty key keeps the struct default, not the key's default: empty CORLETRA leaves 7, empty
    // CANTOTELA false, empty FONTE an empty face. CORFUNDO 16 gives 16 x 16 + 15 = 271, stored as
    // 0x0F; CORFUNDO -1 gives -16 + 15, wrapping to 0xFF; TABCORES 300 stores 44; AMPLIF 35 keeps
    // only '3', code 51, and 51 & 7 = 3, while '8' gives 0 and falls back to 2; MODO 7 gives 55 &
    // 3 = 3.
    const Case cases[] = {
        {"empty CORLETRA keeps 7", "[VIDEO]\nCORLETRA=\n",
         [](Appearance& a) { a.textAttribute = 0x07; }},
        {"both colours", "[VIDEO]\nCORFUNDO=1\nCORLETRA=14\n",
         [](Appearance& a) { a.textAttribute = 0x1E; }},
        {"attribute keeps the low 8 bits", "[VIDEO]\nCORFUNDO=16\nCORLETRA=15\n",
         [](Appearance& a) { a.textAttribute = 0x0F; }},
        {"negative background", "[VIDEO]\nCORFUNDO=-1\n",
         [](Appearance& a) { a.textAttribute = 0xFF; }},
        {"leading digits", "[VIDEO]\nCORLETRA=12abc\n",
         [](Appearance& a) { a.textAttribute = 0x0C; }},
        {"no digits", "[VIDEO]\nCORLETRA=abc\n", [](Appearance& a) { a.textAttribute = 0x00; }},
        {"two colours", "[VIDEO]\nTABCORES=4,1\n",
         [](Appearance& a) { a.colourMap[0] = 4, a.colourMap[1] = 1; }},
        {"a blank after the comma still reads", "[VIDEO]\nTABCORES=4, 1\n",
         [](Appearance& a) { a.colourMap[0] = 4, a.colourMap[1] = 1; }},
        {"a leading blank ends the list", "[VIDEO]\nTABCORES=' 4,9'\n",
         [](Appearance& a) { a.colourMap[0] = 4; }},
        {"a bad entry stores its digits and ends the list", "[VIDEO]\nTABCORES=7,x,9\n",
         [](Appearance& a) { a.colourMap[0] = 7, a.colourMap[1] = 0; }},
        {"low 8 bits", "[VIDEO]\nTABCORES=300,-1\n",
         [](Appearance& a) { a.colourMap[0] = 44, a.colourMap[1] = 255; }},
        {"sixteen entries at most", "[VIDEO]\nTABCORES=15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0,99\n",
         [](Appearance& a) {
             // Sixteen entries fill the map in reverse; the seventeenth, 99, is never read because
             // the loop stops after the last entry.
             for (int i = 0; i < 16; ++i)
                 a.colourMap[i] = static_cast<uint8_t>(15 - i);
         }},
        {"empty TABCORES", "[VIDEO]\nTABCORES=\n", [](Appearance&) {}},
        {"slow scrolling", "[VIDEO]\nLENTO=sim\n", [](Appearance& a) { a.scrollByCopy = true; }},
        {"Braille mode 2", "[BRAILLE]\nMODO=2\n", [](Appearance& a) { a.brailleMode = 2; }},
        {"Braille mode from the character code", "[BRAILLE]\nMODO=7\n",
         [](Appearance& a) { a.brailleMode = 3; }},
        {"MODO belongs to BRAILLE", "[VIDEO]\nMODO=2\n", [](Appearance&) {}},
        {"magnifier reads one character", "[VIDEO]\nAMPLIF=35\n",
         [](Appearance& a) { a.magnifyFactor = 3; }},
        {"magnifier factor 0 falls back", "[VIDEO]\nAMPLIF=8\n", [](Appearance&) {}},
        {"magnifier from the character code", "[VIDEO]\nAMPLIF=9\n",
         [](Appearance& a) { a.magnifyFactor = 1; }},
        {"font face", "[VIDEO]\nFONTE=Courier New\n",
         [](Appearance& a) { a.font.face = "Courier New"; }},
        {"empty font face", "[VIDEO]\nFONTE=\n", [](Appearance& a) { a.font.face = ""; }},
        {"fixed cell size", "[VIDEO]\nLARGURALETRA=9\nALTURALETRA=20\n",
         [](Appearance& a) { a.font.width = 9, a.font.height = 20; }},
        {"empty cell size uses the work area", "[VIDEO]\nLARGURALETRA=\nALTURALETRA=\n",
         [](Appearance&) {}},
        {"weight is not read", "[VIDEO]\nPESOLETRA=400\n", [](Appearance&) {}},
        {"normal start", "[VIDEO]\nCANTOTELA=Nao\n",
         [](Appearance& a) { a.startMaximised = false; }},
        {"maximised start", "[VIDEO]\nCANTOTELA=s\n", [](Appearance&) {}},
        {"empty CANTOTELA", "[VIDEO]\nCANTOTELA=\n",
         [](Appearance& a) { a.startMaximised = false; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the no-file look and changes only what its keys should change, so
        // any other field that moves fails the comparison.
        Appearance expected = NoFileLook();
        c.change(expected);
        ExpectSame(Load(c.ini, {1024, 738}), expected);
    }
}

TEST_F(AppearanceTest, CellSizeFollowsTheWorkArea) {
    struct Case {
        platform::Size workArea;
        int width, height;
    };
    // Truncated products: 800 x 570 gives 10.16 and 21.74, so 10 x 21; 1920 x 1040 gives 24.38 and
    // 39.67, so 24 x 39; a zero area gives a zero cell.
    const Case cases[] = {
        {{1024, 738}, 13, 28},
        {{800, 570}, 10, 21},
        {{1920, 1040}, 24, 39},
        {{0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.workArea.width) + "x" + std::to_string(c.workArea.height));
        // With no file the size keys default to empty, so both sizes come from the work area.
        const Appearance look = Load(std::nullopt, c.workArea);
        EXPECT_EQ(look.font.width, c.width);
        EXPECT_EQ(look.font.height, c.height);
    }
}

}  // namespace
}  // namespace console
