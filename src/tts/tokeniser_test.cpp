// Tokens with their key classes, and the pattern each token gets from its neighbours.
#include "tts/tokeniser.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

class TokeniserTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(prosody_.LoadProsody(scratch_.Write("t.pro", W(R"([DURAÇÃO]
[CHAVES]
de=PR
o=AR
um=A
[PROSÓDIA]
XX|XX|??=?35
|XX|..=?41
--|XX|=677
|PR|=444
|A |=222
|XX|=?65
)")),
                                         {}));
    }
    Lines Tokens(const char* text) { return U(Tokenise(W(text), prosody_)); }
    Lines Patterns(const char* text) {
        return U(AssignPatterns(Tokenise(W(text), prosody_), prosody_));
    }

    platform::testing::ScratchFolder scratch_;
    ProsodyConfig prosody_;
};

TEST_F(TokeniserTest, Tokens) {
    EXPECT_EQ(Tokens("casa de pedra"), (Lines{"[--]", "[XX]casa", "[PR]de", "[XX]pedra"}));
    EXPECT_EQ(Tokens("Ela disse: sim! E ele?"),
              (Lines{"[--]", "[XX]Ela", "[XX]disse", "[::]:", "[XX]sim", "[!!]!", "[--]", "[XX]E",
                     "[XX]ele", "[??]?", "[--]"}));
    EXPECT_EQ(Tokens("ah... bom"), (Lines{"[--]", "[XX]ah", "[.-].", "[--]", "[XX]bom"}));
    EXPECT_EQ(Tokens("guarda-chuva"), (Lines{"[--]", "[XX]guarda", "[--]-", "[XX]chuva"}));
    EXPECT_EQ(Tokens("O pão."), (Lines{"[--]", "[AR]O", "[XX]pão", "[..].", "[--]"}));
    // A class of one byte in the file still leaves the text at the token's fifth byte.
    EXPECT_EQ(Tokens("um"), (Lines{"[--]", "[A ]um"}));
    EXPECT_EQ(Tokens(""), (Lines{"[--]"}));
    EXPECT_EQ(Tokens("   "), (Lines{"[--]"}));
}

TEST_F(TokeniserTest, NextTokenSteps) {
    const std::string text = " ab..c";
    size_t p = 0;
    bool punctuation = true;
    EXPECT_EQ(NextToken(text, p, punctuation), "ab");
    EXPECT_FALSE(punctuation);
    EXPECT_EQ(NextToken(text, p, punctuation), ".-");
    EXPECT_TRUE(punctuation);
    EXPECT_EQ(p, 5u);
    EXPECT_EQ(NextToken(text, p, punctuation), "c");
    EXPECT_EQ(NextToken(text, p, punctuation), "");
    EXPECT_FALSE(punctuation);
}

TEST_F(TokeniserTest, PatternsFromNeighbours) {
    EXPECT_EQ(Patterns("casa de pedra."),
              (Lines{"555|", "677|casa", "444|de", "441|pedra", "555|.", "555|"}));
}

TEST_F(TokeniserTest, AQuestionMarkTakesThePreviousLastDigit) {
    EXPECT_EQ(Patterns("casa pedra rua?"),
              (Lines{"555|", "677|casa", "765|pedra", "535|rua", "555|?", "555|"}));
    EXPECT_EQ(Patterns("um"), (Lines{"555|", "222|um"}));
}

}  // namespace
}  // namespace tts
