// KORVAL.INI lookup: which copy is read, the "@" expansion, and the number and switch rules.
#include "speech/config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/testing/scratch_folder.h"

namespace speech {
namespace {
namespace fs = std::filesystem;

// Each test gets its own scratch root holding a WINDOWS folder and a prog\inicio folder, with
// drive C mapped onto that root, so C:\prog\inicio is the default start folder.
class ConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = scratch_.Path();
        fs::create_directories(root_ + "/WINDOWS");
        fs::create_directories(root_ + "/prog/inicio");
    }
    void WriteWindowsIni(const std::string& text) const { Write("/WINDOWS/KORVAL.INI", text); }
    void WriteStartIni(const std::string& text) const { Write("/prog/inicio/korval.ini", text); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(root_ + name, std::ios::binary) << text;
    }

    // New Paths, Profile and Config objects are built on every call, so a file written between two
    // reads is seen by the second.
    std::string Read(const std::string& section, const std::string& key,
                     const std::string& start = "C:\\prog\\inicio") const {
        platform::Paths paths({{'C', root_}});
        platform::Profile profile(paths);
        Config config(paths, profile, start);
        return config.ReadConfig(section, key);
    }

    platform::testing::ScratchFolder scratch_;
    std::string root_;
};

TEST_F(ConfigTest, AtSignIsExpanded) {
    // Worked cases: "interior" replaces only the "@" of "@\" and keeps the backslash, so x@\y
    // gives xC:\prog\y. "dois" needs two passes, one for each "@\". "meio" keeps its "@" because
    // it neither leads nor comes before a backslash. The 300 x's of "longo" come back as 254
    // through the 255-byte read buffer.
    WriteWindowsIni(
        "[KORVAL]\nPGMKORVAL=C:\\prog\n"
        "[T]\nsom=@\\som\nso=@\nmeio=x@y\ninterior=x@\\y\ndois=a@\\b@\\c\n"
        "longo=" +
        std::string(300, 'x') + "\n");
    struct Case {
        std::string key, expected;
    };
    const Case cases[] = {
        {"som", "C:\\prog\\som"},
        {"so", "C:\\prog"},
        {"meio", "x@y"},
        {"interior", "xC:\\prog\\y"},
        {"dois", "aC:\\prog\\bC:\\prog\\c"},
        {"longo", std::string(254, 'x')},
        {"ausente", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Read("T", c.key), c.expected);
    }
    // The lower-case key still finds PGMKORVAL.
    EXPECT_EQ(Read("", "pgmkorval"), "C:\\prog");  // an empty section means KORVAL
}

TEST_F(ConfigTest, StartFolderStandsInForAMissingOrIndirectReplacement) {
    // No KORVAL section, an empty PGMKORVAL and a PGMKORVAL beginning with "@" must all fall back
    // to the start folder.
    for (const char* korval : {"", "[KORVAL]\nPGMKORVAL=\n", "[KORVAL]\nPGMKORVAL=@\\x\n"}) {
        SCOPED_TRACE(korval);
        WriteWindowsIni(std::string(korval) + "[T]\nsom=@\\som\n");
        EXPECT_EQ(Read("T", "som"), "C:\\prog\\inicio\\som");
        // The constructor drops the start folder's trailing backslash, so the expansion never
        // doubles it.
        EXPECT_EQ(Read("T", "som", "C:\\prog\\inicio\\"), "C:\\prog\\inicio\\som");
    }
}

TEST_F(ConfigTest, ExpansionStopsWhenTheReplacementKeepsAddingAtSigns) {
    // The replacement C:\a@\b brings back one "@\" each time. After n passes, k reads as n copies
    // of C:\a, then @\b, then n-1 copies of \b, then \x. The loops below build the value for n =
    // 16, where the limit stops.
    WriteWindowsIni("[KORVAL]\nPGMKORVAL=C:\\a@\\b\n[T]\nk=@\\x\n");
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "C:\\a";
    expected += "@\\b";
    for (int i = 0; i < 15; ++i)
        expected += "\\b";
    expected += "\\x";
    EXPECT_EQ(Read("T", "k"), expected);
}

TEST_F(ConfigTest, WindowsFolderCopyComesFirst) {
    WriteStartIni("[KORVAL]\nPGMKORVAL=C:\\inicio\n[T]\nk=inicio\nsom=@\\som\n");
    EXPECT_EQ(Read("T", "k"), "inicio");
    EXPECT_EQ(Read("T", "som"), "C:\\inicio\\som");  // "@" from the same copy
    EXPECT_EQ(Read("T", "k", "C:\\prog"), "");       // no copy in that start folder

    WriteWindowsIni("[T]\nk=windows\n");
    EXPECT_EQ(Read("T", "k"), "windows");
    EXPECT_EQ(Read("T", "som"), "");  // the start folder's copy is not consulted at all
}

TEST_F(ConfigTest, StartFolderAtTheRootOfTheDrive) {
    Write("/KORVAL.INI", "[T]\nk=raiz\nsom=@\\som\n");
    EXPECT_EQ(Read("T", "k", "C:\\"), "raiz");
    EXPECT_EQ(Read("T", "som", "C:\\"), "C:\\som");
}

TEST(ParseIntegerTest, ConvertsLikeTheRuntimeLibrary) {
    struct Case {
        std::string text;
        long value;
        bool valid;
    };
    // Worked edges: "2147483648" stops at its last digit, since 214748364 × 10 + 8 passes INT_MAX,
    // leaving 214748364 and invalid. The negative limit is one larger, so "-2147483648" fits. "1F"
    // stops at F in base 10. "0x" consumes the prefix but has no digit.
    const Case cases[] = {
        {"42", 42, true},
        {"007", 7, true},
        {"  -17", -17, true},
        {"\t+5", 5, true},
        {"$1F", 31, true},
        {"0x1f", 31, true},
        {"0X10", 16, true},
        {"-$10", -16, true},
        {"2147483647", 2147483647L, true},
        {"-2147483648", -2147483648L, true},
        {"2147483648", 214748364, false},
        {"12abc", 12, false},
        {"1F", 1, false},
        {"5 ", 5, false},
        {"", 0, false},
        {"   ", 0, false},
        {"-", 0, false},
        {"abc", 0, false},
        {"0x", 0, false},
        {"$G", 0, false},
        {"--1", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        // valid starts as the opposite of the expected flag, so the check proves ParseInteger sets
        // it.
        bool valid = !c.valid;
        EXPECT_EQ(ParseInteger(c.text, valid), c.value);
        EXPECT_EQ(valid, c.valid);
    }
}

TEST(IsSwitchOnTest, OnUnlessEmptyOrNo) {
    struct Case {
        const char* value;
        bool on;
    };
    // Only the first character counts: "sim" is on and "Nao" is off.
    const Case cases[] = {{"S", true},    {"sim", true}, {"1", true},
                          {"Nao", false}, {"n", false},  {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsSwitchOn(c.value), c.on) << c.value;
}

}  // namespace
}  // namespace speech
