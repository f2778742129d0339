/*
 * Queues messages under a lock so engine threads can Post while the test thread Peeks or waits,
 * and WaitMessage blocks until something is queued or the deadline passes. The clock calls read
 * the real steady and local clocks, with TickCount counted from construction.
 */
#include "servers/testing/real_time_host.h"

#include <cstdlib>
#include <thread>

#include "platform/real_clock.h"

namespace servers::testing {

RealTimeHost::RealTimeHost(std::chrono::milliseconds deadline)
    : deadline_(deadline), start_(std::chrono::steady_clock::now()) {}

void RealTimeHost::Post(const platform::Message& message) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    // The waiter is notified after the lock is dropped, so the woken thread need not block on it.
    posted_.notify_one();
}

bool RealTimeHost::Peek(platform::Message& message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void RealTimeHost::WaitMessage() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate covers a message posted before the wait began and spurious wakeups. The
    // message stays queued for Peek to take.
    if (!posted_.wait_for(lock, deadline_, [this] { return !queue_.empty(); }))
        throw TimedOut{"no message within the deadline"};
}

void RealTimeHost::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t RealTimeHost::TickCount() {
    return platform::MillisecondsSince(start_);
}

uint64_t RealTimeHost::PerformanceCounter() {
    return platform::SteadyNanoseconds();
}

platform::LocalTime RealTimeHost::Now() {
    return platform::LocalClockTime();
}

void RealTimeHost::ExitProcess(int code) {
    exitSteps_.Run();
    std::exit(code);
}

}  // namespace servers::testing
