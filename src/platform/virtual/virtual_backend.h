// The deterministic backend for tests: a virtual clock that moves only when the program sleeps
// or waits, a window that keeps what the console shows, a wave-out device whose blocks play for
// exactly their duration on that clock, a tone player that records its tones, and a script of
// keys. A wait with nothing left due ends the run with the screen printed, so no test can hang
// and none depends on the machine's speed.
//
//   VirtualBackend vb;
//   console::Console con(vb.Host(), vb.Window(), vb.Tones());
//   vb.Script().WhenScreenShows("Deseja instruções?").Type("n")  // once the text is shown
//              .Key(vk::kRight)                                 // once the program is idle
//              .AfterMs(300).Key(vk::kEscape)                   // 300 ms after the last step
//              .AfterSoundMs(500).Key(vk::kDown)                // after 500 ms more of sound
//              .WhenIdle().Close();                             // the close button
//   RunResult r = vb.Run([&] { game.RunGame(); });
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_TRUE(vb.Window().Shows("Parabéns"));
//
// The script. Steps run in the order written; each waits for its condition, which is counted
// from the moment the step before it fired:
//   WhenIdle()          the program waits for a message (WaitMessage) and nothing else is due:
//                       no sound playing, no scheduled event. The default condition.
//   WhenScreenShows(t)  the window shows t within one row (checked whenever the program peeks,
//                       waits or sleeps).
//   AfterMs(n)          n virtual milliseconds after the previous step fired (or the start).
//   AtMs(n)             at virtual time n.
//   AfterSoundMs(n)     once n more milliseconds of wave-out sound have played.
// Actions (each closes one step): Key (down and up), Down, Up, Type, Char, Post, Close, Quit,
// Call. Keys give the messages of the platform's keyboard rules (key_press.h) over a layout
// that types letters, digits and the space bar: Enter 13, Backspace 8, Esc 27, Tab 9,
// Ctrl+letter its control byte; Alt without Ctrl, and F10 without Ctrl, make system keys.
//
// The clock. Sleep(n) moves it by n ms; WaitMessage moves it to the next thing due (the end of
// a sound block, a scheduled event, a timed script step). Things due at the same instant happen
// in this order: sound blocks coming back, scheduled events, script steps. The clock counts
// microseconds, so that blocks of any length play exactly their duration.
//
// The window keeps what was drawn as 80 x 25 cells (RowUtf8, Shows, At) and records the rest
// (title, caret, beeps, scroll copies, snapshots). Show invalidates the whole window and posts
// SetFocus; Invalidate posts one Paint message until the region is taken; an erase clears the
// cells to black when the region is taken. The wave-out device records every block (Blocks: format,
// start and end, bytes, cut) and gives blocks back as WaveDone messages when they end; Reset gives
// back all queued blocks at once. FailOpen and FailUnprepare inject device errors; fontFails makes
// the font fail. The tone player records each tone's image and its start and stop.
//
// The end of a run. ExitProcess runs the exit steps (last registered first) and throws
// ProgramExit; Run catches it and returns its code. A WaitMessage with nothing left due, a run
// past the time limit, or a busy loop that peeks a million times without the clock moving throws
// Stalled; Run catches it, returns stalled = true with the reason and the screen, and adds a test
// failure unless asked not to.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/message.h"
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

// Builds the script: a condition, then the action that closes the step.
class ScriptBuilder {
  public:
    explicit ScriptBuilder(VirtualBackend& backend) : backend_(backend) {}

    // Conditions for the next action (the default is WhenIdle).
    ScriptBuilder& WhenIdle();
    // Idle, or `milliseconds` after the step before, whichever comes first: a player who waits
    // for the program but not for ever.
    ScriptBuilder& WhenIdleOrAfterMs(uint32_t milliseconds);
    ScriptBuilder& WhenScreenShows(std::string_view utf8_text);
    ScriptBuilder& AfterMs(uint32_t milliseconds);
    ScriptBuilder& AtMs(uint32_t milliseconds);
    ScriptBuilder& AfterSoundMs(uint32_t milliseconds);

