// Recording the diphone voice: every diphone of the list spoken by espeak-ng on one flat pitch
// in its carrier word, cut from the middle of one phoneme to the middle of the next, resampled
// to 16 000 Hz, pitch-marked, and brought to one loudness per phoneme so that two diphones
// meeting in a phoneme meet at the same level.
#pragma once

#include <span>
#include <string>

#include "diphonekit/espeak_recorder.h"
#include "diphonekit/phoneme_table.h"
#include "mbrola/diphone_voice.h"

namespace diphonekit {

struct VoiceSettings {
    // Slower than espeak-ng's default, so that short phonemes have periods to spare.
    int words_per_minute = 120;
    float level = 0.12f;  // loudness of the middle of a vowel (RMS, full scale 1)
};

struct VoiceBuildResult {
    mbrola::DiphoneVoice voice;
    std::string error;  // the first diphone that could not be made, and why
    bool ok() const { return error.empty(); }
};

// `recorder` must be open.
VoiceBuildResult BuildVoice(EspeakRecorder& recorder, const PhonemeTable& table,
                            std::span<const DiphoneName> diphones,
                            const VoiceSettings& settings = {});

}  // namespace diphonekit
