// Transcription: marker lines, stress marks, pauses, word ends and linking across words.
#include "tts/transcriber.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

class TranscriberTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(rules_.LoadRules(scratch_.Write("t.nrl", W(R"(#(S)#=z
(S)%=s2
(S)=s
(C)+=s
(C)=k
(A)=a
(Á)=a
(E)%=y
(E)=e
(I)=i
(O)=o
(U)=u
(L)%=w
(L)=l
(M)=m
(R)%=r2
(R)=r
(Z)=z
(T)=t
(H)=
(N)=n
(X)=k&s
(Y)=o&o&o&o&o&o&o&o
(Ã)=@
(D)=¨d
(V)=¨v
)"))));
        ASSERT_TRUE(exceptions_.LoadExceptions(scratch_.Write("t.exc", W("TAXI=TÁCSI\n")), {}));
    }

    Lines Word(const char* word, int stress) const {
        Lines list;
        transcriber_.TranscribeWord(W(word), stress, list);
        return U(list);
    }

    platform::testing::ScratchFolder scratch_;
    LetterRules rules_;
    ExceptionDictionary exceptions_;
    Transcriber transcriber_{rules_, exceptions_};
};

TEST_F(TranscriberTest, Words) {
    EXPECT_EQ(Word("CASA", 2), (Lines{"k", ">a", "z", "a", ""}));
    EXPECT_EQ(Word("CASA", 0), (Lines{"k", "a", "z", "a", ""}));
    // A silent letter passes the mark on to the next letter that speaks.
    EXPECT_EQ(Word("HA", 1), (Lines{">a", ""}));
    // A letter no rule knows is skipped.
    EXPECT_EQ(Word("AQA", 3), (Lines{"a", ">a", ""}));
    // "&" separates symbols; only the first 11 bytes of an output count.
    EXPECT_EQ(Word("AX", 2), (Lines{"a", ">k", "s", ""}));
    EXPECT_EQ(Word("Y", 0), (Lines{"o", "o", "o", "o", "o", "o", ""}));
    EXPECT_EQ(Word("DAVE", 2), (Lines{"¨d", ">a", "¨v", "y", ""}));
    EXPECT_EQ(Word("", 1), (Lines{""}));
}

TEST_F(TranscriberTest, UnstressedWords) {
    for (const char* word : {"A", "DE", "POR", "DAS", "DOS", "COM", "NÃO", "SIM"})
        EXPECT_TRUE(Transcriber::IsUnstressedWord(W(word))) << word;
    for (const char* word : {"CASA", "SOL", "PARA", "NAO"})
        EXPECT_FALSE(Transcriber::IsUnstressedWord(W(word))) << word;
}

TEST_F(TranscriberTest, PatternLinesBecomeThePhonemeList) {
    const Lines list =
        U(transcriber_.Transcribe(W({"555|", "565|mar", "555|azul", "555|,", "555|sol", "555|não",
                                     "555|taxis", "541|.", "555|"})));
    EXPECT_EQ(list,
              (Lines{";555|", "__", "",   ";565|mar", "m", ">a",     "r",  "",         ";555|azul",
                     "a",     "z",  ">u", "w",        "",  ";555|,", "_,", ";555|sol", "s",
                     ">o",    "w",  "",   ";555|não", "n", "@",      "o",  "",         ";555|taxis",
                     "t",     ">a", "k",  "s",        "i", "s2",     "",   ";541|.",   "_.",
                     ";555|", "__", "",   "__"}));
}

TEST_F(TranscriberTest, LinkingAcrossWords) {
    struct Case {
        std::vector<std::string> patterns;
        const char* last;  // the last phoneme of the first word afterwards
    };
    const Case cases[] = {
        {{"555|mar", "555|azul"}, "r"},
        {{"555|mas", "555|ar"}, "z"},     // a word of two letters has no stress mark
        {{"555|mar", "555|ilha"}, "r2"},  // the next word begins with its stressed ">i"
        {{"555|mas", "555|ela"}, "s2"},
        {{"555|mar", "555|sol"}, "r2"},
        {{"555|mar", "555|,", "555|azul"}, "r2"},
        {{"555|mas", "555|dá"}, "s2"},  // "¨d" is a consonant for all its mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.patterns[0] + " " + c.patterns[1]);
        const Lines list = U(transcriber_.Transcribe(W(c.patterns)));
        EXPECT_EQ(list[3], c.last);
    }
}

TEST_F(TranscriberTest, ApplySandhiLooksPastTheMarkOfAVowel) {
    Lines list = {";555|",
                  "__",
                  "",
                  ";555|mas",
                  "m",
                  "a",
                  "s2",
                  "",
                  ";555|ela",
                  "\xA8"
                  "ee",
                  ""};
    Transcriber::ApplySandhi(list);
    EXPECT_EQ(list[6], "z");
}

}  // namespace
}  // namespace tts
