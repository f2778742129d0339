// The program's modules wired together over one backend: the only place that builds the
// console, the wave player, the speech layer with the default voice, and the game.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/game.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/window.h"
#include "servers/dispatcher.h"
#include "servers/engine_set.h"
#include "servers/sapi4_adapter.h"
#include "servers/sapi5_adapter.h"
#include "servers/server_adapter.h"
#include "speech/config.h"
#include "speech/default_voice.h"
#include "speech/speech_layer.h"
#include "tts/galdor_driver.h"
#include "tts/mbrola_binding.h"
#include "tts/mbrola_registry.h"
#include "tts/tts_engine.h"
#include "wave/wave_player.h"

namespace app {

struct Backend {
    platform::Host& host;
    platform::Window& window;
    platform::WaveOut& waveOut;
    platform::TonePlayer& tones;
    // False where a key's release cannot be seen apart from its press (a terminal): no chord of
    // several keys can be held there, so the Braille keyboard is off whatever KORVAL.INI says.
    bool keyReleases = true;
    // Makes the engines under the speech servers; without it no server can start, and the
    // built-in voice speaks whatever KORVAL.INI asks.
    servers::EngineFactory engines = {};
    // Shows a line (UTF-8) to the player outside the console window, where the backend has a
    // way to (a desktop's message box); may be empty.
    std::function<void(const std::string&)> notice = {};
    // Shows a Windows-1252 text in a modal box with an OK button and returns when it is
    // closed; false when the front end has no such box. Without one, the text is a line on the
    // console that waits for Enter.
    std::function<bool(const std::string& text)> messageBox = {};
};

// Said when the window cannot be made (Windows-1252).
inline constexpr std::string_view kNoWindowMessage =
    "N\xE3o consegui abrir a janela do Duplora. Confira o tamanho das letras, LARGURALETRA e "
    "ALTURALETRA, no KORVAL.INI.";

// The Windows form of the native current directory when it lies inside a mapped drive, else
// the root of drive C:.
std::string StartFolder(const platform::Paths& paths);

class Program {
  public:
    Program(const Backend& backend, std::map<char, std::string> drives);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // The window could not be made: the reason goes to standard error and to the backend's
    // notice, and is spoken when the voice is up; the run ends with console::kExitNoWindow.
    [[noreturn]] void ReportNoWindow();

    platform::Paths paths;
    platform::Profile profile;
    console::Console console;
    wave::WavePlayer player;
    speech::Config config;
    speech::DefaultVoice voice;
    // The speech servers, one adapter per server type, and the dispatcher between them.
    std::unique_ptr<servers::EngineSet> engines;
    platform::Registry registry;
    tts::MbrolaRegistry mbrolaVoices;
    tts::MbrolaBinding mbrola;
    tts::TtsEngine ttsEngine;
    tts::GaldorDriver textToSpeech;  // type 3
    servers::Sapi5Adapter sapi5;     // type 5
    servers::Sapi5Adapter sapi54;    // type 54
    servers::Sapi4Adapter sapi4;     // every other type
    servers::Dispatcher server;
    speech::SpeechLayer speech;
    game::Game game;

  private:
    std::function<void(const std::string&)> notice_;
};

}  // namespace app
