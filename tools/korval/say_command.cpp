// say: a text spoken by the speech layer exactly as the game would speak it (StartSpeech, then
// Speak), on the sound device or into a WAV file. The voice is first started on the virtual
// backend, which also gives the WAV file: a start-up that fails there is reported instead of
// waiting for an Enter that never comes.
#include <ostream>

#include "app/program.h"
#include "command_line.h"
#include "commands.h"
#include "device_sound.h"
#include "headless_host.h"
#ifdef _WIN32
#include "platform/win32/win32_sound.h"
#else
#include "platform/sdl/sdl_audio.h"
#endif
#include "voice_session.h"

namespace korval {
namespace {

// The device's own buffer still holds the last samples when the last block has been taken.
constexpr uint32_t kDeviceTailMs = 200;

int SayOnDevice(Context& context, const std::string& text) {
    return SpeakOnDevice(context, [&](app::Program& program) {
        program.speech.StartSpeech(0, "");
        program.speech.Speak(text);
        while (program.speech.SpeechBusy())
            program.console.WaitMessage();
        program.speech.ShutdownSpeech();
        return kExitOk;
    });
}

}  // namespace

int SpeakOnDevice(Context& context, const std::function<int(app::Program&)>& speak) {
    HeadlessHost host;
    NullWindow window;
#ifdef _WIN32
    // The wave player opens Windows' wave-out device itself, when the first block is played.
    platform::win32::Win32WaveOut wave_out(host);
    platform::win32::Win32TonePlayer tones;
#else
    platform::sdl::SdlAudioDevice audio(host);
    if (!audio.Start()) return Fail(context, "no sound device opens", kExitNoSound);
    if (audio.Driver() == "dummy") {
        context.err << "korval: no sound device answered; the text is spoken silently\n";
    }
    platform::sdl::SdlWaveOut wave_out(audio);
    platform::sdl::SdlTonePlayer tones(audio);
#endif
    app::Program program(app::Backend{host, window, wave_out, tones}, context.drives);
    const int code = speak(program);
    if (code == kExitOk) host.Sleep(kDeviceTailMs);
    return code;
}

int SayCommand(const Arguments& args, Context& context) {
    CommandLine line;
    std::string error;
    if (!ParseCommandLine(args, {"--wav"}, line, error)) return Fail(context, error, kExitUsage);
    if (line.arguments.empty()) return Fail(context, "say: give a text", kExitUsage);
    const std::string text = line.Text();

    VoiceSession session(context.drives);
    if (!session.Start(error))
        return Fail(context, "the voice did not load:\n" + error, kExitNoFile);
    const auto wav = line.Option("--wav");
    if (!wav) return SayOnDevice(context, text);

    if (!session.Speak(text)) return Fail(context, "the speech did not end", kExitNoSound);
    if (!WriteWaveFile(*wav, JoinBlocks(session.DeviceBlocks()))) {
        return Fail(context, "cannot write " + *wav, kExitNoSound);
    }
    return kExitOk;
}

}  // namespace korval
