// espeak-ng in synchronous mode: espeak_Synth returns when the whole text has been spoken, and
// every block of samples reaches the callback before that, tagged with the user data pointer
// of the call, which here is the collector of samples and phoneme marks. A phoneme event's
// `sample` field is the number of the sample the phoneme starts at.
#include "voicekit/speech_recorder.h"

#include <espeak-ng/speak_lib.h>

#include <cstring>
#include <filesystem>

namespace voicekit {
namespace {

struct Collector {
    std::vector<short> samples;
    std::vector<PhonemeMark> marks;
};

int CollectSamples(short* samples, int count, espeak_EVENT* events) {
    if (events == nullptr) return 0;
    auto* out = static_cast<Collector*>(events->user_data);
    if (out == nullptr) return 0;
    for (const espeak_EVENT* e = events; e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->type != espeakEVENT_PHONEME) continue;
        // The name fills the 8 bytes without a terminating zero when it needs all of them.
        const size_t length = strnlen(e->id.string, sizeof e->id.string);
        out->marks.push_back({std::string(e->id.string, length),
                              e->sample > 0 ? static_cast<size_t>(e->sample) : 0});
    }
    if (samples != nullptr && count > 0)
        out->samples.insert(out->samples.end(), samples, samples + count);
    return 0;
}

// espeak-ng speaks "pt-br+klatt4" without its variant, and says nothing, when the variant is
// not installed: the kit would be recorded by another synthesizer unnoticed.
bool VariantIsInstalled(const std::string& voice) {
    const size_t plus = voice.find('+');
    if (plus == std::string::npos) return true;
    const char* data = nullptr;
    espeak_Info(&data);
    if (data == nullptr) return false;
    std::error_code ignored;
    return std::filesystem::is_regular_file(
        std::filesystem::path(data) / "voices" / "!v" / voice.substr(plus + 1), ignored);
}

}  // namespace

SpeechRecorder::~SpeechRecorder() {
    if (open_) espeak_Terminate();
}

bool SpeechRecorder::Open(const RecorderSettings& settings) {
    if (!open_) {
        const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr,
                                           espeakINITIALIZE_PHONEME_EVENTS);
        if (rate <= 0) return false;
        open_ = true;
        rate_ = static_cast<uint32_t>(rate);
        espeak_SetSynthCallback(CollectSamples);
    }
    if (!VariantIsInstalled(settings.voice) ||
        espeak_SetVoiceByName(settings.voice.c_str()) != EE_OK) {
        return false;
    }
    if (settings.pitch_range &&
        espeak_SetParameter(espeakRANGE, *settings.pitch_range, 0) != EE_OK) {
        return false;
    }
    return espeak_SetParameter(espeakRATE, settings.words_per_minute, 0) == EE_OK;
}

std::optional<Recording> SpeechRecorder::Synthesize(const std::string& text, unsigned flags) {
    if (!open_) return std::nullopt;
    Collector collected;
    const espeak_ERROR error = espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0,
                                            flags, nullptr, &collected);
    if (error != EE_OK || espeak_Synchronize() != EE_OK) return std::nullopt;
    Recording recording;
    recording.samples.resize(collected.samples.size());
    for (size_t i = 0; i < collected.samples.size(); ++i)
        recording.samples[i] = collected.samples[i] / 32768.0f;
    recording.marks = std::move(collected.marks);
    return recording;
}

std::optional<std::vector<float>> SpeechRecorder::Record(const std::string& text) {
    auto recording = Synthesize(text, espeakCHARS_UTF8);
    if (!recording) return std::nullopt;
    return std::move(recording->samples);
}

std::optional<Recording> SpeechRecorder::RecordPhonemes(const std::string& phonemes) {
    return Synthesize("[[" + phonemes + "]]", espeakCHARS_UTF8 | espeakPHONEMES);
}

}  // namespace voicekit
