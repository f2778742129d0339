// Turning what the kit needs into files: each utterance recorded, resampled to the program's
// 11 025 Hz, trimmed, brought to the common loudness and stored as 8-bit mono WAVE; the
// effects synthesized and stored the same way.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "voicekit/speech_recorder.h"
#include "voicekit/voice_lists.h"

namespace voicekit {

struct BuildResult {
    bool ok = false;
    std::string error;
};

// The steps every sound goes through between the engine and the file: resampling from `rate`
// to the kit's rate, trimming, loudness and 8-bit conversion.
std::vector<uint8_t> ShapeSound(std::span<const float> samples, uint32_t rate);

// Records every utterance into `folder` as utterance.file + ".wav".
BuildResult RecordUtterances(SpeechRecorder& recorder, std::span<const Utterance> utterances,
                             const std::string& folder);

// Writes "ACERTO.wav" and "GANHOU.wav" into `folder`.
BuildResult WriteEffects(const std::string& folder);

}  // namespace voicekit
