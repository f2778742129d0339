// The deterministic backend for tests: a virtual clock that moves only when the program sleeps
// or waits, a window that keeps what the console shows, a wave-out device whose blocks play for
// exactly their duration on that clock, and a script of keys. A wait with nothing left due ends
// the run with the screen printed, so no test can hang and none depends on the machine's speed.
//
//   VirtualBackend vb;
//   vb.Script().WhenScreenShows("Deseja instruções?").Type("n")
//              .Key(vk::kRight)                 // once the program is idle
//              .AfterMs(300).Key(vk::kEscape);  // 300 ms after the previous step
//   RunResult r = vb.Run([&] { game.RunGame(); });
//   EXPECT_EQ(r.exitCode, 0);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace platform::virt {

// Thrown by ExitProcess to end a virtual run; caught by VirtualBackend::Run.
struct ProgramExit {
    int code;
};
// Thrown when the program waits with nothing left due, or runs past the time limit.
struct Stalled {
    std::string why;
};

class VirtualBackend;

// A step of the script: a condition, then the messages it posts (or a callback).
class ScriptBuilder {
public:
    explicit ScriptBuilder(VirtualBackend& backend) : backend_(backend) {}

    // Conditions for the next action (the default is WhenIdle).
    ScriptBuilder& WhenIdle();  // the program waits and nothing else is due
    ScriptBuilder& WhenScreenShows(std::string_view utf8_text);
    ScriptBuilder& AfterMs(uint32_t milliseconds);  // after the previous step fired
    ScriptBuilder& AtMs(uint32_t milliseconds);     // at a virtual time
    // After this much sound has been played since the previous step fired.
    ScriptBuilder& AfterSoundMs(uint32_t milliseconds);

    // Actions. Each completes the pending condition into one step.
    ScriptBuilder& Key(uint32_t virtual_key, uint8_t mods = 0);  // down, up
    ScriptBuilder& Down(uint32_t virtual_key, uint8_t mods = 0);
    ScriptBuilder& Up(uint32_t virtual_key, uint8_t mods = 0);
    // Each character (UTF-8 here, Windows-1252 to the program) as key down, Char, key up.
    ScriptBuilder& Type(std::string_view utf8_text);
    ScriptBuilder& Char(uint8_t byte);  // a Char message alone
    ScriptBuilder& Post(const Message& message);
    ScriptBuilder& Close();  // the close button
    ScriptBuilder& Quit();   // a quit message
    ScriptBuilder& Call(std::function<void()> action);

    // Several keys, each after the program is idle again.
    ScriptBuilder& Keys(std::initializer_list<uint32_t> virtual_keys);

private:
    VirtualBackend& backend_;
};

struct ScriptStep {
    enum class When { Idle, Screen, After, At, AfterSound } when = When::Idle;
    std::string screenText;  // Windows-1252
    uint64_t ms = 0;
    std::vector<Message> messages;
    std::function<void()> action;
};

class VirtualHost : public Host {
public:
    explicit VirtualHost(VirtualBackend& backend) : backend_(backend) {}
    void Post(const Message& message) override;
    bool Peek(Message& message) override;
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override;
    uint32_t TickCount() override { return static_cast<uint32_t>(nowMs_); }
    uint64_t PerformanceCounter() override { return nowMs_ * 1000000 + counterOffset_; }
    LocalTime Now() override;
    void AddExitStep(std::function<void()> step) override;
    [[noreturn]] void ExitProcess(int code) override;

    uint64_t NowMs() const { return nowMs_; }
    void SetLocalTimeAtStart(LocalTime t) { start_ = t; }
    // Added to the performance counter so that tests can vary the random seed.
    void SetCounterOffset(uint64_t offset) { counterOffset_ = offset; }
    const std::deque<Message>& Queue() const { return queue_; }

private:
    friend class VirtualBackend;
    VirtualBackend& backend_;
    std::deque<Message> queue_;
    uint64_t nowMs_ = 0;
    uint64_t counterOffset_ = 0;
    LocalTime start_{10, 0, 0, 0};
    std::vector<std::function<void()>> exitSteps_;
};

