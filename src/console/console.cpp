// The console window: the 80 x 25 screen buffer and its write rules, painting, the caret, the
// key queue fed by the window procedure, the reads and waits built on it, and the end of the
// program. A backend only shows what the console draws and turns its events into messages.
#include "console/console.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "console/braille.h"
#include "console/key_codes.h"
#include "console/magnifier.h"
#include "platform/program_file.h"

namespace console {

using platform::Message;
using platform::MessageKind;
namespace vk = platform::vk;

namespace {

// The console palette, indexed by the colourMap entry of an attribute nibble.
constexpr platform::Rgb kPalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

// Font metrics come from a backend and may come from a configured font size; cells are kept
// within sizes whose window arithmetic cannot overflow.
constexpr int kMaxCellSize = 4096;
constexpr int kTitleLength = 79;
constexpr int kCaretHeight = 2;
constexpr int kScrollCopyMargin = 32;
constexpr uint8_t kBell = 7;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kLineFeed = 10;
constexpr uint8_t kCarriageReturn = 13;
constexpr int kInputBufferSize = 128;

// The program file's full path, in Windows-1252, cut to the title's length.
std::string ProgramPath() {
    std::string title = platform::ProgramFileText();
    if (title.size() > kTitleLength) title.resize(kTitleLength);
    return title;
}

// Without a configured source the settings table's values stand.
Appearance DefaultSource(platform::Size) {
    return DefaultAppearance();
}

int CeilDiv(int64_t x, int y) {
    return static_cast<int>((x + y - 1) / y);
}

}  // namespace

// ---- Standard output stream ----

void OutputStream::Write(std::string_view text) {
    Append(text);
    Flush();
}

void OutputStream::WriteLine(std::string_view text) {
    Append(text);
    Append("\r\n");
    Flush();
}

void OutputStream::Append(std::string_view text) {
    for (char c : text) {
        if (used_ == buffer_.size()) Flush();
        buffer_[used_++] = c;
    }
}

void OutputStream::Flush() {
    if (used_ == 0) return;
    // The buffer is free again before the console pumps, so that text written by a message
    // handler meanwhile starts a buffer of its own.
    auto count = static_cast<uint16_t>(used_);
    used_ = 0;
    console_.PutText(buffer_.data(), count);
    console_.KeyWaiting();
}

// ---- Start and window creation ----

Console::Console(platform::Host& host, platform::Window& window, platform::TonePlayer& tones,
                 AppearanceSource appearance)
    : host_(host),
      window_(window),
      tones_(tones),
      appearanceSource_(appearance ? std::move(appearance) : AppearanceSource(DefaultSource)),
      out_(*this),
      braille_(std::make_unique<BrailleKeyboard>(
          tones_, [this](uint8_t byte) { QueueKey(byte); },
          [this](uint16_t milliseconds) { DelayMs(milliseconds); })),
      magnifier_(std::make_unique<Magnifier>(window_)) {
    state_.title = ProgramPath();
    state_.screenChars.fill(' ');
    state_.screenAttrs.fill(appearance_.textAttribute);
    std::weak_ptr<bool> alive = alive_;
    host_.AddExitStep([this, alive] {
        if (!alive.expired()) RunExitStep();
    });
}

Console::~Console() = default;

void Console::OpenConsole() {
    if (state_.created || noWindow_) return;
    CreateConsoleWindow();
}

void Console::CreateConsoleWindow() {
    appearance_ = appearanceSource_(window_.WorkArea());
    hasFont_ = window_.CreateFont(appearance_.font);
    platform::FontMetrics font = window_.MeasureFont();
    metrics_ = window_.Metrics();

    state_.cellWidth = std::clamp(font.aveCharWidth, 1, kMaxCellSize);
    state_.cellHeight = std::clamp(font.height + font.externalLeading, 1, kMaxCellSize);
    state_.cellAscent = std::clamp(font.ascent, 0, kMaxCellSize);
    state_.textOverhang = std::clamp(font.overhang, 0, kMaxCellSize);
    int cw = state_.cellWidth;
    int ch = state_.cellHeight;
    windowSize_ = {2 * metrics_.cxFrame + kColumns * cw,
                   2 * metrics_.cyFrame + kRows * ch + metrics_.cyCaption};

    // A maximised console is exactly as large as its text, never larger than the screen.
    platform::SizeLimits limits;
    limits.maximised = {
        std::min(kColumns * cw, metrics_.cxScreen) + 2 * metrics_.cxFrame,
        std::min(metrics_.cyCaption + kRows * ch, metrics_.cyScreen) + 2 * metrics_.cyFrame};
    limits.maxTrack = limits.maximised;
    limits.minTrack = {2 * metrics_.cxFrame + 16 * cw,
                       2 * metrics_.cyFrame + 4 * ch + metrics_.cyCaption};

    // The buffers exist before the window does: messages arrive while it is being created.
    state_.created = true;
    state_.screenChars.fill(' ');
    state_.screenAttrs.fill(appearance_.textAttribute);
    state_.writeColumn = 0;
    state_.writeRow = 0;

    if (!window_.Create(state_.title, windowSize_, limits)) FailWindow();
    window_.Show(appearance_.startMaximised);
    UpdateWindow();
    magnifier_->SetFactor(appearance_.magnifyFactor);
    // A configured Braille mode sounds its tones as the window appears.
    braille_->SetBrailleMode(appearance_.brailleMode);
}

// ---- Writing ----

void Console::PutText(const char* text, uint16_t count) {
    OpenConsole();
    if (text == nullptr) count = 0;
    int left = state_.writeColumn;
    int right = state_.writeColumn;
    for (uint16_t i = 0; i < count; ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        int& column = state_.writeColumn;
        if (byte == kBell) {
            window_.Beep();
        } else if (byte == kBackspace) {
            // The write position never moves back to the previous row.
            if (column > 0) {
                --column;
                int cell = state_.writeRow * kColumns + column;
                state_.screenChars[cell] = ' ';
                state_.screenAttrs[cell] = appearance_.textAttribute;
                left = std::min(left, column);
            }
        } else if (byte == kLineFeed) {
            StartNewLine(left, right);
            column = 0;
        } else if (byte == kCarriageReturn) {
            column = 0;
            left = 0;
        } else if (byte >= 32) {
            // A full line waits at column 80, so that 80 characters and a line end make one
            // line break, not two.
            if (column == kColumns) {
                column = 0;
                StartNewLine(left, right);
            }
            int cell = state_.writeRow * kColumns + column;
            state_.screenChars[cell] = static_cast<char>(byte);
            state_.screenAttrs[cell] = appearance_.textAttribute;
            ++column;
            right = std::max(right, column);
        }
        // Any other control byte, a tab among them, neither shows nor moves.
    }
    DrawRow(state_.writeRow, left, right);
}

void Console::PutChar(char c) {
    PutText(&c, 1);
}

void Console::StartNewLine(int& left, int& right) {
    DrawRow(state_.writeRow, left, right);
    left = 0;
    right = 0;
    ++state_.writeRow;
    if (state_.writeRow == kRows) Scroll();
}

void Console::Scroll() {
    state_.writeRow = kRows - 1;
    auto& chars = state_.screenChars;
    auto& attrs = state_.screenAttrs;
    std::copy(chars.begin() + kColumns, chars.end(), chars.begin());
    std::copy(attrs.begin() + kColumns, attrs.end(), attrs.begin());
    std::fill(chars.end() - kColumns, chars.end(), ' ');
    std::fill(attrs.end() - kColumns, attrs.end(), appearance_.textAttribute);

    int cw = state_.cellWidth;
    int ch = state_.cellHeight;
    // Moving the picture is only safe when the whole window is on the screen and in front.
    bool copy = appearance_.scrollByCopy && window_.IsActive() &&
                window_.WindowRect().bottom < metrics_.cyScreen - kScrollCopyMargin;
    if (copy) {
        window_.ScrollUp(ch, kColumns * cw, (kRows - 1) * ch);
        window_.FillRect(platform::Rect{0, (kRows - 1) * ch, kColumns * cw, kRows * ch},
                         Colour(appearance_.textAttribute >> 4));
    } else {
        window_.Invalidate(false);
    }
    UpdateWindow();
}

void Console::ClearScreen() {
    OpenConsole();
    state_.screenChars.fill(' ');
    state_.screenAttrs.fill(appearance_.textAttribute);
    state_.writeColumn = 0;
    state_.writeRow = 0;
    window_.Invalidate(false);
    UpdateWindow();
}

// ---- Drawing ----

platform::Rgb Console::Colour(int nibble) const {
    uint8_t p = appearance_.colourMap[nibble & 15];
    return p < 16 ? kPalette[p] : platform::Rgb{};
}

void Console::DrawRow(int row, int from, int to) {
    if (!state_.created || row < 0 || row >= kRows) return;
    from = std::max(from, 0);
    to = std::min(to, kColumns);
    int base = row * kColumns;
    // Cells of equal attribute are drawn as one run.
    while (from < to) {
        uint8_t attr = state_.screenAttrs[base + from];
        int end = from + 1;
        while (end < to && state_.screenAttrs[base + end] == attr)
            ++end;
        window_.DrawText(from * state_.cellWidth + state_.textOverhang, row * state_.cellHeight,
                         &state_.screenChars[base + from], static_cast<size_t>(end - from),
                         Colour(attr & 15), Colour(attr >> 4));
        from = end;
    }
}

void Console::UpdateWindow() {
    platform::Rect rect;
    if (window_.TakeUpdateRect(rect)) PaintRect(rect);
}

void Console::Paint() {
    UpdateWindow();
}

void Console::PaintRect(const platform::Rect& rect) {
    int cw = state_.cellWidth;
    int ch = state_.cellHeight;
    if (cw <= 0 || ch <= 0) return;
    int first_column = std::max(0, rect.left / cw);
    int column_end = std::min<int64_t>(kColumns, CeilDiv(rect.right, cw));
    int first_row = std::max(0, rect.top / ch);
    int row_end = std::min<int64_t>(kRows, CeilDiv(rect.bottom, ch));
    for (int row = first_row; row < row_end; ++row)
        DrawRow(row, first_column, column_end);
}

// ---- Caret ----

void Console::ShowCaret() {
    window_.ShowCaret(state_.writeColumn * state_.cellWidth,
                      state_.writeRow * state_.cellHeight + state_.cellAscent, state_.cellWidth,
                      kCaretHeight);
}

void Console::RemoveCaret() {
    window_.HideCaret();
}

// ---- Keys ----

void Console::Enqueue(uint8_t byte) {
    if (!Room(1)) return;
    state_.keyQueue[state_.keyCount++] = byte;
}

void Console::EnqueueKeyCode(uint8_t code) {
    // A two-byte key is queued whole or not at all.
    if (!Room(2)) return;
    Enqueue(0);
    Enqueue(code);
}

void Console::QueueKey(uint8_t byte) {
    Enqueue(byte);
}

int Console::BrailleMode() const {
    return braille_->Mode();
}

void Console::TranslateChar(uint8_t c, uint8_t mods) {
    bool letter_or_space = c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (BrailleMode() != 0 && letter_or_space) return;
    bool ctrl = (mods & platform::kModCtrl) != 0;
    if (c == kBackspace) {
        Enqueue(ctrl ? 127 : kBackspace);
    } else if (c == kCarriageReturn) {
        Enqueue(ctrl ? kLineFeed : kCarriageReturn);
    } else {
        Enqueue(c);
    }
}

void Console::TranslateKeyDown(uint32_t key, uint8_t mods) {
    if (state_.breakEnabled && key == vk::kCancel) TerminateProgram();
    bool alt = (mods & platform::kModAlt) != 0;
    bool ctrl = (mods & platform::kModCtrl) != 0;
    bool shift = (mods & platform::kModShift) != 0;
    // Ctrl+Alt+F11 and F12 switch virtual terminals on Linux desktops and never reach the
    // window there: Ctrl+Shift+F11 and F12 do the same. Windows hands Ctrl+Alt to the window.
    // Where no chord can be held, neither pair turns the Braille keyboard on.
#ifdef _WIN32
    const bool mode_chord = alt;
#else
    const bool mode_chord = alt || shift;
#endif
    if (ctrl && mode_chord && appearance_.brailleKeyboard) {
        if (key == vk::kF12) {
            braille_->SetBrailleMode(0);
            return;
        }
        if (key == vk::kF11) {
            braille_->SetBrailleMode(braille_->Mode() + 1);
            return;
        }
    }
    if (alt) {
        if (auto code = AltKeyCode(key)) {
            EnqueueKeyCode(*code);
            return;
        }
    }
    if (!ctrl && braille_->Mode() != 0 && BrailleKeyboard::IsDotKey(key)) {
        braille_->DotKeyDown(key);
        return;
    }
    if (auto code = SpecialKeyCode(key, ctrl, shift)) EnqueueKeyCode(*code);
    // Any other key's character, if it has one, arrives as a Char message.
}

void Console::KeyUp(const Message& message) {
    bool ctrl = (message.mods & platform::kModCtrl) != 0;
    if (!braille_->KeyRelease(message.wparam & 0xFF, ctrl)) DefaultProcessing(message);
}

// ---- Reading ----

bool Console::KeyWaiting() {
    OpenConsole();
    PumpMessages();
    return state_.keyCount > 0;
}

uint8_t Console::GetKey() {
    if (!KeyWaiting()) {
        state_.waiting = true;
        if (state_.focused) ShowCaret();
        do {
            host_.WaitMessage();
        } while (!KeyWaiting());
        if (state_.focused) RemoveCaret();
        state_.waiting = false;
    }
    uint8_t key = state_.keyQueue[0];
    std::copy(state_.keyQueue.begin() + 1, state_.keyQueue.begin() + state_.keyCount,
              state_.keyQueue.begin());
    --state_.keyCount;
    return key;
}

int Console::ReadLine(char* buffer, int size) {
    if (buffer == nullptr) size = 0;
    int count = 0;
    uint8_t key = 0;
    do {
        key = GetKey();
        if (key == kBackspace) {
            if (count > 0) {
                --count;
                PutChar(static_cast<char>(kBackspace));
            }
        } else if (key >= 32) {
            // Two places stay for the line end; further characters are dropped unseen.
            if (count < size - 2) {
                buffer[count++] = static_cast<char>(key);
                PutChar(static_cast<char>(key));
            }
        }
        // Any other byte is skipped, the leading 0 of a two-byte key among them.
    } while (key != kCarriageReturn);
    if (count + 2 <= size) {
        buffer[count] = static_cast<char>(kCarriageReturn);
        buffer[count + 1] = static_cast<char>(kLineFeed);
    }
    PutText("\r\n", 2);
    return count;
}

std::string Console::ReadInputLine() {
    char buffer[kInputBufferSize];
    int count = ReadLine(buffer, kInputBufferSize);
    return std::string(buffer, static_cast<size_t>(count));
}

// ---- Waits ----

void Console::PumpMessages() {
    Message message;
    while (host_.Peek(message)) {
        if (message.kind == MessageKind::Quit) TerminateProgram();
        Dispatch(message);
    }
}

// There is one window, so the messages of the console window are all the thread's messages.
void Console::PumpConsoleMessages() {
    PumpMessages();
}

void Console::DelayMs(uint16_t milliseconds) {
    host_.Sleep(milliseconds);
    PumpMessages();
    PumpConsoleMessages();
}

void Console::WaitMessage() {
    host_.WaitMessage();
}

void Console::GetClockTime(uint16_t& hour, uint16_t& minute, uint16_t& second,
                           uint16_t& hundredths) {
    platform::LocalTime now = host_.Now();
    hour = static_cast<uint16_t>(now.hour);
    minute = static_cast<uint16_t>(now.minute);
    second = static_cast<uint16_t>(now.second);
    hundredths = static_cast<uint16_t>(now.millisecond / 10);
}

// ---- Window ----

void Console::SetTitle(std::string_view title) {
    state_.title = std::string(title);
    if (state_.created) window_.SetTitle(state_.title);
}

void Console::PostMessage(const Message& message) {
    host_.Post(message);
}

void Console::SetWaveDoneHook(std::function<void(uint32_t)> handler) {
    waveDoneHook_ = std::move(handler);
}

void Console::SetWindowFailedHandler(std::function<void()> handler) {
    windowFailed_ = std::move(handler);
}

void Console::FailWindow() {
    state_.created = false;
    noWindow_ = true;
    if (hasFont_) {
        window_.DeleteFont();
        hasFont_ = false;
    }
    if (windowFailed_) windowFailed_();
    EndProcess(kExitNoWindow);
}

void Console::SetServerEventHook(std::function<void(const Message&)> handler) {
    serverEventHook_ = std::move(handler);
}

void Console::MessageBeep() {
    window_.Beep();
}

// A server's events go to the server rather than to the window, as an engine's notifications go
// to its own objects: they still arrive while the window is being closed.
void Console::Dispatch(const Message& message) {
    if (message.kind == MessageKind::ServerEvent) {
        if (serverEventHook_) serverEventHook_(message);
        return;
    }
    WindowProc(message);
}

void Console::WindowProc(const Message& message) {
    if (detached_) {
        DefaultProcessing(message);
        return;
    }
    switch (message.kind) {
        case MessageKind::SetFocus:
            state_.focused = true;
            if (state_.waiting) ShowCaret();
            break;
        case MessageKind::KillFocus:
            if (state_.waiting) RemoveCaret();
            state_.focused = false;
            break;
        case MessageKind::Paint:
            Paint();
            break;
        case MessageKind::Close:
            // A second close while the first one reads out the key queue changes nothing.
            if (!closing_) CloseConsoleAndExit();
            break;
        case MessageKind::KeyDown:
            TranslateKeyDown(message.wparam & 0xFF, message.mods);
            break;
        case MessageKind::SysKeyDown: {
            uint32_t key = message.wparam & 0xFF;
            // Alt combinations go to the system, except Alt+Left and Alt+Right.
            if (state_.breakEnabled && key != vk::kLeft && key != vk::kRight) {
                DefaultProcessing(message);
            } else {
                TranslateKeyDown(key, message.mods);
            }
            break;
        }
        case MessageKind::KeyUp:
            KeyUp(message);
            break;
        case MessageKind::Char:
            TranslateChar(static_cast<uint8_t>(message.wparam), message.mods);
            break;
        case MessageKind::RButtonDown:
            magnifier_->ButtonDown(message.x, message.y, windowSize_);
            break;
        case MessageKind::MouseMove:
            magnifier_->MouseMove(message.x, message.y);
            break;
        case MessageKind::RButtonUp:
            magnifier_->ButtonUp();
            break;
        case MessageKind::WaveDone:
            if (waveDoneHook_) {
                waveDoneHook_(message.wparam);
            } else {
                DefaultProcessing(message);
            }
            break;
        default:
            DefaultProcessing(message);
            break;
    }
}

void Console::DefaultProcessing(const Message& message) {
    // Of the system's own handling only Alt+F4 matters here: it closes the window. F10 and
    // other Alt keys would open the window menu, which this window does not have.
    bool alt_f4 = message.kind == MessageKind::SysKeyDown &&
                  (message.wparam & 0xFF) == vk::kF1 + 3 && (message.mods & platform::kModAlt) != 0;
    if (alt_f4 && !detached_) CloseConsoleAndExit();
}

// ---- The end ----

void Console::CloseConsoleAndExit() {
    CloseConsoleAndExit(0);
}

void Console::CloseConsoleAndExit(int exit_code) {
    if (state_.created && !closing_) {
        closing_ = true;
        while (KeyWaiting()) {
            GetKey();
        }
        if (hasFont_) {
            window_.DeleteFont();
            hasFont_ = false;
        }
        detached_ = true;
        window_.Destroy();
        state_.created = false;
    }
    EndProcess(exit_code);
}

void Console::TerminateProgram() {
    if (state_.focused && state_.waiting) RemoveCaret();
    EndProcess(255);
}

void Console::EndProcess(int exit_code) {
    host_.ExitProcess(exit_code);
    // A host's ExitProcess does not return; should one ever do so, the process still ends here.
    std::abort();
}

void Console::RunExitStep() {
    if (!state_.created) return;
    SetTitle("Programa terminado");
    state_.breakEnabled = false;
    detached_ = true;
}

}  // namespace console
