// KORVAL.INI: any bytes as the configuration in the Windows folder, beside a small voice. The
// speech layer starts from it (speed, units, cuts, pauses, letters folder, server switch), the
// console takes its look from it, one sentence is spoken and the layer shuts down. Whatever the
// file holds, the run ends, within its bounds.
#include "fuzz_support.h"
#include "platform/virtual/virtual_backend.h"

namespace {

// A sentence with every pause the configuration sets: full stop, comma, colon, parentheses.
constexpr const char* kSentence = "Ol\xE1, bom dia: (casa) 12. Fim";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSmallVoice(fuzz::Drive(), fuzz::Rules::kFew);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Drive().Write("WINDOWS/KORVAL.INI", fuzz::Text(data, size));
    fuzz::VirtualProgram run(fuzz::Drive().Path());
    // Every pause is at most 5 s and every cut bounded: one sentence never takes a minute.
    run.backend.SetTimeLimitMs(60'000);
    // A voice that does not load waits for Enter: the only time the program is idle.
    run.backend.Script().WhenIdle().Type("\n");
    speech::SpeechLayer& speech = run.program.speech;
    const platform::virt::RunResult result = run.backend.Run(
        [&] {
            speech.StartSpeech(0, "");
            for (const char* key : {"DIRLETRAS", "PGMKORVAL", "SAPI", "VELOCIDADE"}) {
                fuzz::Check(run.program.config.ReadConfig("TRADUTOR", key).size() < 100'000,
                            "an expanded value stays bounded");
            }
            speech.WriteLnSpeak(kSentence);
            speech.ShutdownSpeech();
        },
        false);
    if (result.stalled) fuzz::Fail("the run did not end: " + result.why);
    fuzz::Check(result.exitCode == -1 || result.exitCode == 0, "the run ends as the game ends");
    const speech::SpeechState& state = speech.State();
    for (const int pause : {state.pauseFullStop, state.pauseComma, state.pauseColon})
        fuzz::Check(pause >= 0 && pause <= 5000, "pauses stay within 0 to 5000 ms");
    fuzz::Check(state.speed >= 1 && state.speed <= 5, "the speed is 1 to 5");
    // A voice that does not load says what was looked for.
    if (run.backend.Window().Shows("Erro de inicializa\xC3\xA7\xC3\xA3o")) {
        fuzz::Check(run.backend.Window().Shows("N\xC3\xA3o foi poss\xC3\xADvel abrir: "),
                    "a start-up failure names what is missing");
    }
    return 0;
}
