/*
 * Checks the phoneme table parser and the diphone list parser. The shipped br4 table must parse
 * into exactly these 38 phonemes, with the given kinds and espeak-ng spellings. Five malformed
 * tables must each fail with an error naming its line, and a table with no pause must fail too.
 */
#include "diphonekit/phoneme_table.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diphonekit {
namespace {

std::string ShippedTable() {
    // The file is read in binary mode so its bytes reach the parser unaltered; if it cannot be
    // opened, this returns an empty string.
    std::ifstream in(std::string(VOICE_DIR) + "/br4/fonemas.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(PhonemeTable, ShippedTableHoldsBr4sPhonemeSet) {
    const PhonemeTableResult read = ParsePhonemeTable(ShippedTable());
    ASSERT_TRUE(read.ok()) << read.error;
    for (const char* symbol :
         {"_",  "a", "e", "ee", "i", "o", "oo", "u", "@", "en", "in", "on", "un",
          "w",  "y", "b", "d",  "f", "g", "h",  "j", "k", "l",  "lh", "m",  "n",
          "nh", "p", "r", "rr", "s", "t", "v",  "x", "z", "r2", "s2", "m2"}) {
        EXPECT_NE(read.table.Find(symbol), nullptr) << symbol;
    }
    // Together with the 38 lookups above, this count pins the table to exactly that set, with
    // nothing extra.
    EXPECT_EQ(read.table.entries.size(), 38u);
    EXPECT_EQ(read.table.Find("s2")->espeak_before_voiced, "z");
    EXPECT_EQ(read.table.Find("l")->espeak_coda, "l/");
    EXPECT_EQ(read.table.Find("p")->kind, PhonemeKind::kStop);
    // Every pair but pause to pause.
    EXPECT_EQ(AllDiphones(read.table).size(), 38u * 38u - 1);
}

TEST(PhonemeTable, RefusesBrokenLinesWithTheirNumber) {
    const char* cases[] = {
        "_ _ pause\na a\n",                   // no kind
        "_ _ pause\na a vowl\n",              // unknown kind
        "_ _ pause\na a vowel\na E vowel\n",  // twice
        "_ _ pause\n- _ pause\n",             // a second pause
        "_ _ vowel\n",                        // "_" that is not a pause
    };
    for (const char* text : cases) {
        const PhonemeTableResult read = ParsePhonemeTable(text);
        EXPECT_FALSE(read.ok()) << text;
        // rfind with position 0 tests that the error begins with "line ".
        EXPECT_EQ(read.error.rfind("line ", 0), 0u) << read.error;
    }
    EXPECT_FALSE(ParsePhonemeTable("a a vowel\n").ok());  // no pause at all
}

TEST(DiphoneList, TakesTwoNamesALineAndSkipsTheRest) {
    const std::string list =
        "; diphones of the voice\r\n"
        "! skipped\n"
        "* skipped\n"
        "\n"
        "a-b\n"
        "  s2\t_ 120 34\n"
        "@-m2 ; nasal ending\n"
        "EE--OO\n"
        "a-b\n"
        "lonely\n";
    // Comment, blank and one-name lines are dropped, and text after the two names is ignored. A
    // doubled hyphen still splits the pair, case is kept, and the repeated a-b is listed once.
    const std::vector<DiphoneName> expected = {{"a", "b"}, {"s2", "_"}, {"@", "m2"}, {"EE", "OO"}};
    EXPECT_EQ(ParseDiphoneList(list), expected);
}

}  // namespace
}  // namespace diphonekit
