// A host and a window for running the speech layer without a terminal or a display: the real
// clock, a message queue that the sound device's thread posts to, and a window that shows
// nothing. No keys ever arrive, so nothing interrupts the speech.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/exit_steps.h"
#include "platform/host.h"
#include "platform/window.h"

namespace korval {

class HeadlessHost : public platform::Host {
  public:
    HeadlessHost();

    void Post(const platform::Message& message) override;
    bool Peek(platform::Message& message) override;
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override;
    uint32_t TickCount() override;
    uint64_t PerformanceCounter() override;
    platform::LocalTime Now() override;
    void AddExitStep(std::function<void()> step) override;
    [[noreturn]] void ExitProcess(int code) override;

  private:
    std::mutex mutex_;  // guards queue_: the sound device posts from its own thread
    std::condition_variable posted_;
    std::deque<platform::Message> queue_;
    std::chrono::steady_clock::time_point start_;
    platform::ExitSteps exitSteps_;
};

class NullWindow : public platform::Window {
  public:
    platform::Size WorkArea() override { return {1024, 738}; }
    platform::SystemMetrics Metrics() override { return {}; }
    bool CreateFont(const platform::FontRequest&) override { return true; }
    void DeleteFont() override {}
    platform::FontMetrics MeasureFont() override { return {}; }
    bool Create(const std::string&, platform::Size, const platform::SizeLimits&) override {
        return true;
    }
    void Show(bool) override {}
    void Destroy() override {}
    void SetTitle(const std::string&) override {}
    void DrawText(int, int, const char*, size_t, platform::Rgb, platform::Rgb) override {}
    void ScrollUp(int, int, int) override {}
    void FillRect(const platform::Rect&, platform::Rgb) override {}
    void Invalidate(bool) override {}
    bool TakeUpdateRect(platform::Rect&) override { return false; }
    bool IsActive() override { return false; }
    platform::Rect WindowRect() override { return {}; }
    void ShowCaret(int, int, int, int) override {}
    void HideCaret() override {}
    void Beep() override {}
    void TakeSnapshot(platform::Size) override {}
    void DrawMagnified(const platform::Rect&, platform::Size) override {}
    void DropSnapshot() override {}
};

}  // namespace korval
