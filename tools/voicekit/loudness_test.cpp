// Trimming, loudness and 8-bit conversion of recordings.
#include "voicekit/loudness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace voicekit {
namespace {

std::vector<float> Tone(size_t count, float amplitude, double phase = 0.0) {
    std::vector<float> out(count);
    for (size_t i = 0; i < count; ++i) {
        out[i] =
            amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * i / 25.0 + phase));
    }
    return out;
}

std::vector<float> Join(std::initializer_list<std::vector<float>> parts) {
    std::vector<float> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

float PeakOf(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::abs(v));
    return peak;
}

TEST(TrimSilence, KeepsTheSoundAndAMarginOnEachSide) {
    // Faint noise around the sound counts as silence: it lies under 2 % of the peak.
    std::vector<float> quiet(1000, 0.005f);
    const std::vector<float> sound = Tone(500, 0.8f, std::numbers::pi / 2);
    const std::vector<float> trimmed = TrimSilence(Join({quiet, sound, quiet}), {0.02f, 88, 22});
    ASSERT_EQ(trimmed.size(), 500u + 2 * 88);
    // The sound itself is untouched by the fades.
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), trimmed.begin() + 88));
    // The ends fade to nothing, so the file starts and stops without a click.
    EXPECT_FLOAT_EQ(trimmed.front(), 0.0f);
}

TEST(TrimSilence, MarginStopsAtTheEdgesOfTheSignal) {
    const std::vector<float> sound = Tone(300, 0.5f);
    const std::vector<float> trimmed = TrimSilence(Join({std::vector<float>(10, 0.0f), sound}));
    ASSERT_EQ(trimmed.size(), 310u);
    // With only ten samples of margin before it, the fade-in must not reach into the sound.
    EXPECT_TRUE(std::equal(sound.begin(), sound.end(), trimmed.begin() + 10));
}

TEST(TrimSilence, SilenceBecomesEmpty) {
    EXPECT_TRUE(TrimSilence(std::vector<float>(500, 0.0f)).empty());
    EXPECT_TRUE(TrimSilence({}).empty());
}

TEST(NormaliseLoudness, EveryLevelEndsAtTheSameLoudness) {
    const LoudnessTarget target;
    for (float amplitude : {0.002f, 0.05f, 0.4f, 1.0f}) {
        std::vector<float> signal = Tone(4000, amplitude);
        NormaliseLoudness(signal, target);
        EXPECT_NEAR(ActiveRms(signal, target), target.rms, 0.005) << amplitude;
    }
}

TEST(NormaliseLoudness, PausesInsideANameDoNotMakeItLouder) {
    const LoudnessTarget target;
    std::vector<float> plain = Tone(3000, 0.3f);
    std::vector<float> paused =
        Join({Tone(1000, 0.3f), std::vector<float>(3000, 0.0f), Tone(2000, 0.3f)});
    NormaliseLoudness(plain, target);
    NormaliseLoudness(paused, target);
    EXPECT_NEAR(PeakOf(plain), PeakOf(paused), 0.01);
}

TEST(NormaliseLoudness, PeaksAreLimitedWithoutLosingTheLevel) {
    const LoudnessTarget target;
    // A click on an otherwise moderate sound: plain scaling would send it far past full scale.
    std::vector<float> signal = Tone(4000, 0.1f);
    signal[2000] = 0.6f;
    NormaliseLoudness(signal, target);
    EXPECT_LE(PeakOf(signal), target.peak + 1e-6f);
    EXPECT_NEAR(ActiveRms(signal, target), target.rms, 0.01);
}

TEST(NormaliseLoudness, ExtremePeaksScaleTheSoundDown) {
    const LoudnessTarget target;
    // Limiting by a factor of 20 would crush the click; the gain gives way instead.
    std::vector<float> signal = Tone(4000, 0.01f);
    signal[2000] = 1.0f;
    NormaliseLoudness(signal, target);
    EXPECT_LE(PeakOf(signal), target.peak + 1e-6f);
    EXPECT_LT(ActiveRms(signal, target), target.rms / 2);
}

TEST(NormaliseLoudness, SilenceStaysSilent) {
    std::vector<float> silence(1000, 0.0f);
    NormaliseLoudness(silence);
    EXPECT_EQ(PeakOf(silence), 0.0f);
    std::vector<float> empty;
    NormaliseLoudness(empty);
    EXPECT_TRUE(empty.empty());
}

TEST(LimitPeaks, OnlyTheNeighbourhoodOfAPeakIsTouched) {
    std::vector<float> signal = Tone(2000, 0.5f);
    const std::vector<float> original = signal;
    for (size_t i = 1000; i < 1010; ++i)
        signal[i] = i % 2 ? 1.5f : -1.5f;
    LimitPeaks(signal, 0.9f, 24);
    EXPECT_LE(PeakOf(signal), 0.9f + 1e-6f);
    for (size_t i : {0u, 500u, 900u, 1100u, 1999u})
        EXPECT_FLOAT_EQ(signal[i], original[i]) << i;
}

TEST(ToUnsigned8, MapsAroundTheMiddleWithinTheDitherAndClips) {
    const std::vector<float> in = {0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 3.0f, -3.0f, 0.0f};
    const std::vector<int> rounded = {128, 255, 1, 192, 65, 255, 1, 128};
    const std::vector<uint8_t> out = ToUnsigned8(in);
    ASSERT_EQ(out.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i)
        EXPECT_LE(std::abs(out[i] - rounded[i]), 1) << i;
    // Digital silence stays silence: units start and end on it.
    EXPECT_EQ(out.front(), 128);
    EXPECT_EQ(out.back(), 128);
    // The same sound always gives the same bytes, so builds are reproducible.
    EXPECT_EQ(ToUnsigned8(in), out);
}

// A sound quieter than one step of 8 bits (the tail of a vowel, a soft f) vanishes or turns
// into a square wave when rounded; with the dither its average still follows it.
TEST(ToUnsigned8, KeepsASoundQuieterThanOneStepOnAverage) {
    constexpr float kStep = 1.0f / 127.0f;
    std::vector<float> in(44100);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] =
            0.4f * kStep * static_cast<float>(std::sin(2 * std::numbers::pi * 440.0 * i / 11025.0));
    const std::vector<uint8_t> out = ToUnsigned8(in);
    double projection = 0;
    double energy = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        projection += (out[i] - 128.0) * in[i] / kStep;
        energy += (in[i] / kStep) * (in[i] / kStep);
    }
    EXPECT_NEAR(projection / energy, 1.0, 0.15) << "the quiet sine is kept at its level";
}

}  // namespace
}  // namespace voicekit
