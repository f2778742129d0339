// WAVE files: any bytes as a recorded sound, read by the three readers of the format: the wave
// player playing a file (the game's sounds, characters and number words), the wave player
// playing an image held in memory, and the synthesizer copying a character's recording into
// its output buffer.
#include "fuzz_support.h"

namespace {

// One program with its voice started plays many inputs, as the text harness's does.
fuzz::StartedProgram programs(500);
// As long as a run may take on the virtual clock (the backend's own limit).
constexpr uint64_t kMostRunMs = 4ull * 3600 * 1000;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSmallVoice(fuzz::Drive(), fuzz::Rules::kFew);
    // "x" (code 120) has no recording of the small voice's own; the file is there from the start
    // and only its bytes change, so its folder stays as it was.
    fuzz::Drive().Write("tarvel/som/letras/_120.wav", "");
    fuzz::AgeFolders(fuzz::Drive());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Drive().Write("tarvel/som/letras/_120.wav", fuzz::Text(data, size));
    fuzz::VirtualProgram& run = programs.Next();
    app::Program& game = run.program;
    run.backend.SetTimeLimitMs(run.backend.NowMs() + kMostRunMs);
    const platform::virt::RunResult result = run.backend.Run(
        [&] {
            game.player.PlayWaveFile("C:\\tarvel\\som\\letras\\_120.wav");
            game.player.PlayWaveImage(data, size);
            while (game.player.IsPlaying())
                game.console.WaitMessage();
            game.voice.SpeakPhonetic("[ /_x][ka]", false);
        },
        false);
    // A sound may ask for a rate of a few samples a second and play for hours of the virtual
    // clock; only a run that stops with nothing due is a fault. A run cut by the clock leaves a
    // sound playing: the next input gets a fresh program.
    if (result.stalled) {
        if (result.why.find("time limit") == std::string::npos)
            fuzz::Fail("playing did not end: " + result.why);
        programs.Discard();
        return 0;
    }
    fuzz::Check(result.exitCode == -1, "playing a sound never ends the program");
    run.backend.WaveOut().ClearRecord();
    return 0;
}
