// Duplora: answers --help and --version, or picks the front end (the SDL window where a display
// is there, the terminal otherwise), builds the modules over it and runs the game, which ends
// the process itself.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/front_end.h"
#include "app/program.h"
#include "console/appearance.h"
#include "platform/paths.h"
#include "platform/player_drive.h"
#include "platform/profile.h"
#include "platform/sdl/message_box.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window.h"
#include "platform/tty/tty_front_end.h"
#include "servers/installed_engines.h"

namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The speech servers a player has installed; espeak-ng plays through `stream`.
servers::EngineFactory InstalledEngines(platform::EngineStream& stream) {
    return [&stream](console::Console& console) {
        return std::make_unique<servers::InstalledEngines>(console, stream);
    };
}

using Drives = std::map<char, std::string>;

[[noreturn]] void RunGame(app::Backend backend, platform::EngineStream& stream,
                          const Drives& drives) {
    backend.engines = InstalledEngines(stream);
    app::Program program(backend, drives);
    program.game.RunGame();
}

// Whether KORVAL.INI asks for the Braille keyboard. It is read before the terminal opens, so
// that the notice saying the keyboard is off there stands before the game's screen.
bool BrailleConfigured(const Drives& drives) {
    const platform::Paths paths(drives);
    const platform::Profile profile(paths);
    return console::LoadAppearance(profile, {}).brailleMode != 0;
}

[[noreturn]] void RunInTerminal(const Drives& drives) {
    platform::tty::TtyOptions options = platform::tty::OptionsFromEnvironment();
    options.startNotice = BrailleConfigured(drives);
    platform::tty::TtyFrontEnd front(options);
    if (!front.Open()) {
        std::fputs(
            "Duplora precisa de um terminal (ou de uma tela gr\xC3\xA1"
            "fica).\n",
            stderr);
        std::exit(1);
    }
    platform::sdl::SdlAudioDevice audio(front.Host());
    // Registered before the program's own steps, so it runs after them: the goodbye is heard.
    front.Host().AddExitStep([&audio] { audio.Drain(); });
    platform::sdl::SdlWaveOut wave_out(audio);
    platform::sdl::SdlTonePlayer tones(audio);
    platform::sdl::SdlEngineStream speech(audio);
    // A terminal sends a key's release with its press: the Braille keyboard is off.
    RunGame({front.Host(), front.Window(), wave_out, tones, false}, speech, drives);
}

// Returns only when no window can be opened here.
void RunInWindow(const Drives& drives) {
    platform::sdl::SdlHost host;
    platform::sdl::SdlWindow window(host);
    if (!host.Ready() || !window.VideoReady()) return;
    host.AttachWindow(&window);
    platform::sdl::SdlAudioDevice audio(host);
    host.AddExitStep([&audio] { audio.Drain(); });
    platform::sdl::SdlWaveOut wave_out(audio);
    platform::sdl::SdlTonePlayer tones(audio);
    platform::sdl::SdlEngineStream speech(audio);
    RunGame(
        {.host = host,
         .window = window,
         .waveOut = wave_out,
         .tones = tones,
         .notice = [](const std::string& text) { platform::sdl::ShowMessageBox("Duplora", text); },
         .messageBox =
             [&window](const std::string& text) {
                 return platform::sdl::ShowModalMessage(window, text);
             }},
        speech, drives);
}

}  // namespace

int main(int argc, char** argv) {
    const app::Arguments arguments =
        app::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    switch (arguments.request) {
        case app::Request::Help:
            std::fputs(app::HelpText().c_str(), stdout);
            return 0;
        case app::Request::Version:
            std::fputs(app::VersionText().c_str(), stdout);
            return 0;
        case app::Request::Unknown:
            std::fputs(app::UnknownArgumentText(arguments.unknown).c_str(), stderr);
            return 2;
        case app::Request::Play:
            break;
    }
    // Where an installed game keeps the player's own drive folder, it is laid out here, once.
    const Drives drives = platform::RunDrives();
    const std::string forced = Environment("DUPLORA_FRONTEND");
    const bool display = !Environment("DISPLAY").empty() || !Environment("WAYLAND_DISPLAY").empty();
    if (app::ChooseFrontEnd(forced, display) == app::FrontEnd::Window) {
        RunInWindow(drives);
        if (forced == "window") {
            std::fputs("Duplora: n\xC3\xA3o foi poss\xC3\xADvel abrir a janela.\n", stderr);
            return 1;
        }
    }
    RunInTerminal(drives);
}
