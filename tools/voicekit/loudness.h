// Shaping a recording before it is stored: cutting the silence around it, bringing it to the
// loudness every file of the kit shares, and turning it into 8-bit unsigned samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace voicekit {

struct TrimSettings {
    float threshold = 0.02f;  // fraction of the signal's peak below which a sample is silence
    size_t margin = 88;       // samples kept on each side of the sound (8 ms at 11 025 Hz)
    size_t fade = 22;         // samples of the kept margins faded in and out, against clicks
};

// The part of `signal` from the first to the last sample louder than threshold x peak, widened
// by the margin; an all-silent signal gives an empty result.
std::vector<float> TrimSilence(std::span<const float> signal, TrimSettings settings = {});

struct LoudnessTarget {
    float rms = 0.15f;          // level of the sounding part of every file
    float peak = 0.95f;         // no sample may end up louder than this
    float most_limiting = 2;    // peaks may be pressed down by up to this factor (6 dB)
    size_t frame = 256;         // samples per frame when finding the sounding part
    float gate = 0.1f;          // frames below this fraction of the loudest frame are pauses
    size_t limiter_reach = 24;  // samples over which the limiter's gain turns (2 ms)
};

// The root mean square of the frames whose level lies within `gate` of the loudest frame, so
// that the pauses inside a name like "ponto e vírgula" do not make it play louder.
float ActiveRms(std::span<const float> signal, const LoudnessTarget& target);

// Lowers the gain smoothly around every sample louder than `limit`, reaching the needed
// reduction `reach` samples before the peak and letting go over as many after it, so that no
// sample stays above the limit and the speech is not clipped.
void LimitPeaks(std::vector<float>& signal, float limit, size_t reach);

// Scales `signal` to the target level and limits its peaks. A speech sound with unusually
// high peaks is scaled less, so that the limiter never presses a peak down by more than
// `most_limiting`. A silent signal stays as it is.
void NormaliseLoudness(std::vector<float>& signal, const LoudnessTarget& target = {});

// Samples in [-1, 1] as 8-bit unsigned PCM around 128, with a triangular dither of one step
// (the same every time) that keeps sounds quieter than a step; digital silence stays 128,
// louder samples are clipped.
std::vector<uint8_t> ToUnsigned8(std::span<const float> signal);

}  // namespace voicekit
