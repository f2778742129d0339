// The SDL host. Messages posted by other threads (the sound device) and messages made from SDL
// events share one queue; the main thread alone takes from it, translates SDL events and shows
// the window's picture, as SDL requires of its video calls.
#include "platform/sdl/sdl_host.h"

#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/real_clock.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

SdlHost::SdlHost() {
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return;
    const Uint32 type = SDL_RegisterEvents(1);
    if (type == static_cast<Uint32>(-1)) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
        return;
    }
    wakeEvent_ = type;
}

SdlHost::~SdlHost() {
    if (wakeEvent_ != 0) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

void SdlHost::Post(const Message& message) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(message);
    }
    // One wake event at a time is enough: the waiting thread looks at the whole queue after it
    // has taken the wake event, and a Post after that pushes a new one.
    if (wakeEvent_ == 0 || wakePending_.exchange(true)) return;
    SDL_Event wake{};
    wake.type = wakeEvent_;
    if (SDL_PushEvent(&wake) <= 0) wakePending_ = false;
}

void SdlHost::Translate(const SDL_Event& event) {
    if (wakeEvent_ != 0 && event.type == wakeEvent_) {
        wakePending_ = false;
        return;
    }
    translated_.clear();
    translator_.Translate(event, translated_);
    for (const Message& message : translated_) {
        // The window coalesces repaints into one Paint message, as Windows does.
        if (message.kind == MessageKind::Paint && window_) {
            window_->OnExposed();
            continue;
        }
        std::lock_guard<std::mutex> guard(lock_);
        queue_.push_back(message);
    }
}

void SdlHost::TakeEvents(const SDL_Event* first) {
    if (first) Translate(*first);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        Translate(event);
    if (window_) window_->PresentIfChanged();
}

bool SdlHost::QueueEmpty() {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.empty();
}

bool SdlHost::Peek(Message& message) {
    TakeEvents(nullptr);
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void SdlHost::WaitMessage() {
    TakeEvents(nullptr);
    while (QueueEmpty()) {
        SDL_Event event;
        if (SDL_WaitEvent(&event)) {
            TakeEvents(&event);
        } else {
            // No event queue to block on: look again shortly rather than spin.
            SDL_Delay(10);
            TakeEvents(nullptr);
        }
    }
}

void SdlHost::Sleep(uint32_t milliseconds) {
    SDL_Delay(milliseconds);
}

uint32_t SdlHost::TickCount() {
    return static_cast<uint32_t>(SDL_GetTicks64());
}

uint64_t SdlHost::PerformanceCounter() {
    return SteadyNanoseconds();
}

LocalTime SdlHost::Now() {
    return LocalClockTime();
}

void SdlHost::AddExitStep(std::function<void()> step) {
    exitSteps_.Add(std::move(step));
}

void SdlHost::ExitProcess(int code) {
    exitSteps_.Run();
    SDL_Quit();
    std::exit(code);
}

}  // namespace platform::sdl
