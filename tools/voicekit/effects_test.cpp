// The synthesized effects: notes sound at their pitch, leave out what would alias, and end.
#include "voicekit/effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace voicekit {
namespace {

double AmplitudeAt(const std::vector<float>& s, size_t from, size_t to, double hz, double rate) {
    std::complex<double> sum = 0.0;
    for (size_t i = from; i < to; ++i) {
        sum += static_cast<double>(s[i]) * std::polar(1.0, -2.0 * std::numbers::pi * hz * i / rate);
    }
    return 2.0 * std::abs(sum) / static_cast<double>(to - from);
}

TEST(RenderNotes, HarmonicsThatWouldAliasAreLeftOut) {
    const Note note{0.0, 1.0, 2000.0, 1.0};
    const Timbre timbre{{1.0, 0.5, 0.5}, 0.001, 0.0, 0.01};
    const std::vector<float> out = RenderNotes({&note, 1}, timbre, 11025);
    // 4 kHz stays; 6 kHz lies above the rate's Nyquist and would fold back to 5025 Hz.
    EXPECT_NEAR(AmplitudeAt(out, 1000, 10000, 2000.0, 11025), 1.0, 0.02);
    EXPECT_NEAR(AmplitudeAt(out, 1000, 10000, 4000.0, 11025), 0.5, 0.02);
    EXPECT_LT(AmplitudeAt(out, 1000, 10000, 5025.0, 11025), 0.01);
}

TEST(Effects, SuccessIsShortAndTheFanfareLongAndBothFadeOut) {
    const std::vector<float> success = SynthesizeSuccess(22050);
    const std::vector<float> fanfare = SynthesizeFanfare(22050);
    EXPECT_LT(success.size(), 22050u / 2);
    EXPECT_GT(fanfare.size(), 22050u * 3 / 2);
    for (const auto* sound : {&success, &fanfare}) {
        float peak = 0.0f;
        for (float s : *sound)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f);
        EXPECT_LT(std::abs(sound->back()), peak * 0.01f);
    }
}

}  // namespace
}  // namespace voicekit
