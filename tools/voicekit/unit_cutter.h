// Cutting one unit out of its carrier recording. espeak-ng's phoneme marks say roughly where the
// unit lies; the cut then settles on the sound itself: silence before a vowel or after the unit
// is dropped, the closure of a stop after the carrier's vowel is kept, and both ends land on
// the quietest sample near them and fade over a few milliseconds, so that no unit starts or
// ends with a jump.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace voicekit {

struct CutSettings {
    float silence = 0.02f;      // fraction of the unit's peak below which sound is silence
    size_t window = 22;         // samples over which the level is taken (2 ms at 11 025 Hz)
    size_t most_closure = 660;  // how far the start may move back over a closure (60 ms)
    size_t burst_lead = 110;    // how far past the closure a stop's mark may lie (10 ms)
    size_t end_slack = 220;     // how far the sound may outlast the pause mark (20 ms)
    size_t zero_search = 48;    // samples searched for the quietest point at each end
    size_t fade = 33;           // samples faded in and out (3 ms)
    // A unit that follows a syllable of its own vowel starts where its sound first reaches this
    // share of its peak within `onset_window` samples, leaving the onset to that syllable
    // (0: the unit starts at its first sound).
    float onset_level = 0.0f;
    size_t onset_window = 110;  // 10 ms: a whole pitch period at the voice's 89 Hz
};

// Where the unit lies in the carrier: from the mark of its first phoneme to the mark of the
// pause after it. `after_sound` tells that a phoneme of the carrier sounds just before.
struct CutMarks {
    size_t start = 0;
    size_t end = 0;
    bool after_sound = false;
};

// The unit's samples; empty when the marks hold no sound. Marks beyond the signal are clamped.
// `start`, when given, receives the sample of `signal` the unit begins at.
std::vector<float> CutUnit(std::span<const float> signal, CutMarks marks, CutSettings settings = {},
                           size_t* start = nullptr);

}  // namespace voicekit
