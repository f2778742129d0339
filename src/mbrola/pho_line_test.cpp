/*
 * Checks ParsePhoLine against a table of lines it must accept, comparing the kind, phoneme,
 * duration and every pitch point of each, and against a list of lines it must refuse.
 */
#include "mbrola/pho_line.h"

#include <gtest/gtest.h>

namespace mbrola {
namespace {

TEST(PhoLine, ReadsPhonemeDurationAndPitchTargets) {
    struct Case {
        const char* text;
        PhoLine::Kind kind;
        const char* phoneme;
        double duration;
        std::vector<std::pair<double, double>> pitch;
    };
    // The accepted lines cover tabs and doubled spaces as separators, a CR at the end, a ";"
    // comment after the fields ("r2 60 ; coda r" keeps only r2 and 60), a comment-only line, an
    // empty line, a blank line with a CR, and the "#" flush.
    const Case cases[] = {
        {"a 116 80 230", PhoLine::Kind::kPhoneme, "a", 116, {{80, 230}}},
        {"_ 50", PhoLine::Kind::kPhoneme, "_", 50, {}},
        {"\tlh  12.5\t0 100.5 100 90 \r",
         PhoLine::Kind::kPhoneme,
         "lh",
         12.5,
         {{0, 100.5}, {100, 90}}},
        {"r2 60 ; coda r", PhoLine::Kind::kPhoneme, "r2", 60, {}},
        {";casa", PhoLine::Kind::kNothing, "", 0, {}},
        {"", PhoLine::Kind::kNothing, "", 0, {}},
        {"  \r", PhoLine::Kind::kNothing, "", 0, {}},
        {"#", PhoLine::Kind::kFlush, "", 0, {}},
    };
    for (const Case& c : cases) {
        const PhoLineResult read = ParsePhoLine(c.text);
        // ASSERT returns from the whole test at the first refused line, so the field checks below
        // never read a result that has no line.
        ASSERT_TRUE(read.ok()) << c.text << ": " << read.error;
        EXPECT_EQ(read.line.kind, c.kind) << c.text;
        EXPECT_EQ(read.line.phoneme, c.phoneme) << c.text;
        EXPECT_EQ(read.line.duration_ms, c.duration) << c.text;
        // The sizes are asserted equal before the loop indexes both vectors by the expected count.
        ASSERT_EQ(read.line.pitch.size(), c.pitch.size()) << c.text;
        for (size_t i = 0; i < c.pitch.size(); ++i) {
            EXPECT_EQ(read.line.pitch[i].position, c.pitch[i].first) << c.text;
            EXPECT_EQ(read.line.pitch[i].hertz, c.pitch[i].second) << c.text;
        }
    }
}

TEST(PhoLine, RefusesWhatIsNotAPhonemeLine) {
    // The refused lines are: no duration, a duration that is no number, a negative duration, 60001
    // ms (above kMostPhonemeMs of 60000), a position with no hertz, position 101 (above 100), zero
    // hertz, negative hertz, an exponent too large for a double, a nan position, and a number with
    // trailing letters.
    for (const char* text :
         {"a", "a ms", "a -1", "a 60001", "a 100 50", "a 100 101 120", "a 100 50 0",
          "a 100 50 -120", "a 1e999", "a 100 nan 120", "a 100 50 120x"}) {
        EXPECT_FALSE(ParsePhoLine(text).ok()) << text;
    }
}

}  // namespace
}  // namespace mbrola
