// The MBROLA lines: durations, stress lengthening, pitch points and bridged diphones.
#include "tts/phoneme_lines.h"

#include <gtest/gtest.h>

#include "platform/testing/scratch_folder.h"
#include "tts/testing/texts.h"

namespace tts {
namespace {

using testing::U;
using testing::W;

class PhonemeLinesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(prosody_.LoadProsody(scratch_.Write("t.pro", W(R"([DURAÇÃO]
a=80
k=60
z=70
s=100
__=30
_,=150
[CHAVES]
[PROSÓDIA]
HERTZ=230
TABHERTZ=0,10,20,30,40,100,60,70,80,90
)")),
                                         {}));
        // Every diphone of these phonemes but a-k, k-z, r2-s, s-s and e-k.
        std::string dfn;
        for (const char* a : {"_", "a", "k", "z", "s", "r2", "y", "e"}) {
            for (const char* b : {"_", "a", "k", "z", "s", "r2", "y", "e"}) {
                const std::string pair = std::string(a) + " " + b;
                if (pair != "a k" && pair != "k z" && pair != "r2 s" && pair != "s s" &&
                    pair != "e k" && pair != "e y")
                    dfn += pair + "\n";
            }
        }
        ASSERT_TRUE(diphones_.LoadDiphones(scratch_.Write("t.dfn", dfn)));
    }

    Lines Build(const std::vector<std::string>& phonemes, double speed = 1.0, double pitch = 1.0) {
        return U(builder_.BuildPhonemeLines(W(phonemes), speed, pitch));
    }

    platform::testing::ScratchFolder scratch_;
    ProsodyConfig prosody_;
    DiphoneList diphones_;
    PhonemeLineBuilder builder_{prosody_, diphones_};
};

TEST_F(PhonemeLinesTest, TheWordCasa) {
    EXPECT_EQ(Build({";555|casa", "k", ">a", "z", "a", ""}),
              (Lines{";casa", "k 60 50 230", "a 116 80 230", "z 101", "a 116 50 230", ""}));
}

TEST_F(PhonemeLinesTest, StressLastsUntilItsEndMark) {
    EXPECT_EQ(Build({";555|casa", "k", ">a", "¨z", "a", ""}),
              (Lines{";casa", "k 60 50 230", "a 116 80 230", "z 70", "a 80 50 230", ""}));
    // The end mark right after the stress mark is only dropped.
    EXPECT_EQ(Build({";555|az", ">¨a", "z", ""}),
              (Lines{";az", "a 116 80 230", "z 101 50 230", ""}));
}

TEST_F(PhonemeLinesTest, PitchPointsOfEachPlace) {
    struct Case {
        std::vector<std::string> phonemes;
        Lines lines;
    };
    const Case cases[] = {
        // The stressed first phoneme has no first point; the stressed last no last point.
        {{";585|aaa", ">a", "a", "a", ""}, {";aaa", "a 116 80 184", "a 116", "a 116 50 230", ""}},
        {{";567|ka", "k", ">a", ""}, {";ka", "k 60 50 230", "a 116 80 138", ""}},
        // A word without a stress mark gets its first point only.
        {{";528|kaza", "k", "a", "z", "a", ""},
         {";kaza", "k 60 50 230", "a 80", "z 70", "a 80", ""}},
        // Pattern digits index the table: 0 percent is no point at all.
        {{";000|ka", "k", ">a", ""}, {";ka", "k 60", "a 116", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phonemes[0]);
        EXPECT_EQ(Build(c.phonemes), c.lines);
    }
}

TEST_F(PhonemeLinesTest, LongWordsAreQuickerBeforeTheirStress) {
    // 13 letters and more: 80 %; 9 to 12: 90 %; only before the stress.
    EXPECT_EQ(Build({";555|kkkkkkkkkkkkk", "k", ">a", "z", ""}),
              (Lines{";kkkkkkkkkkkkk", "k 48 50 230", "a 116 80 230", "z 101 50 230", ""}));
    EXPECT_EQ(Build({";555|kkkkkkkkk", "k", ">a", ""}),
              (Lines{";kkkkkkkkk", "k 54 50 230", "a 116 80 230", ""}));
    EXPECT_EQ(Build({";555|kkkkkkkk", "k", ">a", ""}),
              (Lines{";kkkkkkkk", "k 60 50 230", "a 116 80 230", ""}));
}

TEST_F(PhonemeLinesTest, LongWordsShortenTheLongestDurationAFileCanGive) {
    // A duration has up to nine digits, and 999999999 x 80 is past an int: the shortening of a
    // long word is taken in 64 bits.
    ASSERT_TRUE(prosody_.LoadProsody(scratch_.Write("long.pro", W(R"([DURAÇÃO]
a=999999999
k=999999999
[CHAVES]
[PROSÓDIA]
HERTZ=230
TABHERTZ=0,10,20,30,40,100,60,70,80,90
)")),
                                     {}));
    EXPECT_EQ(Build({";555|kkkkkkkkkkkkk", "k", ">a", ""}),
              (Lines{";kkkkkkkkkkkkk", "k 799999999 50 230", "a 1449999998 80 230", ""}));
    EXPECT_EQ(Build({";555|kkkkkkkkkk", "k", ""}),
              (Lines{";kkkkkkkkkk", "k 899999999 50 230", ""}));
}

TEST_F(PhonemeLinesTest, PausesAndFactors) {
    EXPECT_EQ(
        Build({";555|", "__", "", ";555|,", "_,", ";555|", "_", "_ 40", "__"}, 0.5, 2.0),
        (Lines{";", "_ 15 50 460", "", ";,", "_ 75 50 460", ";", "_ 50 50 460", "_ 20", "_ 15"}));
}

TEST_F(PhonemeLinesTest, MissingDiphonesAreBridged) {
    EXPECT_EQ(Build({";555|ak", "a", "k", ""}), (Lines{";ak", "a 80 50 230", "y 50", "k 60", ""}));
    EXPECT_EQ(Build({";555|ek", "e", "k", ""}), (Lines{";ek", "e 100 50 230", "_ 50", "k 60", ""}));
    EXPECT_EQ(Build({";555|r2s", "r2", "s", ""}),
              (Lines{";r2s", "r2 100 50 230", "_ 50", "s 100", ""}));
    EXPECT_EQ(Build({";555|ss", "s", "s", ""}),
              (Lines{";ss", "s 100 50 230", "y 50", "s 100", ""}));
    // The first phoneme of a call follows a pause.
    EXPECT_EQ(Build({";555|k", "k", ""}), (Lines{";k", "k 60 50 230", ""}));
}

TEST_F(PhonemeLinesTest, TheLastPhonemeCarriesIntoTheNextCall) {
    // The list's last "__" leaves "_" as the current phoneme, checked against the "_" every
    // call starts with: "_-_" exists here, so nothing is added.
    Build({";555|a", "a", "__"});
    EXPECT_EQ(Build({";555|a", "a", ""}), (Lines{";a", "a 80 50 230", ""}));
}

}  // namespace
}  // namespace tts
