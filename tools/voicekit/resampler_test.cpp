// The resampler keeps what lies below the new Nyquist frequency and removes what lies above.
#include "voicekit/resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace voicekit {
namespace {

std::vector<float> Tone(double frequency, uint32_t rate, double seconds, double amplitude = 0.5) {
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    }
    return out;
}

// The amplitude of the component at `frequency`, measured away from both ends, where the
// kernel reaches past the signal.
double AmplitudeAt(const std::vector<float>& signal, double frequency, uint32_t rate) {
    const size_t skip = signal.size() / 4;
    const size_t count = signal.size() / 2;
    std::complex<double> sum = 0.0;
    for (size_t i = skip; i < skip + count; ++i) {
        sum += static_cast<double>(signal[i]) *
               std::polar(1.0, -2.0 * std::numbers::pi * frequency * i / rate);
    }
    return 2.0 * std::abs(sum) / count;
}

double Rms(const std::vector<float>& signal) {
    const size_t skip = signal.size() / 4;
    double sum = 0.0;
    for (size_t i = skip; i < signal.size() - skip; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt(sum / (signal.size() - 2 * skip));
}

struct RatePair {
    uint32_t from;
    uint32_t to;
};

class ResamplerRates : public testing::TestWithParam<RatePair> {};

TEST_P(ResamplerRates, ToneKeepsItsFrequencyAndLevel) {
    const auto [from, to] = GetParam();
    const std::vector<float> out = Resample(Tone(1000.0, from, 1.0), from, to);
    EXPECT_EQ(out.size(), to);
    EXPECT_NEAR(AmplitudeAt(out, 1000.0, to), 0.5, 0.01);
    // All of the energy sits at 1 kHz: nothing moved to another frequency.
    EXPECT_NEAR(Rms(out), 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_LT(AmplitudeAt(out, 1100.0, to), 0.01);
}

// 22 050 -> 11 111 has no common factor worth a kernel table, so it takes the direct path.
INSTANTIATE_TEST_SUITE_P(Pairs, ResamplerRates,
                         testing::Values(RatePair{22050, 11025}, RatePair{16000, 11025},
                                         RatePair{11025, 22050}, RatePair{22050, 11111}));

TEST(Resampler, ToneAboveTheNewNyquistIsRemoved) {
    for (double frequency : {6000.0, 6500.0, 9000.0}) {
        const std::vector<float> out = Resample(Tone(frequency, 22050, 1.0), 22050, 11025);
        // Unfiltered thinning would fold it back at full level (6500 Hz would sound at 4525).
        EXPECT_LT(Rms(out), 0.5 * 0.01) << frequency << " Hz";
    }
}

TEST(Resampler, SpeechBandPassesWhileItsFoldedImageIsRemoved) {
    std::vector<float> mix = Tone(1500.0, 22050, 1.0);
    const std::vector<float> high = Tone(7000.0, 22050, 1.0);
    for (size_t i = 0; i < mix.size(); ++i)
        mix[i] += high[i];
    const std::vector<float> out = Resample(mix, 22050, 11025);
    EXPECT_NEAR(AmplitudeAt(out, 1500.0, 11025), 0.5, 0.01);
    EXPECT_LT(AmplitudeAt(out, 11025.0 - 7000.0, 11025), 0.005);
}

TEST(Resampler, DegenerateInput) {
    EXPECT_TRUE(Resample({}, 22050, 11025).empty());
    const std::vector<float> one = {1.0f};
    EXPECT_TRUE(Resample(one, 0, 11025).empty());
    EXPECT_TRUE(Resample(one, 22050, 0).empty());
    // A lone impulse is spread, not lost or amplified past itself.
    const std::vector<float> impulse = {0, 0, 0, 1, 0, 0, 0, 0};
    const std::vector<float> out = Resample(impulse, 22050, 11025);
    ASSERT_EQ(out.size(), 4u);
    for (float s : out)
        EXPECT_LE(std::abs(s), 1.0f);
}

}  // namespace
}  // namespace voicekit
