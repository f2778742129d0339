// tts say: a text spoken by the Portuguese text-to-speech engine, speech server type 3, as the
// game speaks it with SAPI=S and TIPOSAPI=3 (the driver started with the configured speed and
// pitch of [SERVFALA]), whatever KORVAL.INI chooses: on the sound device, or with --wav into a
// wave file through the engine's own file mode (16-bit mono, 16 000 Hz).
#include <cstdlib>
#include <filesystem>
#include <ostream>

#include "app/program.h"
#include "command_line.h"
#include "commands.h"
#include "platform/virtual/virtual_backend.h"

namespace korval {
namespace {

// Speed and pitch as the speech layer hands them to a server: speeds above 10 count as 0.
std::pair<int, int> ConfiguredSpeedAndPitch(const app::Program& program) {
    int speed = std::atoi(program.config.ReadConfig("SERVFALA", "VELOCIDADE").c_str());
    const int pitch = std::atoi(program.config.ReadConfig("SERVFALA", "TOM").c_str());
    if (speed > 10) speed = 0;
    return {speed, pitch};
}

std::string StartProblem(const app::Program& program) {
    const std::string& why = program.ttsEngine.StartError();
    return "the text-to-speech engine did not start" +
           (why.empty() ? std::string(" (no MBROLA library or voice)") : ": " + TerminalText(why));
}

// Speaks `text` through the driver and waits until it has been heard; false when the engine
// does not start.
bool SpeakAndWait(app::Program& program, const std::string& text, const std::string& wav) {
    const auto [speed, pitch] = ConfiguredSpeedAndPitch(program);
    if (!program.textToSpeech.GaldorStart(0, speed, pitch, wav)) return false;
    program.textToSpeech.GaldorSpeak(text);
    while (program.textToSpeech.GaldorIsBusy())
        program.console.WaitMessage();
    program.textToSpeech.GaldorClose();
    return true;
}

int SayOnDevice(Context& context, const std::string& text) {
    return SpeakOnDevice(context, [&](app::Program& program) {
        if (!SpeakAndWait(program, text, ""))
            return Fail(context, StartProblem(program), kExitNoFile);
        return kExitOk;
    });
}

// The file mode needs no device: the program runs on the virtual backend.
int SayIntoFile(Context& context, const std::string& text, const std::string& wav) {
    platform::virt::VirtualBackend backend;
    app::Program program(
        app::Backend{backend.Host(), backend.Window(), backend.WaveOut(), backend.Tones()},
        context.drives);
    bool started = false;
    const platform::virt::RunResult run =
        backend.Run([&] { started = SpeakAndWait(program, text, wav); }, false);
    if (!started) return Fail(context, StartProblem(program), kExitNoFile);
    if (run.stalled || run.exitCode != -1)
        return Fail(context, "the speech did not end", kExitNoSound);
    return kExitOk;
}

}  // namespace

int TtsSayCommand(const CommandLine& line, Context& context) {
    if (line.arguments.empty()) return Fail(context, "tts say: give a text", kExitUsage);
    const std::string text = line.Text();
    const auto wav = line.Option("--wav");
    if (!wav) return SayOnDevice(context, text);
    if (wav->empty()) return Fail(context, "tts say: --wav needs a file", kExitUsage);
    // The engine takes a path without a drive for one on drive C:; the file is the caller's.
    return SayIntoFile(context, text, std::filesystem::absolute(*wav).string());
}

}  // namespace korval
