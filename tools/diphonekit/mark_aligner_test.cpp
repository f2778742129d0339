/*
 * Tests AlignMarks on synthetic vowels made of decaying 700 Hz bursts repeating every 100 samples.
 * Three diphones marked on the pulses and one marked 37 samples late must all end up on the
 * pulses. A diphone whose marks are all unvoiced must keep them as they are.
 */
#include "diphonekit/mark_aligner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace diphonekit {
namespace {

constexpr int kPeriod = 100;

// A vowel of period 100 whose pulses fall on 10, 110, 210 ..., marked `offset` samples later.
MarkedDiphone Vowel(const std::string& left, const std::string& right, int offset) {
    MarkedDiphone d{left, right, std::vector<float>(2000, 0.0f), 1000, {}};
    for (size_t i = 0; i < d.samples.size(); ++i) {
        // n counts samples since the last pulse; it is 0 at i = 10, 110, 210 and so on.
        const double n = static_cast<double>((i + kPeriod - 10) % kPeriod);
        d.samples[i] = static_cast<float>(std::exp(-n / 25) *
                                          std::sin(2 * std::numbers::pi * 700 * n / 16000));
    }
    for (int at = 10 + offset; at < 2000; at += kPeriod)
        d.marks.push_back({static_cast<uint32_t>(at), true});
    return d;
}

TEST(MarkAligner, MovesStrayMarksOntoThePointTheOthersShare) {
    std::vector<MarkedDiphone> diphones = {Vowel("a", "a", 0), Vowel("a", "a", 0),
                                           Vowel("a", "a", 0), Vowel("a", "a", 37)};
    // The three matching diphones win as most typical, so only the stray one moves, by 37 samples
    // at both edges.
    EXPECT_EQ(AlignMarks(diphones, kPeriod), 37);
    for (const MarkedDiphone& d : diphones) {
        ASSERT_FALSE(d.marks.empty());
        for (const mbrola::PitchMark& m : d.marks)
            EXPECT_EQ(m.position % kPeriod, 10u);
    }
}

TEST(MarkAligner, LeavesVoicelessDiphonesAlone) {
    // Neither mark is voiced, so the diphone gives no edge and nothing is shifted.
    MarkedDiphone noise{"s", "s", std::vector<float>(500, 0.1f), 250, {{50, false}, {150, false}}};
    std::vector<MarkedDiphone> diphones = {noise};
    EXPECT_EQ(AlignMarks(diphones, kPeriod), 0);
    EXPECT_EQ(diphones[0].marks.size(), 2u);
    EXPECT_EQ(diphones[0].marks[0].position, 50u);
}

}  // namespace
}  // namespace diphonekit
