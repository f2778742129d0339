// The headless host: a locked queue with a condition for the waits, and the real clock.
#include "headless_host.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace korval {

HeadlessHost::HeadlessHost() : start_(std::chrono::steady_clock::now()) {}

void HeadlessHost::Post(const platform::Message& message) {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
    }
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
    posted_.wait(lock, [this] { return !queue_.empty(); });
}

void HeadlessHost::Sleep(uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

uint32_t HeadlessHost::TickCount() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

uint64_t HeadlessHost::PerformanceCounter() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

platform::LocalTime HeadlessHost::Now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    return {local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(ms)};
}

void HeadlessHost::AddExitStep(std::function<void()> step) {
    exitSteps_.push_back(std::move(step));
}

void HeadlessHost::ExitProcess(int code) {
    for (auto step = exitSteps_.rbegin(); step != exitSteps_.rend(); ++step)
        (*step)();
    std::fflush(nullptr);
    std::exit(code);
}

}  // namespace korval
