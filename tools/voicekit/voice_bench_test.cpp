// The measurements of the voice report, on sound whose joins and levels are known.
#include "voicekit/voice_bench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace voicekit {
namespace {

TEST(JoinSteps, FindsEachCopiedUnitAndCountsASharedJoinOnce) {
    const std::vector<StoredUnit> units = {
        {"$KA", {128, 150, 200, 190}},
        {"$ZA", {128, 100, 90}},
        {"$S", {120, 140}},
    };
    SpokenText spoken;
    // $KA cut to 3 samples, $ZA whole, 200 samples of silence, $S; the buffer splits $ZA.
    spoken.images = {{128, 150, 200, 128}, {100, 90}, std::vector<uint8_t>(200, 128)};
    spoken.images.back().insert(spoken.images.back().end(), {120, 140});
    spoken.copied = {{"$KA", 3}, {"_44", 500}, {"$ZA", 3}, {"$S", 2}};
    std::vector<int> steps = JoinSteps(spoken, units);
    std::sort(steps.begin(), steps.end());
    // KA starts on silence (0); KA meets ZA (72); ZA ends into silence (38); S starts (8) and
    // ends (12) on silence.
    EXPECT_EQ(steps, (std::vector<int>{0, 8, 12, 38, 72}));
}

TEST(ClickThreshold, IsTheStepThatAlmostNoStepInsideTheUnitsExceeds) {
    StoredUnit unit{"$A", {}};
    for (int i = 0; i < 2000; ++i)
        unit.samples.push_back(static_cast<uint8_t>(i % 2 == 0 ? 128 : 138));  // steps of 10
    unit.samples.push_back(250);  // one step of 112 among 2000
    EXPECT_EQ(ClickThreshold({unit}), 10);
    EXPECT_EQ(ClickThreshold({}), 0);
}

TEST(RelativeLoudness, GivesDecibelsAgainstTheMedianUnit) {
    const auto square = [](const char* name, int amplitude) {
        StoredUnit unit{name, {}};
        for (int i = 0; i < 1024; ++i)
            unit.samples.push_back(
                static_cast<uint8_t>(128 + (i % 2 == 0 ? amplitude : -amplitude)));
        return unit;
    };
    const auto levels =
        RelativeLoudness({square("$A", 40), square("$E", 80), square("$I", 80), square("$S", 0)});
    ASSERT_EQ(levels.size(), 4u);
    EXPECT_NEAR(levels[0].second, -6.02, 0.01);
    EXPECT_NEAR(levels[1].second, 0.0, 1e-9);
    EXPECT_TRUE(std::isinf(levels[3].second)) << "a silent unit has no level";
    // Quiet consonants alone do not pull the median down: it is the median of the vowels.
    const auto with_consonants = RelativeLoudness(
        {square("$KA", 80), square("$S", 10), square("$T", 10), square("$NN", 20)});
    EXPECT_NEAR(with_consonants[0].second, 0.0, 1e-9);
    EXPECT_NEAR(with_consonants[1].second, -18.06, 0.01);
    // Nor do the reduced final vowels.
    const auto with_reduced = RelativeLoudness(
        {square("$KA", 80), square("$TUH", 20), square("$DJIH", 20), square("$ZAH", 20)});
    EXPECT_NEAR(with_reduced[0].second, 0.0, 1e-9);
    EXPECT_NEAR(with_reduced[1].second, -12.04, 0.01);
}

TEST(IsReducedVowel, TellsReducedFinalVowelsFromDigraphsThatEndInH) {
    for (const char* name : {"$UH", "$TUH", "$DJIH", "$NHAH", "$TCHIH", "$AH"})
        EXPECT_TRUE(IsReducedVowel(name)) << name;
    for (const char* name : {"$NH", "$LH", "$TCH", "$TU", "$KA", "$H", "$NHA"})
        EXPECT_FALSE(IsReducedVowel(name)) << name;
}

TEST(HoldsVowel, TellsSyllablesAndVowelsFromConsonantsAlone) {
    for (const char* name : {"$KA", "$A", "$ECIRC", "$NHECIRC", "$AWTIL", "$TCHITIL", "$EY"})
        EXPECT_TRUE(HoldsVowel(name)) << name;
    for (const char* name : {"$S", "$NH", "$TCH", "$W", "$NN", "$RR"})
        EXPECT_FALSE(HoldsVowel(name)) << name;
}

TEST(PlayedSeconds, FollowsThePlayersRateAndPeriodDropping) {
    SpokenText spoken;
    spoken.images = {std::vector<uint8_t>(11025, 128), std::vector<uint8_t>(11025, 128)};
    SpeedSettings plain;
    EXPECT_DOUBLE_EQ(PlayedSeconds(spoken, plain), 2.0);
    SpeedSettings boosted;
    boosted.rapidinho = true;
    EXPECT_NEAR(PlayedSeconds(spoken, boosted), 22050.0 / 16537.0, 1e-9);
    // A voiced sound at the voice's 89 Hz loses about every other period.
    std::vector<uint8_t> voiced(11025);
    for (size_t i = 0; i < voiced.size(); ++i)
        voiced[i] = static_cast<uint8_t>(128 + 100 * std::sin(2 * 3.14159265 * i / 124.0));
    spoken.images = {voiced};
    SpeedSettings dropping;
    dropping.cortafala = true;
    EXPECT_NEAR(PlayedSeconds(spoken, dropping), 0.5, 0.05);
}

}  // namespace
}  // namespace voicekit