    // Actions. Each completes the pending condition into one step.
    ScriptBuilder& Key(uint32_t virtual_key, uint8_t mods = 0);   // down (with its Char), up
    ScriptBuilder& Down(uint32_t virtual_key, uint8_t mods = 0);  // down (with its Char)
    ScriptBuilder& Up(uint32_t virtual_key, uint8_t mods = 0);
    // Each character (UTF-8 here, Windows-1252 to the program) as key down, Char, key up; a
    // character without a key of its own (accented letters, punctuation) as its Char alone.
    // "\n" is Enter.
    ScriptBuilder& Type(std::string_view utf8_text);
    ScriptBuilder& Char(uint8_t byte, uint8_t mods = 0);  // a Char message alone
    ScriptBuilder& Post(const Message& message);
    ScriptBuilder& Close();  // the close button
    ScriptBuilder& Quit();   // a quit message
    ScriptBuilder& Call(std::function<void()> action);

    // Several keys: the first under the pending condition, each further one once the program
    // is idle again.
    ScriptBuilder& Keys(std::initializer_list<uint32_t> virtual_keys);
    // Arrow keys from the board place (row, col) to (to_row, to_col), rows first; `row` and
    // `col` follow the keys.
    ScriptBuilder& Arrows(int& row, int& col, int to_row, int to_col);

  private:
    ScriptBuilder& AddMessages(std::vector<Message> messages);
    VirtualBackend& backend_;
};

struct ScriptStep {
    enum class When { Idle, IdleOrAfter, Screen, After, At, AfterSound } when = When::Idle;
    std::string screenText;  // Windows-1252
    uint64_t ms = 0;
    std::vector<Message> messages;
    std::function<void()> action;
};

// The messages a keyboard gives for one key press (down with its Char) or release.
std::vector<Message> KeyPressMessages(uint32_t virtual_key, uint8_t mods);
std::vector<Message> KeyReleaseMessages(uint32_t virtual_key, uint8_t mods);
// A whole key stroke: the press, then the release.
std::vector<Message> KeyStrokeMessages(uint32_t virtual_key, uint8_t mods);

class VirtualHost : public Host {
  public:
    explicit VirtualHost(VirtualBackend& backend) : backend_(backend) {}
    void Post(const Message& message) override { queue_.push_back(message); }
    bool Peek(Message& message) override;
    void WaitMessage() override;
    void Sleep(uint32_t milliseconds) override;
    uint32_t TickCount() override { return static_cast<uint32_t>(nowUs_ / 1000); }
    uint64_t PerformanceCounter() override { return nowUs_ * 1000 + counterOffset_; }
    LocalTime Now() override;
    void AddExitStep(std::function<void()> step) override;
    [[noreturn]] void ExitProcess(int code) override;

    uint64_t NowMs() const { return nowUs_ / 1000; }
    uint64_t NowUs() const { return nowUs_; }
    void SetLocalTimeAtStart(LocalTime t) { start_ = t; }
    // Added to the performance counter so that tests can vary the random seed.
    void SetCounterOffset(uint64_t offset) { counterOffset_ = offset; }
    const std::deque<Message>& Queue() const { return queue_; }
    int Sleeps() const { return sleeps_; }
    int Waits() const { return waits_; }

