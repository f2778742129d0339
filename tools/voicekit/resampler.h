// Sample-rate conversion for the recordings: espeak-ng speaks at its own rate (22 050 Hz) and
// the program plays 11 025 Hz, so the speech must be low-pass filtered before it is thinned out,
// or everything above 5.5 kHz folds back into the speech band as hiss.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace voicekit {

struct ResampleSettings {
    int taps = 63;           // kernel width in input samples
    double passband = 0.85;  // cut-off as a fraction of the lower Nyquist frequency
};

// The recordings of the voice kit: a long kernel whose cut-off sits close to 5.5 kHz, so that
// the top of the speech band (the hiss of s and x, the bursts of t and k, 4.7 to 5.3 kHz at
// 11 025 Hz) survives; listeners and recognisers alike hear those sounds there.
constexpr ResampleSettings kSpeechBand{.taps = 255, .passband = 0.955};

// Converts `input` from `from_rate` to `to_rate` with a Blackman-windowed sinc low-pass whose
// cut-off lies below the Nyquist frequency of the lower rate, so that the transition band ends
// near it. Samples outside the input count as silence. Empty when a rate is 0.
std::vector<float> Resample(std::span<const float> input, uint32_t from_rate, uint32_t to_rate,
                            ResampleSettings settings = {});

}  // namespace voicekit
