// Cutting a unit out of its carrier, on synthetic signals whose sound and silence are known.
#include "voicekit/unit_cutter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace voicekit {
namespace {

// A tone of `length` samples at `from` in a signal of `size` silent samples; the period is
// 124 samples (the voice's 89 Hz at 11 025 Hz) and the phase makes the tone start and end
// away from zero.
void AddTone(std::vector<float>& signal, size_t from, size_t length, float level = 0.5f) {
    for (size_t i = 0; i < length; ++i) {
        const double phase = 2.0 * std::numbers::pi * static_cast<double>(i) / 124.0 + 1.0;
        signal[from + i] += level * static_cast<float>(std::sin(phase));
    }
}

float Peak(const std::vector<float>& x) {
    float peak = 0.0f;
    for (float s : x)
        peak = std::max(peak, std::abs(s));
    return peak;
}

// Starts and ends on silence, and within its first and last few samples it only grows from
// and falls to zero: no click at either join.
void ExpectCleanEnds(const std::vector<float>& unit, const CutSettings& settings = {}) {
    ASSERT_GT(unit.size(), 2 * settings.fade);
    EXPECT_NEAR(unit.front(), 0.0f, 1e-6f);
    EXPECT_NEAR(unit.back(), 0.0f, 1e-6f);
    const float peak = Peak(unit);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_LT(std::abs(unit[i]), 0.1f * peak) << i;
        EXPECT_LT(std::abs(unit[unit.size() - 1 - i]), 0.1f * peak) << i;
    }
}

TEST(CutUnit, AVowelAfterAPauseStartsAtItsSoundAndEndsWhereItFallsSilent) {
    std::vector<float> signal(6000, 0.0f);
    AddTone(signal, 1000, 3000);
    // The marks lie in the silence on both sides, as espeak-ng's often do.
    const std::vector<float> unit = CutUnit(signal, {700, 3900, false});
    ExpectCleanEnds(unit);
    // Only a few milliseconds of silence are left around the 3000 samples of sound.
    EXPECT_GE(unit.size(), 3000u - 2 * 48);
    EXPECT_LE(unit.size(), 3000u + 2 * 22);
}

TEST(CutUnit, AnOnsetLevelStartsTheUnitPastTheVowelsRise) {
    // A vowel rising over 600 samples to its full level, as a vowel after a pause does.
    std::vector<float> signal(6000, 0.0f);
    for (size_t step = 0; step < 6; ++step)
        AddTone(signal, 1000 + 100 * step, 100, 0.08f * static_cast<float>(step + 1));
    AddTone(signal, 1600, 2400);
    const std::vector<float> whole = CutUnit(signal, {700, 4300, false});
    CutSettings settings;
    settings.onset_level = 0.8f;
    size_t start = 0;
    const std::vector<float> risen = CutUnit(signal, {700, 4300, false}, settings, &start);
    ExpectCleanEnds(risen, settings);
    // 80 % of the 0.5 peak is first reached in the step at 0.48 (from 1500): the first 10 ms
    // window that holds it begins at most 110 samples before it.
    EXPECT_GE(start, 1500u - settings.onset_window);
    EXPECT_LE(start, 1500u + settings.zero_search);
    // Only the rise is lost: both cuts end alike.
    EXPECT_NEAR(static_cast<double>(whole.size() - risen.size()), static_cast<double>(start - 1000),
                static_cast<double>(settings.zero_search));

    // A sound that never rises keeps its start.
    std::vector<float> flat(6000, 0.0f);
    AddTone(flat, 1000, 3000);
    EXPECT_EQ(CutUnit(flat, {700, 4300, false}, settings).size(),
              CutUnit(flat, {700, 4300, false}).size());
}

TEST(CutUnit, AStopAfterTheCarriersVowelKeepsItsClosure) {
    std::vector<float> signal(8000, 0.0f);
    AddTone(signal, 500, 1500);   // the carrier's vowel, to 2000
    AddTone(signal, 2400, 200);   // the burst, after 400 samples of closure
    AddTone(signal, 2700, 2500);  // the unit's vowel
    const std::vector<float> with_closure = CutUnit(signal, {2400, 5200, true});
    ExpectCleanEnds(with_closure);
    // The unit begins where the carrier's vowel fell silent, not at the burst.
    EXPECT_GE(with_closure.size(), 5200u - 2000 - 48);
    EXPECT_LE(with_closure.size(), 5200u - 2000 + 48);
    // Without a sound before it, the same marks start at the burst.
    const std::vector<float> plain = CutUnit(signal, {2400, 5200, false});
    EXPECT_LE(plain.size(), 5200u - 2400 + 48);
}

TEST(CutUnit, TheClosureIsBoundedAndNeverTakesTheCarriersVowel) {
    std::vector<float> signal(8000, 0.0f);
    AddTone(signal, 0, 1000);
    AddTone(signal, 3000, 2000);  // 2000 samples of silence: more than any closure
    CutSettings settings;
    const std::vector<float> unit = CutUnit(signal, {3000, 5000, true}, settings);
    ExpectCleanEnds(unit);
    EXPECT_LE(unit.size(), 2000u + settings.most_closure + settings.window);
}

TEST(CutUnit, AConsonantRunningIntoTheNextVowelEndsAtItsMark) {
    std::vector<float> signal(6000, 0.0f);
    AddTone(signal, 0, 6000);  // sound everywhere: the cut must follow the marks
    const std::vector<float> unit = CutUnit(signal, {2000, 3000, true}, {.end_slack = 0});
    ExpectCleanEnds(unit);
    EXPECT_GE(unit.size(), 1000u - 2 * 48);
    EXPECT_LE(unit.size(), 1000u);
}

TEST(CutUnit, SilenceOrMarksOutsideTheSignalGiveNothingOrAClampedCut) {
    const std::vector<float> silence(3000, 0.0f);
    EXPECT_TRUE(CutUnit(silence, {100, 2000, false}).empty());
    EXPECT_TRUE(CutUnit({}, {0, 10, false}).empty());
    std::vector<float> signal(3000, 0.0f);
    AddTone(signal, 500, 2500);
    EXPECT_TRUE(CutUnit(signal, {5000, 9000, false}).empty());
    const std::vector<float> clamped = CutUnit(signal, {400, 9000, false});
    ExpectCleanEnds(clamped);
    EXPECT_LE(clamped.size(), 2500u + 22);
}

}  // namespace
}  // namespace voicekit