class VirtualWindow : public Window {
public:
    explicit VirtualWindow(VirtualBackend& backend) : backend_(backend) {}

    Size WorkArea() override { return workArea; }
    SystemMetrics Metrics() override { return metrics; }
    bool CreateFont(const FontRequest& request) override;
    void DeleteFont() override { hasFont = false; }
    FontMetrics MeasureFont() override { return font; }
    bool Create(const std::string& title, Size outer, const SizeLimits& limits) override;
    void Show(bool maximised) override;
    void Destroy() override;
    void SetTitle(const std::string& text) override { title = text; }
    void DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                  Rgb background) override;
    void ScrollUp(int from_y, int width, int height) override;
    void FillRect(const Rect& rect, Rgb colour) override;
    void Invalidate(bool erase) override;
    bool TakeUpdateRect(Rect& rect) override;
    bool IsActive() override { return active; }
    Rect WindowRect() override { return windowRect; }
    void ShowCaret(int x, int y, int width, int height) override;
    void HideCaret() override { caretShown = false; }
    void Beep() override { ++beeps; }
    void TakeSnapshot(Size size) override;
    void DrawMagnified(const Rect& source, Size destination) override;
    void DropSnapshot() override { snapshotTaken = false; }

    // What the window shows, cell by cell (drawn text mapped back to cells by the font's cell
    // size). Text is Windows-1252.
    struct Cell {
        char ch = ' ';
        Rgb fg{192, 192, 192};
        Rgb bg{0, 0, 0};
    };
    std::string RowText(int row) const;        // 80 characters, Windows-1252
    std::string RowUtf8(int row) const;        // trailing blanks removed
    std::string ScreenUtf8() const;            // 25 rows joined with '\n'
    bool Shows(std::string_view utf8_text) const;  // anywhere on the screen, within a row
    const Cell& At(int column, int row) const { return cells_[row * 80 + column]; }

    // Settings a test may change before the console opens.
    Size workArea{1024, 738};
    SystemMetrics metrics{4, 4, 20, 1024, 768};
    FontMetrics font{8, 16, 0, 12, 0};
    bool fontFails = false;
    bool active = true;

    // What happened.
    bool created = false;
    bool shown = false;
    bool maximised = false;
    bool destroyed = false;
    bool hasFont = false;
    FontRequest fontRequest;
    Size outerSize;
    SizeLimits limits;
    Rect windowRect;
    std::string title;
    bool caretShown = false;
    Rect caret;
    int beeps = 0;
    int scrollCopies = 0;
    int invalidations = 0;
    bool snapshotTaken = false;
    Size snapshotSize;
    std::vector<Rect> magnifiedSources;

private:
    VirtualBackend& backend_;
    std::vector<Cell> cells_ = std::vector<Cell>(80 * 25);
    bool updatePending_ = false;
    bool paintPosted_ = false;
};

// One block handed to the virtual wave-out device.
struct PlayedBlock {
    WaveFormat format;
    uint64_t startMs = 0;  // virtual time its first sample plays
    uint64_t endMs = 0;    // virtual time it would end, or was cut off by Reset
    std::vector<uint8_t> data;
    bool cut = false;
};

class VirtualWaveOut : public WaveOut {
public:
    explicit VirtualWaveOut(VirtualBackend& backend) : backend_(backend) {}
    int Open(const WaveFormat& format) override;
    int Write(uint32_t block, const uint8_t* data, uint32_t length) override;
    int Unprepare(uint32_t block) override;
    void Reset() override;
    void Close() override;

    // Failure injection: the next `times` opens answer `code`; every unprepare answers `code`.
    void FailOpen(int code, int times) { openFailCode_ = code; openFailures_ = times; }
    void FailUnprepare(int code) { unprepareCode_ = code; }

