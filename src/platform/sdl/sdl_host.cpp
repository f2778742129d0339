// The SDL host. Messages posted by other threads (the sound device) and messages made from SDL
// events share one queue; the main thread alone takes from it, translates SDL events and shows
// the window's picture, as SDL requires of its video calls.
#include "platform/sdl/sdl_host.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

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
    TranslateEvent(event, translated_);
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
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

LocalTime SdlHost::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    LocalTime time;
    time.hour = parts.tm_hour;
    time.minute = parts.tm_min;
    time.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second reads as 59
    time.millisecond = static_cast<int>(ms.count() % 1000);
    return time;
}

void SdlHost::AddExitStep(std::function<void()> step) {
    exitSteps_.push_back(std::move(step));
}

void SdlHost::ExitProcess(int code) {
    // Taken out first, so that a step that ends the process again does not run the steps twice.
    auto steps = std::move(exitSteps_);
    exitSteps_.clear();
    for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
        if (*step) (*step)();
    }
    SDL_Quit();
    std::exit(code);
}

}  // namespace platform::sdl
