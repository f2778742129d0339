// The headless host: a locked queue with a condition for the waits, and the real clock.
#include "headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/real_clock.h"

namespace korval {

// TickCount measures from this moment, so each host's ticks start near zero.
HeadlessHost::HeadlessHost() : start_(std::chrono::steady_clock::now()) {}

void HeadlessHost::Post(const platform::Message& message) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
    // The notify comes after the lock is released, so the woken waiter can take the mutex at once;
    // only one waiter is woken.
    posted_.notify_one();
}

bool HeadlessHost::Peek(platform::Message& message) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (queue_.empty()) return false;
    message = queue_.front();
    queue_.pop_front();
    return true;
}

void HeadlessHost::WaitMessage() {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate returns at once when a message is already queued and rides out spurious
    // wakeups. The message stays queued for Peek.
    posted_.wait(lock, [this] { return !queue_.empty(); });
}

void HeadlessHost::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t HeadlessHost::TickCount() {
    return platform::MillisecondsSince(start_);
}

uint64_t HeadlessHost::PerformanceCounter() {
    return platform::SteadyNanoseconds();
}

platform::LocalTime HeadlessHost::Now() {
    return platform::LocalClockTime();
}

void HeadlessHost::AddExitStep(std::function<void()> step) {
    exitSteps_.Add(std::move(step));
}

void HeadlessHost::ExitProcess(int code) {
    // Exit steps run before the streams are flushed and the process ends. std::exit does not
    // unwind the stack, so destructors of local objects do not run.
    exitSteps_.Run();
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace korval
