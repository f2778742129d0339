// The host on Windows: the program's message queue over the thread's Windows message queue.
// Peek and WaitMessage let Windows dispatch its own messages first, the window procedure turns
// them into the program's messages, and Post (from any thread) wakes a wait with a Windows
// message of its own, so waiting blocks in Windows instead of polling.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/exit_steps.h"
#include "platform/host.h"

namespace platform::win32 {

class Win32Host : public Host {
  public:
    Win32Host();
    Win32Host(const Win32Host&) = delete;
    Win32Host& operator=(const Win32Host&) = delete;

    // Called by the window procedure on the program's thread for every message it makes.
    void Queue(const Message& message);
    // The window that wake messages go to (a HWND), or null. A thread message would be lost
    // while Windows runs a modal loop of its own (the window being moved), a window's is not.
    void SetWakeWindow(void* window) { wakeWindow_ = window; }
    // Called by the window procedure when the wake message reaches the window.
    void WakeTaken() { wakePending_ = false; }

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
    // Dispatches every waiting Windows message; the window procedure queues what it makes.
    void DispatchWindowsMessages();
    bool QueueEmpty();

    uint32_t threadId_ = 0;
    std::atomic<void*> wakeWindow_{nullptr};
    std::mutex lock_;
    std::deque<Message> queue_;  // guarded by lock_
    std::atomic<bool> wakePending_{false};
    ExitSteps exitSteps_;
};

// Every drive letter as itself ("C" -> "C:\\"): on Windows the program's drives are the
// system's own.
std::map<char, std::string> SystemDrives();

// The Windows message that only wakes the program's thread.
constexpr unsigned kWakeWindowsMessage = 0x8000 + 0x31;  // WM_APP + 0x31

}  // namespace platform::win32
