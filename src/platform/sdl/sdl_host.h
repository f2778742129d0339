// The host on SDL: the program's message queue, filled by Post from any thread and by the SDL
// events that Peek and WaitMessage turn into messages; the clock; and the end of the process.
// A Post wakes a wait by pushing an SDL event, so waiting blocks in SDL instead of polling.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <SDL2/SDL_events.h>

#include "platform/exit_steps.h"
#include "platform/host.h"
#include "platform/sdl/sdl_keys.h"

namespace platform::sdl {

class SdlWindow;

class SdlHost : public Host {
  public:
    SdlHost();
    ~SdlHost() override;
    SdlHost(const SdlHost&) = delete;
    SdlHost& operator=(const SdlHost&) = delete;

    // False when SDL's event queue could not start.
    bool Ready() const { return wakeEvent_ != 0; }
    // The window whose picture is shown before each Peek and wait, and which turns uncovering
    // and resizing into its Paint message. May be null.
    void AttachWindow(SdlWindow* window) { window_ = window; }

    void Post(const Message& message) override;
    bool Peek(Message& message) override;
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override;
    uint32_t TickCount() override;
    uint64_t PerformanceCounter() override;
    LocalTime Now() override;
    void AddExitStep(std::function<void()> step) override;
    [[noreturn]] void ExitProcess(int code) override;

  private:
    // Turns every pending SDL event into messages; `first` is one already taken from SDL.
    void TakeEvents(const SDL_Event* first);
    void Translate(const SDL_Event& event);
    bool QueueEmpty();

    SdlWindow* window_ = nullptr;
    uint32_t wakeEvent_ = 0;  // the SDL event type that only wakes a wait
    std::mutex lock_;
    std::deque<Message> queue_;  // guarded by lock_
    std::atomic<bool> wakePending_{false};
    EventTranslator translator_;
    std::vector<Message> translated_;
    ExitSteps exitSteps_;
};

}  // namespace platform::sdl
