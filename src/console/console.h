// The console window: an 80 x 25 text screen with its write position, the program's standard
// streams, the 64-byte key queue and every wait of the program. It is the only consumer of
// window messages (WindowProc) and the only place that ends the process.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "console/appearance.h"
#include "platform/host.h"
#include "platform/sound.h"
#include "platform/window.h"

namespace console {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr int kKeyQueueSize = 64;
// The exit code of a run whose window could not be made.
constexpr int kExitNoWindow = 4;

class Console;
class BrailleKeyboard;
class Magnifier;

// The program's standard output stream: text collects in a 128-character buffer that is handed
// to PutText when full and at the end of every write operation; each hand-over of a non-empty
// buffer is followed by KeyWaiting, so that writing also pumps messages.
class OutputStream {
  public:
    explicit OutputStream(Console& console) : console_(console) {}
    void Write(std::string_view text);      // one write operation
    void WriteLine(std::string_view text);  // text, then 13 10, as one write operation
    void WriteLine() { WriteLine({}); }

  private:
    void Append(std::string_view text);
    void Flush();
    Console& console_;
    std::array<char, 128> buffer_{};
    size_t used_ = 0;
};

// Everything the console knows, readable by tests and backends.
struct ConsoleState {
    bool created = false;
    std::array<char, kColumns * kRows> screenChars{};
    std::array<uint8_t, kColumns * kRows> screenAttrs{};
    int writeColumn = 0;  // 0..80; 80: the line is full
    int writeRow = 0;     // 0..24
    int cellWidth = 0;
    int cellHeight = 0;
    int cellAscent = 0;
    int textOverhang = 0;
    bool focused = false;
    bool waiting = false;  // GetKey is waiting: the caret shows while focused
    bool breakEnabled = true;
    std::array<uint8_t, kKeyQueueSize> keyQueue{};
    int keyCount = 0;
    std::string title;
};

// How the console builds its appearance when the window is first created; the default gives
// DefaultAppearance().
using AppearanceSource = std::function<Appearance(platform::Size work_area)>;

class Console {
  public:
    Console(platform::Host& host, platform::Window& window, platform::TonePlayer& tones,
            AppearanceSource appearance = {});
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    void OpenConsole();
    void PutText(const char* text, uint16_t count);
    void PutChar(char c);
    void ClearScreen();
    [[noreturn]] void CloseConsoleAndExit();
    // The same end with another exit code (a run that could not start).
    [[noreturn]] void CloseConsoleAndExit(int exit_code);
    [[noreturn]] void TerminateProgram();

    bool KeyWaiting();
    uint8_t GetKey();
    int ReadLine(char* buffer, int size);
    void PumpMessages();
    void PumpConsoleMessages();
    void DelayMs(uint16_t milliseconds);
    // WaitMessage: blocks until a message is queued (callers loop on their own condition).
    void WaitMessage();
    void GetClockTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);

    // SetWindowTextA on ConsoleWindow.
    void SetTitle(std::string_view title);
    // PostMessageA to ConsoleWindow.
    void PostMessage(const platform::Message& message);
    // The wave-done hook: the handler gets the block number of every WaveDone message.
    void SetWaveDoneHook(std::function<void(uint32_t block)> handler);
    // Called once when the window cannot be made: the console has no screen to say so on, so
    // the handler does, and ends the program. Without a handler, or should it return, the
    // program ends with kExitNoWindow. Until then the console keeps pumping messages.
    void SetWindowFailedHandler(std::function<void()> handler);
    // The speech server's hook: it gets every ServerEvent message, as the notification calls of
    // an engine reach its objects only while the thread pumps. An empty handler drops them.
    void SetServerEventHook(std::function<void(const platform::Message&)> handler);
    // MessageBeep: the system's default sound.
    void MessageBeep();

    OutputStream& Out() { return out_; }
    // The standard input stream: one line read with ReadLine into its 128-byte buffer, without
    // the line end.
    std::string ReadInputLine();

    // The window procedure.
    void WindowProc(const platform::Message& message);

    // Queues a one-byte key when there is room (the Braille keyboard's results).
    void QueueKey(uint8_t byte);
    // 0 off, 1 Braille letters, 2 Braille letters with number and capital signs.
    int BrailleMode() const;

    const ConsoleState& State() const { return state_; }
    const Appearance& Settings() const { return appearance_; }
    const BrailleKeyboard& Braille() const { return *braille_; }
    const Magnifier& Magnify() const { return *magnifier_; }
    platform::Host& Host() { return host_; }

  private:
    void CreateConsoleWindow();
    [[noreturn]] void FailWindow();
    void StartNewLine(int& left, int& right);
    void DrawRow(int row, int from, int to);
    void Scroll();
    void UpdateWindow();
    void Paint();
    void PaintRect(const platform::Rect& rect);
    void ShowCaret();
    void RemoveCaret();
    void TranslateChar(uint8_t c, uint8_t mods);
    void TranslateKeyDown(uint32_t key, uint8_t mods);
    void KeyUp(const platform::Message& message);
    void Enqueue(uint8_t byte);
    void EnqueueKeyCode(uint8_t code);  // the two bytes 0, code, or nothing
    bool Room(int bytes) const { return state_.keyCount + bytes <= kKeyQueueSize; }
    platform::Rgb Colour(int nibble) const;
    void Dispatch(const platform::Message& message);
    void DefaultProcessing(const platform::Message& message);
    void RunExitStep();
    [[noreturn]] void EndProcess(int exit_code);

    platform::Host& host_;
    platform::Window& window_;
    platform::TonePlayer& tones_;
    AppearanceSource appearanceSource_;
    Appearance appearance_;
    ConsoleState state_;
    OutputStream out_;
    std::function<void(uint32_t)> waveDoneHook_;
    std::function<void()> windowFailed_;
    bool noWindow_ = false;  // the window could not be made: it is not tried again
    std::function<void(const platform::Message&)> serverEventHook_;
    bool hasFont_ = false;
    bool closing_ = false;
    // The window procedure is detached at the end: messages then get default processing only.
    bool detached_ = false;
    platform::SystemMetrics metrics_;
    platform::Size windowSize_;
    std::unique_ptr<BrailleKeyboard> braille_;
    std::unique_ptr<Magnifier> magnifier_;
    // Lets the exit step registered with the host outlive this console harmlessly.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace console
