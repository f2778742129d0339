// A host for whole-program runs in a real SDL window: it passes everything on to the SDL host
// and, each time the console waits for a key with nothing queued, plays the next step of a
// script: SDL events pushed as a keyboard or a mouse would make them, or an action of the test.
// The program cannot tell these events from a user's.
//
//   ScriptedHost host(sdl, [](int code) { throw ProgramExit{code}; }, OnStall);
//   ... build the program over `host` ...
//   host.Watch(program.console);
//   host.WhenScreenShows("Deseja instruções?").Type("n");
//   host.Key(SDLK_ESCAPE, KMOD_NONE);
//   host.Chord({SDLK_f, SDLK_d});  // Braille dots 1 and 2
//   host.Call([&] { /* read the window, add steps */ });
//
// A step waits at most `stepLimit` (60 s) for its condition; then `stalled` gets the reason.
#pragma once

#include <SDL2/SDL_events.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/console.h"
#include "platform/exit_steps.h"
#include "platform/host.h"
#include "platform/sdl/sdl_host.h"

namespace platform::sdl::testing {

class ScriptedHost : public Host {
  public:
    // `ending` runs after the exit steps when the program ends the process (it may throw to
    // end a test's run); when it is empty or returns, the SDL host ends the process. `stalled`
    // is told why the script could not go on; when it is empty or returns, the process ends
    // with exit code 3.
    ScriptedHost(SdlHost& host, std::function<void(int code)> ending,
                 std::function<void(const std::string& why)> stalled);
    ~ScriptedHost() override;
    ScriptedHost(const ScriptedHost&) = delete;
    ScriptedHost& operator=(const ScriptedHost&) = delete;

    // The console whose screen and key waits the script watches. Must be called before the
    // program runs.
    void Watch(const console::Console& console) { console_ = &console; }
    void SetStepLimit(std::chrono::milliseconds limit) { stepLimit_ = limit; }

    // The next step also waits until the screen shows `utf8_text` within one row.
    ScriptedHost& WhenScreenShows(std::string_view utf8_text);
    // One key pressed and released, with the text it types when it types one.
    ScriptedHost& Key(SDL_Keycode key, uint16_t mod = KMOD_NONE);
    // Each character a key of its own: letters, digits, space; "\n" is Enter.
    ScriptedHost& Type(std::string_view text);
    // The keys pressed in order and released in the same order: one Braille chord.
    ScriptedHost& Chord(std::initializer_list<SDL_Keycode> keys);
    // The right mouse button, pressed or released at a client point.
    ScriptedHost& RightButton(bool down, int x, int y);
    // The window's close button.
    ScriptedHost& CloseWindow();
    // Runs on the program's thread at a key wait; steps it adds come right after it.
    ScriptedHost& Call(std::function<void()> action);

    bool Finished() const { return steps_.empty(); }
    // Whether the screen shows the text now (UTF-8).
    bool ScreenShows(std::string_view utf8_text) const;

    void Post(const Message& message) override { host_.Post(message); }
    bool Peek(Message& message) override;
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override { host_.Sleep(milliseconds); }
    uint32_t TickCount() override { return host_.TickCount(); }
    uint64_t PerformanceCounter() override { return host_.PerformanceCounter(); }
    LocalTime Now() override { return host_.Now(); }
    void AddExitStep(std::function<void()> step) override;
    [[noreturn]] void ExitProcess(int code) override;

  private:
    struct Step {
        std::string screenText;  // Windows-1252; empty: no screen condition
        std::vector<SDL_Event> events;
        std::function<void()> action;
    };
    ScriptedHost& Add(Step step);
    bool Ready(const Step& step) const;
    // Plays the steps that are due; stops after one that pushed events, which must be taken
    // before anything is due again.
    void PlayDueSteps();
    void CheckProgress();
    void Tick();

    SdlHost& host_;
    std::function<void(int)> ending_;
    std::function<void(const std::string&)> stalled_;
    const console::Console* console_ = nullptr;
    std::deque<Step> steps_;
    std::string pendingScreenText_;
    std::vector<Step>* inserting_ = nullptr;  // steps added by a running Call
    std::chrono::milliseconds stepLimit_{60000};
    std::chrono::steady_clock::time_point lastStep_;
    ExitSteps exitSteps_;

    // A wake-up now and then, so that a wait with a step due but not ready looks again and a
    // stalled script is noticed instead of blocking for ever.
    std::mutex tickLock_;
    std::condition_variable tickStop_;
    bool stopping_ = false;
    std::thread ticker_;
};

}  // namespace platform::sdl::testing
