// Any text handed to the speech layer, spoken by the built-in path with a small voice and the
// voice's own rules on the virtual backend: words through the rule translator and the
// synthesizer, numbers as number words, symbols and punctuation as recorded characters and
// pauses, runs of a symbol as clicks, texts longer than the translator takes in pieces.
#include "fuzz_support.h"

namespace {

// One program speaks many inputs.
fuzz::StartedProgram programs(500);

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSmallVoice(fuzz::Drive());
    // Folders changed long ago, as an installed drive's are: their listings are kept.
    fuzz::AgeFolders(fuzz::Drive());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::VirtualProgram& run = programs.Next();
    speech::SpeechLayer& speech = run.program.speech;
    const size_t scans = run.program.paths.FolderScans();
    // No text of the harness's length speaks for an hour, pauses included.
    run.backend.SetTimeLimitMs(run.backend.NowMs() + 3'600'000);
    const platform::virt::RunResult result = run.backend.Run(
        [&] {
            speech.WriteLnSpeak(fuzz::Text(data, size));
            while (speech.SpeechBusy())
                run.program.console.WaitMessage();
        },
        false);
    if (result.stalled) fuzz::Fail("speaking did not end: " + result.why);
    fuzz::Check(result.exitCode == -1, "speaking a text never ends the program");
    // Characters without a recording (line ends, tabs) are looked up again and again; their
    // folder is scanned once, not once a character.
    fuzz::Check(run.program.paths.FolderScans() - scans <= 2,
                "a folder is scanned once while unchanged");
    run.backend.WaveOut().ClearRecord();
    return 0;
}