    bool IsOpen() const { return open_; }
    const WaveFormat& Format() const { return format_; }
    int Opens() const { return opens_; }
    int OpenAttempts() const { return openAttempts_; }
    const std::vector<PlayedBlock>& Blocks() const { return blocks_; }
    // Milliseconds of sound played so far (cut blocks count up to their cut).
    uint64_t PlayedMs() const;
    void ClearRecord() { blocks_.clear(); }

private:
    friend class VirtualBackend;
    void Finish(size_t index);
    VirtualBackend& backend_;
    bool open_ = false;
    WaveFormat format_;
    int opens_ = 0;
    int openAttempts_ = 0;
    int openFailCode_ = 0;
    int openFailures_ = 0;
    int unprepareCode_ = 0;
    uint64_t busyUntilMs_ = 0;
    struct Pending {
        size_t index;      // into blocks_
        uint32_t block;    // the block number to give back
    };
    std::deque<Pending> pending_;
    std::vector<PlayedBlock> blocks_;
};

struct PlayedTone {
    std::vector<uint8_t> image;
    uint64_t startMs = 0;
    uint64_t stopMs = 0;
    bool stopped = false;
};

class VirtualTonePlayer : public TonePlayer {
public:
    explicit VirtualTonePlayer(VirtualBackend& backend) : backend_(backend) {}
    void PlayLoop(const uint8_t* image, size_t size) override;
    void Stop() override;
    const std::vector<PlayedTone>& Tones() const { return tones_; }

private:
    VirtualBackend& backend_;
    std::vector<PlayedTone> tones_;
};

struct RunResult {
    int exitCode = -1;     // -1: the program returned without ending the process
    bool stalled = false;  // ended by a wait with nothing due (or the time limit)
    std::string why;       // for a stall: the reason and the screen
};

class VirtualBackend {
public:
    VirtualBackend();
    ~VirtualBackend();

    VirtualHost& Host() { return host_; }
    VirtualWindow& Window() { return window_; }
    VirtualWaveOut& WaveOut() { return waveOut_; }
    VirtualTonePlayer& Tones() { return tones_; }
    ScriptBuilder& Script() { return builder_; }

    // Runs `program` until it ends the process, returns, or stalls. A stall also adds a test
    // failure message when `fail_on_stall` is set.
    RunResult Run(const std::function<void()>& program, bool fail_on_stall = true);

    // Virtual time after which a run counts as stalled (default: 4 hours).
    void SetTimeLimitMs(uint64_t limit) { timeLimitMs_ = limit; }
    uint64_t NowMs() const { return host_.NowMs(); }

    // Internal: used by the host, window and devices.
    void AddStep(ScriptStep step);
    void ScheduleAt(uint64_t ms, std::function<void()> event);
    bool HasPendingSteps() const { return !steps_.empty(); }

private:
    friend class VirtualHost;
    friend class ScriptBuilder;
    // Fires script steps whose condition holds now; true when one fired.
    bool FireReadySteps(bool idle);
    // Advances the clock to `ms`, running scheduled events in time order on the way.
    void AdvanceTo(uint64_t ms);
    // Moves to the next thing due; false when nothing is.
    bool AdvanceToNextEvent();
    [[noreturn]] void Stall(const std::string& why);

    VirtualHost host_;
    VirtualWindow window_;
    VirtualWaveOut waveOut_;
    VirtualTonePlayer tones_;
    ScriptBuilder builder_;
    std::deque<ScriptStep> steps_;
    ScriptStep pending_;  // condition being built
    uint64_t lastStepMs_ = 0;
    uint64_t lastStepSoundMs_ = 0;
    uint64_t timeLimitMs_ = 4ull * 3600 * 1000;
    struct Event {
        uint64_t ms;
        uint64_t seq;
        std::function<void()> run;
    };
    std::vector<Event> events_;
    uint64_t eventSeq_ = 0;
};

}  // namespace platform::virt
