// A small diphone voice made in memory for the renderer's tests: a vowel "a" and a vowel "i"
// of clear formants at 125 Hz (128 samples a period), the noise "s" and the pause "_", every
// diphone between them except those a test leaves out; and a pitch meter for what comes out.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "mbrola/diphone_renderer.h"
#include "mbrola/diphone_voice.h"

namespace mbrola::testing {

inline constexpr int kToyPeriod = 128;
inline constexpr int kToyHalf = 1024;  // samples of each phoneme in a diphone

// Every diphone of "_", "a", "i", "s" but those named in `left_out` ("s-i").
std::shared_ptr<const DiphoneVoice> MakeToyVoice(const std::set<std::string>& left_out = {});

// Writes `text`, flushes and reads everything with reads of at most `chunk` samples.
std::vector<int16_t> RenderAll(DiphoneRenderer& renderer, const std::string& text,
                               size_t chunk = 16000);

// The pitch of `samples` in Hz by autocorrelation between 60 and 400 Hz; 0 for silence.
double MeasurePitch(std::span<const int16_t> samples, int rate = 16000);

}  // namespace mbrola::testing
