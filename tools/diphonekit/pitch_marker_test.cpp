/*
 * Exercises the pitch marker on made-up signals: decaying 600 Hz bursts every 143 samples around a
 * stretch of noise, plain silence, and hand-made marks snapped to two pulse grids. The tests check
 * that marks stay in range and keep rising. In voiced sound they must sit at one offset from each
 * burst; in noise and silence they must be voiceless. The period measured must be 143.
 */
#include "diphonekit/pitch_marker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace diphonekit {
namespace {

// Voiced pulses of period 143 from 0 to 3000, noise from 3000 to 4000, pulses again to 6000.
std::vector<float> VoicedNoiseVoiced(std::vector<size_t>& pulses) {
    std::vector<float> x(6000, 0.0f);
    uint32_t noise = 7;
    for (size_t at = 20; at < 6000; at += 143) {
        if (at >= 3000 && at < 4000) continue;
        pulses.push_back(at);
        // Each burst rings for 400 samples, nearly three periods, so neighbouring bursts overlap
        // and add.
        for (size_t k = 0; k < 400 && at + k < x.size(); ++k) {
            const double n = static_cast<double>(k);
            x[at + k] += static_cast<float>(0.4 * std::exp(-n / 50) *
                                            std::sin(2 * std::numbers::pi * 600 * n / 16000));
        }
    }
    // The noise overwrites rather than adds, so burst tails from before 3000 vanish here. Each
    // 32-bit congruential step, read as signed and divided by 2^31, gives a value in [-0.1, 0.1).
    for (size_t i = 3000; i < 4000; ++i) {
        noise = noise * 1664525u + 1013904223u;
        x[i] = static_cast<float>(static_cast<int32_t>(noise)) / 2147483648.0f * 0.1f;
    }
    return x;
}

TEST(PitchMarker, OneMarkPerPulseOnTheSamePointOfEveryPeriod) {
    std::vector<size_t> pulses;
    const std::vector<float> x = VoicedNoiseVoiced(pulses);
    const std::vector<mbrola::PitchMark> marks = MarkPeriods(x, 143);
    ASSERT_FALSE(marks.empty());
    std::vector<long> offsets;
    for (size_t i = 0; i < marks.size(); ++i) {
        ASSERT_LT(marks[i].position, x.size());
        if (i > 0) {
            EXPECT_GT(marks[i].position, marks[i - 1].position);
            // 215 allows one and a half periods (143 * 3 / 2 = 214), the widest step MarkPeriods
            // takes after a voiceless mark.
            EXPECT_LE(marks[i].position - marks[i - 1].position, 215u);
        }
        const size_t at = marks[i].position;
        if (at > 300 && at < 2700) {
            EXPECT_TRUE(marks[i].voiced) << at;
            // The offset from the pulse before is the same for every period.
            size_t pulse = 0;
            for (const size_t p : pulses)
                if (p <= at) pulse = p;
            offsets.push_back(static_cast<long>(at - pulse));
        }
        if (at > 3300 && at < 3700) {
            EXPECT_FALSE(marks[i].voiced) << at;
        }
    }
    ASSERT_FALSE(offsets.empty());
    for (const long offset : offsets)
        EXPECT_NEAR(offset, offsets.front(), 1);
}

TEST(PitchMarker, SilenceGetsVoicelessMarksAtThePeriod) {
    const std::vector<float> silence(1000, 0.0f);
    const std::vector<mbrola::PitchMark> marks = MarkPeriods(silence, 100);
    // Silence is below least_level, so every mark is voiceless: the first at 100 / 2 = 50, then
    // one every 100 up to 950. The next search would start at 1000, the end.
    ASSERT_EQ(marks.size(), 10u);
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_FALSE(marks[i].voiced);
        EXPECT_EQ(marks[i].position, 50 + 100 * i);
    }
    EXPECT_TRUE(MarkPeriods({}, 100).empty());
}

TEST(PitchMarker, MeasuresThePeriodOfAVoicedStretch) {
    std::vector<size_t> pulses;
    const std::vector<float> x = VoicedNoiseVoiced(pulses);
    EXPECT_EQ(MeasurePeriod(x, 80, 266), 143);
    EXPECT_EQ(MeasurePeriod(std::vector<float>(2000, 0.0f), 80, 266), 0);
}

}  // namespace
}  // namespace diphonekit

namespace diphonekit {
namespace {

TEST(PitchMarker, VoicedMarksSnapToThePulsesOfTheirStretch) {
    std::vector<mbrola::PitchMark> marks = {{3, false},  {10, true},   {112, true}, {150, true},
                                            {205, true}, {260, false}, {330, true}, {420, true}};
    // Voicing begins at 8 with pulses every 100.5 samples, again at 320 after the voiceless mark.
    SnapToPulses(marks, {{8, 100.5}, {320, 100.5}}, 1000);
    // 10 maps to pulse 0 of the first grid, 8, and 112 to pulse 1, 108.5, rounded to 109. 150 also
    // lands on 109 and is dropped, and 205 maps to 209. The voiceless 3 and 260 stay put. 330 and
    // 420 use the second grid, giving 320 and 420.5, which rounds to 421.
    const std::vector<std::pair<uint32_t, bool>> expected = {
        {3, false}, {8, true}, {109, true}, {209, true}, {260, false}, {320, true}, {421, true}};
    ASSERT_EQ(marks.size(), expected.size());
    for (size_t i = 0; i < marks.size(); ++i) {
        EXPECT_EQ(marks[i].position, expected[i].first) << i;
        EXPECT_EQ(marks[i].voiced, expected[i].second) << i;
    }
}

}  // namespace
}  // namespace diphonekit
