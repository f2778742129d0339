// WAVE files: any bytes as a recorded sound, read by the three readers of the format: the wave
// player playing a file (the game's sounds, characters and number words), the wave player
// playing an image held in memory, and the synthesizer copying a character's recording into
// its output buffer.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::WriteSmallVoice(fuzz::Drive(), fuzz::Rules::kFew);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // "x" (code 120) has no recording of the small voice's own.
    fuzz::Drive().Write("tarvel/som/letras/_120.wav", fuzz::Text(data, size));
    fuzz::VirtualProgram run(fuzz::Drive().Path());
    app::Program& program = run.program;
    const platform::virt::RunResult result = run.backend.Run(
        [&] {
            program.speech.StartSpeech(0, "");
            program.player.PlayWaveFile("C:\\tarvel\\som\\letras\\_120.wav");
            program.player.PlayWaveImage(data, size);
            while (program.player.IsPlaying())
                program.console.WaitMessage();
            program.voice.SpeakPhonetic("[ /_x][ka]", false);
        },
        false);
    // A sound may ask for a rate of a few samples a second and play for hours of the virtual
    // clock; only a run that stops with nothing due is a fault.
    if (result.stalled && result.why.find("time limit") == std::string::npos)
        fuzz::Fail("playing did not end: " + result.why);
    return 0;
}
