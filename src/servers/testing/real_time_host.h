// A host on the real clock for tests against real engines, whose threads post messages: a
// locked queue, and waits that give up after a generous deadline (throwing TimedOut) instead of
// hanging the test when an engine never answers.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/exit_steps.h"
#include "platform/host.h"

namespace servers::testing {

struct TimedOut {
    std::string what;
};

class RealTimeHost : public platform::Host {
  public:
    explicit RealTimeHost(std::chrono::milliseconds deadline = std::chrono::seconds(30));

    void Post(const platform::Message& message) override;
    bool Peek(platform::Message& message) override;
    // Throws TimedOut when nothing is posted within the deadline.
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override;
    uint32_t TickCount() override;
    uint64_t PerformanceCounter() override;
    platform::LocalTime Now() override;
    void AddExitStep(std::function<void()> step) override { exitSteps_.Add(std::move(step)); }
    [[noreturn]] void ExitProcess(int code) override;

  private:
    std::chrono::milliseconds deadline_;
    std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<platform::Message> queue_;
    std::chrono::steady_clock::time_point start_;
    platform::ExitSteps exitSteps_;
};

// Calls `condition` (which may pump) until it holds or `deadline` has passed; whether it held.
template <class Condition>
bool Eventually(Condition condition,
                std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace servers::testing
