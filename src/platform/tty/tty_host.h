// The host of the terminal front end: one message queue fed by the keyboard decoder, the
// signals (quit, hang-up, resize) and posts from any thread; waits that poll the terminal and
// the wake-up pipe; the real clock; and the end of the process with the terminal given back.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/exit_steps.h"
#include "platform/host.h"
#include "platform/tty/key_decoder.h"
#include "platform/tty/signal_bridge.h"
#include "platform/tty/terminal.h"
#include "platform/tty/tty_window.h"

namespace platform::tty {

// How long the input must stay quiet before a lone ESC counts as the Esc key.
constexpr int kEscapeIdleMs = 30;

class TtyHost : public Host {
  public:
    TtyHost(Terminal& terminal, SignalBridge& signals);

    // Called once the terminal is open: reads its erase key, and attaches the window whose
    // screen is flushed before every wait and which learns of resizes.
    void Start(TtyWindow* window);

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
    // Turns pending signals and keyboard bytes into messages and flushes the screen.
    void Pump();
    void TakeSignals();
    void ReadKeys();
    void Deliver(const std::vector<Message>& messages);
    void PostClose();
    bool QueueEmpty();
    int IdleWaitMs() const;
    void FlushScreen();

    Terminal& terminal_;
    SignalBridge& signals_;
    TtyWindow* window_ = nullptr;
    KeyDecoder decoder_;
    std::vector<Message> decoded_;
    std::mutex mutex_;  // guards queue_: posts come from the sound device's thread too
    std::deque<Message> queue_;
    std::thread::id mainThread_;
    bool inputClosed_ = false;
    bool closePosted_ = false;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastInput_;
    ExitSteps exitSteps_;
};

}  // namespace platform::tty
