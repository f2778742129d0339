// The Windows host. Messages posted by other threads (the wave-out device's callback, a speech
// engine) and messages made by the window procedure share one queue; only the program's thread
// takes from it and dispatches Windows messages, as Windows requires of a window's thread.
#include "platform/win32/win32_host.h"

#include <cstdlib>

#include "platform/real_clock.h"
#include "platform/win32/windows_api.h"

namespace platform::win32 {

std::map<char, std::string> SystemDrives() {
    std::map<char, std::string> drives;
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        drives[letter] = std::string(1, letter) + ":\\";
    return drives;
}

Win32Host::Win32Host() : threadId_(GetCurrentThreadId()) {
    // A thread has a message queue only once it asks for one: make it now, so that a Post from
    // another thread before the first Peek is not lost.
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
}

void Win32Host::Queue(const Message& message) {
    std::lock_guard<std::mutex> guard(lock_);
    queue_.push_back(message);
}

void Win32Host::Post(const Message& message) {
    Queue(message);
    // One wake message at a time is enough: the waiting thread looks at the whole queue after
    // it has taken the wake message, and a Post after that sends a new one.
    if (wakePending_.exchange(true)) return;
    auto* window = static_cast<HWND>(wakeWindow_.load());
    const bool sent = window != nullptr ? PostMessageW(window, kWakeWindowsMessage, 0, 0)
                                        : PostThreadMessageW(threadId_, kWakeWindowsMessage, 0, 0);
    if (!sent) wakePending_ = false;
}

void Win32Host::DispatchWindowsMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            Queue(Message{MessageKind::Quit});
            continue;
        }
        if (message.hwnd == nullptr && message.message == kWakeWindowsMessage) {
            wakePending_ = false;
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool Win32Host::QueueEmpty() {
    std::lock_guard<std::mutex> guard(lock_);
    return queue_.empty();
}

bool Win32Host::Peek(Message& message) {
    DispatchWindowsMessages();
    std::lock_guard<std::mutex> guard(lock_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void Win32Host::WaitMessage() {
    DispatchWindowsMessages();
    while (QueueEmpty()) {
        // Returns also for input that came before the call and is still unread.
        MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        DispatchWindowsMessages();
    }
}

void Win32Host::Sleep(uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

uint32_t Win32Host::TickCount() {
    return GetTickCount();
}

uint64_t Win32Host::PerformanceCounter() {
    LARGE_INTEGER count;
    LARGE_INTEGER frequency;
    if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) ||
        frequency.QuadPart <= 0) {
        return static_cast<uint64_t>(GetTickCount64()) * 1'000'000;
    }
    const auto ticks = static_cast<uint64_t>(count.QuadPart);
    const auto per_second = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / per_second * 1'000'000'000 + ticks % per_second * 1'000'000'000 / per_second;
}

LocalTime Win32Host::Now() {
    return LocalClockTime();
}

void Win32Host::AddExitStep(std::function<void()> step) {
    exitSteps_.Add(std::move(step));
}

void Win32Host::ExitProcess(int code) {
    exitSteps_.Run();
    std::exit(code);
}

}  // namespace platform::win32
