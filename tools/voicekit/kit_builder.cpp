// The kit builder's pipeline from engine samples to stored files.
#include "voicekit/kit_builder.h"

#include "voicekit/effects.h"
#include "voicekit/loudness.h"
#include "voicekit/resampler.h"
#include "voicekit/wave_file.h"

namespace voicekit {
namespace {

// Synthesis runs at twice the kit's rate so the effects get the same low-pass as the speech.
constexpr uint32_t kEffectsRate = 2 * kKitRate;

// An all-silent input comes back empty from TrimSilence, and it is reported as an error instead of
// being written as an empty file.
BuildResult StoreSound(std::span<const float> samples, uint32_t rate, const std::string& path) {
    const std::vector<uint8_t> shaped = ShapeSound(samples, rate);
    if (shaped.empty()) return {false, path + ": nothing audible to store"};
    if (!WriteWaveFile(path, shaped, kKitRate)) return {false, "cannot write " + path};
    return {true, {}};
}

}  // namespace

std::vector<uint8_t> ShapeSound(std::span<const float> samples, uint32_t rate) {
    // Resampling comes first, so the trim's margin and fade counts are in kit-rate samples (88
    // samples is 8 ms at 11025 Hz). Trimming then comes before the loudness gain, and 8-bit
    // conversion comes last.
    std::vector<float> sound = Resample(samples, rate, kKitRate, kSpeechBand);
    sound = TrimSilence(sound);
    NormaliseLoudness(sound);
    return ToUnsigned8(sound);
}

BuildResult RecordUtterances(SpeechRecorder& recorder, std::span<const Utterance> utterances,
                             const std::string& folder) {
    // The first failure stops the loop; files already written stay in the folder.
    for (const Utterance& u : utterances) {
        const auto samples = recorder.Record(u.spoken);
        if (!samples) return {false, "the speech engine failed on \"" + u.spoken + "\""};
        BuildResult stored =
            StoreSound(*samples, recorder.SampleRate(), folder + "/" + u.file + ".wav");
        if (!stored.ok) return stored;
    }
    return {true, {}};
}

BuildResult WriteEffects(const std::string& folder) {
    BuildResult result =
        StoreSound(SynthesizeSuccess(kEffectsRate), kEffectsRate, folder + "/ACERTO.wav");
    if (!result.ok) return result;
    return StoreSound(SynthesizeFanfare(kEffectsRate), kEffectsRate, folder + "/GANHOU.wav");
}

}  // namespace voicekit
