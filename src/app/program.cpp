// Wiring: every module gets its collaborators here and nowhere else.
#include "app/program.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "console/appearance.h"
#include "platform/text_encoding.h"

namespace app {
namespace {

// Paths must know the start folder before anything reads KORVAL.INI, so it is made current
// first and handed to the configuration afterwards.
platform::Paths MakePaths(std::map<char, std::string> drives) {
    platform::Paths paths(std::move(drives));
    paths.SetCurrentDirectory(StartFolder(paths));
    return paths;
}

// The console's look from KORVAL.INI; a Braille chord is keys held together, so where releases
// cannot be seen the Braille keyboard is off.
console::Appearance ConsoleAppearance(const platform::Profile& profile, platform::Size work_area,
                                      bool key_releases) {
    console::Appearance look = console::LoadAppearance(profile, work_area);
    if (!key_releases) {
        look.brailleMode = 0;
        look.brailleKeyboard = false;
    }
    return look;
}

std::unique_ptr<servers::EngineSet> MakeEngines(const servers::EngineFactory& factory,
                                                console::Console& console) {
    if (factory) {
        if (auto made = factory(console)) return made;
    }
    return std::make_unique<servers::AbsentEngines>();
}

// A message of the text-to-speech engine's loaders: the front end's modal box, else a line on
// the console that waits for Enter.
tts::MessageSink ShowMessage(const Backend& backend, console::Console& console) {
    return [box = backend.messageBox, &console](const std::string& text) {
        if (box && box(text)) return;
        console.Out().WriteLine(text);
        while (console.GetKey() != 13) {
        }
    };
}

}  // namespace

std::string StartFolder(const platform::Paths& paths) {
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error) {
        if (auto windows = paths.FromNative(here.string())) return *windows;
    }
    return "C:\\";
}

Program::Program(const Backend& backend, std::map<char, std::string> drives)
    : paths(MakePaths(std::move(drives))),
      profile(paths),
      console(backend.host, backend.window, backend.tones,
              [this, key_releases = backend.keyReleases](platform::Size work_area) {
                  return ConsoleAppearance(profile, work_area, key_releases);
              }),
      player(console, backend.waveOut, paths),
      config(paths, profile, paths.CurrentDirectory()),
      voice(paths, profile),
      engines(MakeEngines(backend.engines, console)),
      registry(paths),
      mbrolaVoices(registry, paths),
      ttsEngine(
          tts::EngineParts{player, paths, mbrolaVoices, mbrola, ShowMessage(backend, console)}),
      textToSpeech(console, ttsEngine,
                   tts::ConfigureGaldor(
                       [this](std::string_view key) { return config.ReadConfig("IREMATTS", key); },
                       mbrolaVoices)),
      sapi5(console, paths, engines->Sapi5()),
      sapi54(console, paths, engines->Sapi54()),
      sapi4(console, paths, player, engines->Sapi4()),
      server(console, servers::ServerAdapters{textToSpeech, sapi5, sapi54, sapi4}),
      speech(speech::SpeechParts{console, paths, player, config, voice, voice, server}),
      game(speech, paths,
           [&host = backend.host] { return static_cast<uint32_t>(host.PerformanceCounter()); }),
      notice_(backend.notice) {
    voice.Bind(speech);
    console.SetWindowFailedHandler([this] { ReportNoWindow(); });
}

void Program::ReportNoWindow() {
    const std::string utf8 = platform::Cp1252ToUtf8(kNoWindowMessage);
    std::fprintf(stderr, "%s\n", utf8.c_str());
    if (speech.State().started) {
        speech.Speak(kNoWindowMessage);
        speech.ShutdownSpeech();
    }
    if (notice_) notice_(utf8);
    console.CloseConsoleAndExit(console::kExitNoWindow);
}

}  // namespace app