  private:
    friend class VirtualBackend;
    VirtualBackend& backend_;
    std::deque<Message> queue_;
    uint64_t nowUs_ = 0;
    uint64_t counterOffset_ = 0;
    LocalTime start_{10, 0, 0, 0};
    std::vector<std::function<void()>> exitSteps_;
    bool exiting_ = false;
    int sleeps_ = 0;
    int waits_ = 0;
    uint64_t peeksAtThisTime_ = 0;
    uint64_t peekTimeUs_ = 0;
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
    // A destroyed window takes its caret with it.
    void Destroy() override {
        destroyed = true;
        caretShown = false;
    }
    void SetTitle(const std::string& text) override { title = text; }
    void DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                  Rgb background) override;
    void ScrollUp(int from_y, int width, int height) override;
    void FillRect(const Rect& rect, Rgb colour) override;
    void Invalidate(bool erase) override;
    // Marks part of the client area for repainting, as an uncovered corner of the window would.
    void InvalidateRect(const Rect& rect);
    bool TakeUpdateRect(Rect& rect) override;
    bool IsActive() override { return active; }
    Rect WindowRect() override { return windowRect; }
    void ShowCaret(int x, int y, int width, int height) override;
    void HideCaret() override { caretShown = false; }
    void Beep() override { ++beeps; }
    void TakeSnapshot(Size size) override;
    void DrawMagnified(const Rect& source, Size destination) override;
    void DropSnapshot() override { snapshotTaken = false; }

    // What the window shows, cell by cell: drawn text is mapped back to cells by the font's
    // cell size (aveCharWidth x height + externalLeading) and overhang. Text is Windows-1252.
    struct Cell {
        char ch = ' ';
        Rgb fg{192, 192, 192};
        Rgb bg{0, 0, 0};
    };
    std::string RowText(int row) const;            // 80 characters, Windows-1252
    std::string RowUtf8(int row) const;            // trailing blanks removed
    std::string ScreenUtf8() const;                // 25 rows joined with '\n'
    bool Shows(std::string_view utf8_text) const;  // anywhere on the screen, within a row
    bool ShowsCp1252(std::string_view text) const;
    // The cell; a blank cell for a place outside the screen.
    const Cell& At(int column, int row) const;
    // The cell under the caret's top-left corner, (-1, -1) when the caret is hidden.
    int CaretColumn() const;
    int CaretRow() const;

    // Settings a test may change before the console opens.
    Size workArea{1024, 738};
    SystemMetrics metrics{4, 4, 20, 1024, 768};
    FontMetrics font{8, 16, 0, 12, 0};
    bool fontFails = false;
    bool createFails = false;  // the window cannot be made
    bool active = true;
    bool focusOnShow = true;  // Show posts SetFocus, as an activated window gets the focus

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
    std::string title;  // Windows-1252
    bool caretShown = false;
    Rect caret;
    int beeps = 0;
    int scrollCopies = 0;
    int invalidations = 0;
    int erasures = 0;               // invalidations that asked for the background to be erased
    int textRuns = 0;               // DrawText calls
    std::vector<Rect> updateRects;  // every rectangle handed out by TakeUpdateRect
    bool snapshotTaken = false;
    Size snapshotSize;
    std::vector<Rect> magnifiedSources;
    Size magnifiedDestination;

  private:
    int CellWidth() const;
    int CellHeight() const;
    VirtualBackend& backend_;
    std::vector<Cell> cells_ = std::vector<Cell>(80 * 25);
    bool updatePending_ = false;
    bool erasePending_ = false;
    Rect updateRect_;
};

// One block handed to the virtual wave-out device.
struct PlayedBlock {
    uint32_t block = 0;  // the block number it comes back with
    WaveFormat format;
    uint64_t startUs = 0;  // virtual time its first sample plays
    uint64_t endUs = 0;    // virtual time it ends, or was cut off by Reset or Close
    uint64_t startMs = 0;  // the same in milliseconds (rounded down)
    uint64_t endMs = 0;
    std::vector<uint8_t> data;
    bool cut = false;  // did not play to its end (a block that never started has start = end)
};

// Microseconds that `length` bytes of `format` last, rounded up.
uint64_t BlockDurationUs(const WaveFormat& format, uint32_t length);

