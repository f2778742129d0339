// Words through the default voice (rule translator and unit synthesizer into a sink that
// discards the sound) against espeak-ng's Brazilian Portuguese voice on the same words, both in
// CPU time of this thread. Ours should speak at least 20 times as many words a second.
#include <benchmark/benchmark.h>
#include <espeak-ng/speak_lib.h>

#include "bench_support.h"
#include "diphone/translator.h"
#include "korval/voice_session.h"
#include "platform/text_encoding.h"

namespace bench {
namespace {

constexpr double kSampleRate = 11025;  // the voice's samples a second

void SpeakWords(benchmark::State& state) {
    const std::vector<std::string> words = SampleWords();
    if (words.empty()) return state.SkipWithError("no word list at /usr/share/dict/brazilian");
    korval::VoiceSession session(Drives());
    std::string error;
    if (!session.Start(error)) return state.SkipWithError(VoiceProblem().c_str());
    diphone::Synthesizer& synthesizer = session.SilentSynthesizer();
    const diphone::RuleTables& tables = synthesizer.Tables();
    for (auto _ : state) {
        for (const std::string& word : words)
            synthesizer.SpeakPhonetic(diphone::TranslateText(tables, word), false);
    }
    const auto count = static_cast<double>(words.size());
    state.counters["words_per_s"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["sound_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(session.Discarded().samples) / kSampleRate,
                           benchmark::Counter::kIsRate);
}

int DiscardSound(short* /*samples*/, int /*count*/, espeak_EVENT* /*events*/) {
    return 0;
}

void EspeakWords(benchmark::State& state) {
    std::vector<std::string> words = SampleWords();
    if (words.empty()) return state.SkipWithError("no word list at /usr/share/dict/brazilian");
    for (std::string& word : words)
        word = platform::Cp1252ToUtf8(word);
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) < 0) {
        return state.SkipWithError("espeak-ng does not start");
    }
    espeak_SetSynthCallback(DiscardSound);
    if (espeak_SetVoiceByName("pt-br") != EE_OK) {
        espeak_Terminate();
        return state.SkipWithError("espeak-ng has no pt-br voice");
    }
    for (auto _ : state) {
        for (const std::string& word : words) {
            espeak_Synth(word.c_str(), word.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8,
                         nullptr, nullptr);
            espeak_Synchronize();
        }
    }
    espeak_Terminate();
    state.counters["words_per_s"] = benchmark::Counter(
        static_cast<double>(words.size()), benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::SpeakWords)->Unit(benchmark::kMillisecond);
BENCHMARK(bench::EspeakWords)->Unit(benchmark::kMillisecond);
