// The exception dictionary and the abbreviation table: their files and their look-ups.
#include "tts/dictionaries.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

// The fixture gives each test a scratch folder for its dictionary files and a list of the messages
// a load reports, each stored after passing through U.
class DictionariesTest : public ::testing::Test {
  protected:
    // The sink appends every message, so a test can check that a load said nothing, or said
    // exactly one capacity message.
    MessageSink Collect() {
        return [this](const std::string& text) { messages_.push_back(U(text)); };
    }
    // The look-up works on a copy, because LookUpException rewrites its argument in place while
    // the dictionary itself stays const.
    std::string LookUp(const ExceptionDictionary& dictionary, const std::string& word) {
        std::string w = W(word);
        dictionary.LookUpException(w);
        return U(w);
    }

    platform::testing::ScratchFolder scratch_;
    std::vector<std::string> messages_;
};

TEST_F(DictionariesTest, ExceptionsRespellWholeWords) {
    ExceptionDictionary dictionary;
    ASSERT_TRUE(dictionary.LoadExceptions(
        scratch_.Write("portug.exc", W("taxi=TÁKSI|comment\r\nBELA=BÉLA\nsilencio=\nsem igual\n"
                                       "\nMS=EMIESSE\nmaçã=massã\n a =b\n")),
        Collect()));
    // The eight lines hold seven entries; only the blank line is skipped, and "sem igual" still
    // counts even though it has no "=".
    EXPECT_EQ(dictionary.Count(), 7u);  // every non-empty line is an entry
    // Take "TAXISM": TAXISM is not found, so the M is moved to the suffix; TAXIS is not found, so
    // the S is moved too, giving suffix "SM"; TAXI is found, and the result is "TÁKSI" + "SM".
    const std::pair<const char*, const char*> cases[] = {
        {"TAXI", "TÁKSI"},
        {"TAXIS", "TÁKSIS"},    // a final S is tried without
        {"TAXISM", "TÁKSISM"},  // and several S and M letters one after the other
        {"BELA", "BÉLA"},
        {"BELAS", "BÉLAS"},
        {"SILENCIO", ""},   // an empty respelling: the word is not spoken
        {"MAÇÃ", "MASSÃ"},  // the line is upper-cased, accents included
        {"CASA", "CASA"},
        {"SSMM", "SSMM"},            // only S and M letters, not in the dictionary
        {"SEM IGUAL", "SEM IGUAL"},  // a line without "=" gives "SEM IGUAL|": never a word
        {"A", "A"},                  // blanks are kept: " A " is the word
        {" A ", "B"},
        {"", ""},
    };
    // Each failure is tagged with the word being checked.
    for (const auto& [word, respelling] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(LookUp(dictionary, word), respelling);
    }
    EXPECT_TRUE(messages_.empty());
}

// With 15002 lines, the 15001st line finds the dictionary already full. The load reports this once
// and stops, so the last line is never read.
TEST_F(DictionariesTest, ExceptionsPastTheCapacityAreRefusedAloud) {
    std::string text;
    for (int i = 0; i < 15002; ++i)
        text += "W" + std::to_string(i) + "=X" + std::to_string(i) + "\n";
    const std::string file = scratch_.Write("big.exc", text);
    ExceptionDictionary dictionary;
    ASSERT_TRUE(dictionary.LoadExceptions(file, Collect()));
    // Entries are sorted by word after loading, so the binary search finds the last entry taken,
    // W14999, even though it is not in file order.
    EXPECT_EQ(dictionary.Count(), 15000u);
    EXPECT_EQ(LookUp(dictionary, "W14999"), "X14999");
    // W15000 is the first line refused, so its look-up leaves the word as it is.
    EXPECT_EQ(LookUp(dictionary, "W15000"), "W15000");
    EXPECT_EQ(
        messages_,
        (std::vector<std::string>{"Arquivo de exceções com mais de 15000 palavras; as demais foram "
                                  "ignoradas: " +
                                  file}));
}

// entries_ is cleared before the file is opened, so a failed load also drops "UM" from the earlier
// load.
TEST_F(DictionariesTest, ALoadStartsFromNothing) {
    ExceptionDictionary dictionary;
    ASSERT_TRUE(dictionary.LoadExceptions(scratch_.Write("a.exc", "UM=DOIS\n"), {}));
    EXPECT_FALSE(dictionary.LoadExceptions(scratch_.Path() + "/missing.exc", {}));
    EXPECT_EQ(dictionary.Count(), 0u);
    EXPECT_EQ(LookUp(dictionary, "UM"), "UM");
    // A folder cannot be read as lines, so loading it fails like a missing file.
    EXPECT_FALSE(dictionary.LoadExceptions(scratch_.MakeFolder("folder.exc"), {}));
}

TEST_F(DictionariesTest, Abbreviations) {
    AbbreviationTable table;
    ASSERT_TRUE(table.LoadAbbreviations(
        scratch_.Write("portug.abr", W("; remark\r\n  Sr = senhor  \r\n\r\npág=página\n"
                                       "sem sinal de igual\nsr=segundo\nAv=" +
                                       std::string(1200, 'a') + "\n=vazio\n")),
        Collect()));
    // Six entries: the remark and the blank line are skipped, while "sem sinal de igual" and
    // "=vazio" are both kept, each with an empty key.
    EXPECT_EQ(table.Count(), 6u);
    // "Sr" and "sr" both become the key SR; the scan goes in file order and stops at the first
    // one.
    EXPECT_EQ(U(table.LookUpAbbreviation("sr")), "senhor");  // the first equal key wins
    EXPECT_EQ(U(table.LookUpAbbreviation(W("PÁG"))), "página");
    // The 1200 'a' bytes are cut to kExpansionLength.
    EXPECT_EQ(table.LookUpAbbreviation("av").size(), 999u);
    EXPECT_EQ(table.LookUpAbbreviation("sem sinal de igual"), "");
    // An empty word returns before the scan, so the empty keys stored for "sem sinal de igual" and
    // "=vazio" never match.
    EXPECT_EQ(table.LookUpAbbreviation(""), "");
    EXPECT_EQ(table.LookUpAbbreviation("Dr"), "");
    EXPECT_TRUE(messages_.empty());
    EXPECT_FALSE(table.LoadAbbreviations(scratch_.Path() + "/missing.abr", {}));
    EXPECT_EQ(table.Count(), 0u);
}

// Of the 2005 lines, k0..k1999 are kept. Both keys and words are upper-cased before comparing, so
// "K1999" finds "k1999".
TEST_F(DictionariesTest, AbbreviationsPastTheCapacityAreRefusedAloud) {
    std::string text;
    for (int i = 0; i < 2005; ++i)
        text += "k" + std::to_string(i) + "=e" + std::to_string(i) + "\n";
    const std::string file = scratch_.Write("big.abr", text);
    AbbreviationTable table;
    ASSERT_TRUE(table.LoadAbbreviations(file, Collect()));
    EXPECT_EQ(table.Count(), 2000u);
    EXPECT_EQ(table.LookUpAbbreviation("K1999"), "e1999");
    EXPECT_EQ(table.LookUpAbbreviation("K2000"), "");
    EXPECT_EQ(messages_, (std::vector<std::string>{
                             "Arquivo de abreviaturas com mais de 2000 entradas; as demais foram "
                             "ignoradas: " +
                             file}));
}

}  // namespace
}  // namespace tts
