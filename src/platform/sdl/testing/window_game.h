// The whole program in a real SDL window, scripted: a drive written for the run, the SDL host,
// window and sound device, the scripted host over them and the program built as main builds
// it. The SDL drivers come from the environment (tests ask for SDL_VIDEODRIVER=dummy and
// SDL_AUDIODRIVER=dummy before building one).
#pragma once

#include <functional>
#include <string>

#include "app/program.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/testing/program_drive.h"
#include "platform/sdl/testing/scripted_host.h"

namespace platform::sdl::testing {

class WindowGame {
  public:
    // `ending` and `stalled` as for ScriptedHost; `engines` are the speech servers' engines
    // (none by default).
    WindowGame(const DriveSetup& setup, std::function<void(int code)> ending,
               std::function<void(const std::string& why)> stalled,
               servers::EngineFactory engines = {});
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    // False when SDL could not start its events or its video.
    bool Ready() const { return sdl.Ready() && window.VideoReady(); }
    void Run() { program.game.RunGame(); }

    // Script steps. The script keeps its own idea of the cursor: row 1, column 1 at the start
    // of each phase (StartPhase).
    void StartPhase() { row_ = col_ = 1; }
    void Walk(int to_row, int to_col);  // arrow keys, rows first
    // Once the play phase waits, keys that find every pair: each card walked to and marked
    // with `mark` (Enter unless told otherwise).
    void ThenFindAllPairs(std::function<void()> mark = {});

    ProgramDrive drive;
    SdlHost sdl;
    SdlWindow window;
    ScriptedHost host;
    SdlAudioDevice audio;
    SdlWaveOut waveOut;
    SdlTonePlayer tones;
    app::Program program;

  private:
    int row_ = 1;
    int col_ = 1;
};

}  // namespace platform::sdl::testing