class VirtualWaveOut : public WaveOut {
  public:
    explicit VirtualWaveOut(VirtualBackend& backend) : backend_(backend) {}
    // kMmAllocated while already open, or the injected failure.
    int Open(const WaveFormat& format) override;
    // kMmInvalidHandle when closed. The data is copied at once.
    int Write(uint32_t block, const uint8_t* data, uint32_t length) override;
    // kWaveStillPlaying for a block that has not come back, else the injected code.
    int Unprepare(uint32_t block) override;
    // Every queued block comes back at once (in order), the playing one cut where it was.
    void Reset() override;
    // Stops the device; blocks still queued are cut and never come back.
    void Close() override;

    // Failure injection: the next `times` opens answer `code`; every unprepare answers `code`.
    void FailOpen(int code, int times) {
        openFailCode_ = code;
        openFailures_ = times;
    }
    void FailUnprepare(int code) { unprepareCode_ = code; }

    bool IsOpen() const { return open_; }
    bool IsPlaying() const { return !pending_.empty(); }
    const WaveFormat& Format() const { return format_; }
    int Opens() const { return opens_; }
    int OpenAttempts() const { return openAttempts_; }
    int Closes() const { return closes_; }
    int Resets() const { return resets_; }
    const std::vector<PlayedBlock>& Blocks() const { return blocks_; }
    // All bytes of the blocks, in order (what was handed to the device).
    std::vector<uint8_t> AllBytes() const;
    // Sound played so far (cut blocks count up to their cut).
    uint64_t PlayedUs() const;
    uint64_t PlayedMs() const { return PlayedUs() / 1000; }
    void ClearRecord();

  private:
    friend class VirtualBackend;
    std::optional<uint64_t> NextDueUs() const;
    // Gives back every block whose end has come.
    bool FinishDue(uint64_t now_us);
    // Ends every queued block at `now_us`, marked cut; `give_back` posts their done messages.
    void CutPending(uint64_t now_us, bool give_back);
    VirtualBackend& backend_;
    bool open_ = false;
    WaveFormat format_;
    int opens_ = 0;
    int openAttempts_ = 0;
    int closes_ = 0;
    int resets_ = 0;
    int openFailCode_ = 0;
    int openFailures_ = 0;
    int unprepareCode_ = 0;
    uint64_t busyUntilUs_ = 0;
    struct Pending {
        size_t index;    // into blocks_
        uint32_t block;  // the block number to give back
    };
    std::deque<Pending> pending_;
    std::vector<PlayedBlock> blocks_;
    uint64_t clearedUs_ = 0;  // sound played by blocks dropped with ClearRecord
};

struct PlayedTone {
    std::vector<uint8_t> image;
    uint64_t startMs = 0;
    uint64_t stopMs = 0;
    bool stopped = false;
    uint64_t DurationMs() const { return stopMs - startMs; }
};

class VirtualTonePlayer : public TonePlayer {
  public:
    explicit VirtualTonePlayer(VirtualBackend& backend) : backend_(backend) {}
    // A new tone ends the one playing.
    void PlayLoop(const uint8_t* image, size_t size) override;
    void Stop() override;
    bool Playing() const { return !tones_.empty() && !tones_.back().stopped; }
    const std::vector<PlayedTone>& Tones() const { return tones_; }

  private:
    VirtualBackend& backend_;
    std::vector<PlayedTone> tones_;
};

// One utterance of the engine stream: its samples, and when they play on the virtual clock.
struct EngineUtterance {
    uint32_t rate = 0;
    std::vector<int16_t> samples;
    bool ended = false;    // its engine has handed over its last sample
    bool cut = false;      // cleared before it had played to its end
    uint64_t beginUs = 0;  // when it was opened
    uint64_t endUs = 0;    // when it stopped sounding (valid once it has ended or was cut)
};

