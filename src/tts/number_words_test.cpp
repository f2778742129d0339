// Numbers as words: groups of three digits, cardinals of up to 15 digits, ordinals.
#include "tts/number_words.h"

#include <gtest/gtest.h>

#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;

// The entries reach each branch of SpellGroup: all zeros, exactly one hundred, teens, a tens word
// with and without a unit, and a hundred with and without a following part.
TEST(NumberWordsTest, Groups) {
    // Inputs are always three digits, the only form SpellGroup spells.
    const std::pair<const char*, const char*> cases[] = {
        {"000", ""},
        {"100", "cem"},
        {"001", "um"},
        {"010", "dez"},
        {"015", "quinze"},
        {"020", "vinte"},
        {"021", "vinte e um"},
        {"105", "cento e cinco"},
        {"110", "cento e dez"},
        {"121", "cento e vinte e um"},
        {"200", "duzentos"},
        {"999", "novecentos e noventa e nove"},
    };
    for (const auto& [digits, words] : cases) {
        SCOPED_TRACE(digits);
        EXPECT_EQ(U(SpellGroup(digits)), words);
    }
}

// Expected texts keep the trailing blank of a final scale word, as in "mil " and "um milhão ".
TEST(NumberWordsTest, Cardinals) {
    const std::pair<int64_t, const char*> cases[] = {
        {0, "zero"},
        {1, "um"},
        {21, "vinte e um"},
        {100, "cem"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1550, "mil e quinhentos e cinqüenta"},
        {2000, "dois mil "},
        {2025, "dois mil e vinte e cinco"},
        {101000, "cento e um mil "},
        {1000000, "um milhão "},
        {1200000, "um milhão e duzentos mil "},
        {2000001, "dois milhões e um"},
        {1000000000, "um bilhão "},
        {999999999999999,
         "novecentos e noventa e nove trilhões novecentos e noventa e nove "
         "bilhões novecentos e noventa e nove milhões novecentos e noventa e "
         "nove mil e novecentos e noventa e nove"},
        // Past 15 digits only the last 15 count; a negative value reads its magnitude.
        {1000000000000021, "vinte e um"},
        {-7, "sete"},
    };
    for (const auto& [value, words] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(U(SpellCardinal(value)), words);
    }
}

// Every word of an ordinal takes the feminine ending. From 2000 on, the answer is the cardinal,
// trailing blank included.
TEST(NumberWordsTest, Ordinals) {
    struct Case {
        const char* gender;
        int64_t value;
        const char* words;
    };
    // 1999 in the feminine uses all four places, and 0 gives "zero" before gender is looked at.
    const Case cases[] = {
        {"m", 1, "primeiro"},
        {"f", 2, "segunda"},
        {"m", 21, "vigésimo primeiro"},
        {"f", 21, "vigésima primeira"},
        {"m", 100, "centésimo"},
        {"m", 1500, "milésimo quingentésimo"},
        {"f", 1999, "milésima nongentésima nonagésima nona"},
        {"m", 0, "zero"},
        {"m", 2000, "dois mil "},
        {"f", 2001, "dois mil e um"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(U(SpellOrdinal(c.gender, c.value)), c.words);
    }
}

}  // namespace
}  // namespace tts
