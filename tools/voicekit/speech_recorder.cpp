// espeak-ng in synchronous mode: espeak_Synth returns when the whole text has been spoken, and
// every block of samples reaches the callback before that, tagged with the user data pointer
// of the call, which here is the vector collecting them.
#include "voicekit/speech_recorder.h"

#include <espeak-ng/speak_lib.h>

namespace voicekit {
namespace {

int CollectSamples(short* samples, int count, espeak_EVENT* events) {
    if (samples == nullptr || count <= 0 || events == nullptr) return 0;
    auto* out = static_cast<std::vector<short>*>(events->user_data);
    if (out != nullptr) out->insert(out->end(), samples, samples + count);
    return 0;
}

}  // namespace

SpeechRecorder::~SpeechRecorder() {
    if (open_) espeak_Terminate();
}

bool SpeechRecorder::Open(const RecorderSettings& settings) {
    if (open_) return true;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, 0);
    if (rate <= 0) return false;
    open_ = true;
    rate_ = static_cast<uint32_t>(rate);
    espeak_SetSynthCallback(CollectSamples);
    if (espeak_SetVoiceByName(settings.voice.c_str()) != EE_OK) return false;
    return espeak_SetParameter(espeakRATE, settings.words_per_minute, 0) == EE_OK;
}

std::optional<std::vector<float>> SpeechRecorder::Record(const std::string& text) {
    if (!open_) return std::nullopt;
    std::vector<short> collected;
    const espeak_ERROR error = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8, nullptr, &collected);
    if (error != EE_OK || espeak_Synchronize() != EE_OK) return std::nullopt;
    std::vector<float> samples(collected.size());
    for (size_t i = 0; i < collected.size(); ++i)
        samples[i] = collected[i] / 32768.0f;
    return samples;
}

}  // namespace voicekit