// The engine stream. Synthesis takes no virtual time: an utterance plays from its opening (or
// the end of the one before) for exactly its samples' duration, and a wait for the stream first
// waits in real time, with a generous deadline, for the engine's thread to end its utterances.
class VirtualEngineStream : public EngineStream {
  public:
    explicit VirtualEngineStream(VirtualBackend& backend) : backend_(backend) {}
    uint32_t Begin(uint32_t rate) override;
    void Write(uint32_t utterance, const int16_t* samples, size_t count) override;
    void End(uint32_t utterance) override;
    void Clear() override;
    bool WaitIdle(uint32_t milliseconds) override;

    // A copy of every utterance so far, in order.
    std::vector<EngineUtterance> Utterances();
    int Clears() const { return clears_; }

  private:
    // Fixes the end time of every ended utterance; the time the last one ends.
    uint64_t Schedule();
    VirtualBackend& backend_;
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<EngineUtterance> utterances_;
    size_t firstLive_ = 0;  // utterances before it were cleared
    int clears_ = 0;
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
    VirtualBackend(const VirtualBackend&) = delete;
    VirtualBackend& operator=(const VirtualBackend&) = delete;

    VirtualHost& Host() { return host_; }
    VirtualWindow& Window() { return window_; }
    VirtualWaveOut& WaveOut() { return waveOut_; }
    VirtualTonePlayer& Tones() { return tones_; }
    VirtualEngineStream& EngineStream() { return engineStream_; }
    ScriptBuilder& Script() { return builder_; }

    // Runs `program` until it ends the process, returns, or stalls. A stall also adds a test
    // failure with its message when `fail_on_stall` is set.
    RunResult Run(const std::function<void()>& program, bool fail_on_stall = true);

    // Virtual time after which a run counts as stalled (default: 4 hours).
    void SetTimeLimitMs(uint64_t limit) { timeLimitUs_ = limit * 1000; }
    uint64_t NowMs() const { return host_.NowMs(); }
    uint64_t NowUs() const { return host_.NowUs(); }

    // Runs `event` on the program's thread when the clock reaches `ms` (during a sleep or a
    // wait), as a device thread posting a message would.
    void ScheduleAt(uint64_t ms, std::function<void()> event);

    void AddStep(ScriptStep step);
    bool HasPendingSteps() const { return !steps_.empty(); }
    size_t StepsLeft() const { return steps_.size(); }
    // The screen and the next step, as a stall shows them.
    std::string Describe() const;

  private:
    friend class VirtualHost;
    friend class ScriptBuilder;
    friend class VirtualWaveOut;
    bool StepReady(const ScriptStep& step, bool idle) const;
    // Fires script steps whose condition holds now; true when one fired.
    bool FireReadySteps(bool idle);
    void FireStep(ScriptStep step);
    std::optional<uint64_t> StepDueUs(const ScriptStep& step) const;
    // The first time anything is due; `with_script` false leaves the script's steps out, so
    // that what is left is the program's own (its timers and sound).
    std::optional<uint64_t> NextDueUs(bool with_script = true) const;
    // Runs what is due at the current time: blocks, then events. True when something ran.
    bool RunDue();
    // Advances the clock to `target_us`, running what falls due on the way in time order.
    void AdvanceTo(uint64_t target_us);
    void WaitForMessage();
    void CheckTimeLimit();
    [[noreturn]] void Stall(const std::string& why);
    std::string DescribeStep(const ScriptStep& step) const;

    VirtualHost host_;
    VirtualWindow window_;
    VirtualWaveOut waveOut_;
    VirtualTonePlayer tones_;
    VirtualEngineStream engineStream_;
    ScriptBuilder builder_;
    std::deque<ScriptStep> steps_;
    ScriptStep pending_;  // condition being built
    uint64_t stepsFired_ = 0;
    uint64_t lastStepUs_ = 0;
    uint64_t lastStepSoundUs_ = 0;
    uint64_t timeLimitUs_ = 4ull * 3600 * 1000 * 1000;
    struct Event {
        uint64_t us;
        uint64_t seq;
        std::function<void()> run;
    };
    std::vector<Event> events_;
    uint64_t eventSeq_ = 0;
};

}  // namespace platform::virt
