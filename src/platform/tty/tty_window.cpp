// Drawing into the cell mirror. Every coordinate arrives from the console in pixels, which are
// cells here; anything outside the 80 x 25 cells is clipped, whatever the numbers.
#include "platform/tty/tty_window.h"

#include <algorithm>
#include <cstdint>

namespace platform::tty {

TtyWindow::TtyWindow(Host& host, Terminal& terminal, ColourMode mode)
    : host_(host), terminal_(terminal), renderer_(mode) {}

void TtyWindow::SetTerminalSize(Size size) {
    size_ = size;
    renderer_.SetTerminalSize(size.width, size.height);
}

void TtyWindow::Flush() {
    if (!shown_) return;
    output_.clear();
    renderer_.Render(output_);
    if (!output_.empty()) terminal_.Write(output_);
}

SystemMetrics TtyWindow::Metrics() {
    SystemMetrics m;
    m.cxFrame = 0;
    m.cyFrame = 0;
    m.cyCaption = 0;
    m.cxScreen = size_.width;
    m.cyScreen = size_.height;
    return m;
}

bool TtyWindow::Create(const std::string& title, Size, const SizeLimits&) {
    renderer_.SetTitle(title);
    return true;
}

void TtyWindow::Show(bool) {
    if (shown_) return;
    shown_ = true;
    active_ = true;
    // A window that appears takes the keyboard focus.
    host_.Post({MessageKind::SetFocus});
}

void TtyWindow::Destroy() {
    // The screen stays as it is until the program ends and the terminal is given back.
    shown_ = false;
}

void TtyWindow::DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                         Rgb background) {
    if (text == nullptr || y < 0 || y >= kScreenRows) return;
    // Any count, however large, and any x: only the columns 0..79 are touched.
    const auto length = static_cast<int64_t>(std::min<size_t>(count, size_t{1} << 40));
    const int64_t first = std::max<int64_t>(0, x);
    const int64_t end = std::min<int64_t>(kScreenColumns, int64_t{x} + length);
    for (int64_t column = first; column < end; ++column) {
        const auto ch = static_cast<uint8_t>(text[column - x]);
        renderer_.Put(static_cast<int>(column), y, {ch, text_colour, background});
    }
}

void TtyWindow::ScrollUp(int from_y, int width, int height) {
    const int columns = std::clamp(width, 0, kScreenColumns);
    // Rows move up (from_y > 0), so copying from the top down never reads a row already moved;
    // an odd from_y <= 0 copies nothing that matters and is clipped below.
    for (int row = 0; row < std::min(height, kScreenRows); ++row) {
        const int64_t source = int64_t{from_y} + row;
        if (source < 0 || source >= kScreenRows || source <= row) continue;
        for (int column = 0; column < columns; ++column) {
            renderer_.Put(column, row, renderer_.At(column, static_cast<int>(source)));
        }
    }
}

void TtyWindow::FillRect(const Rect& rect, Rgb colour) {
    const int left = std::max(rect.left, 0);
    const int right = std::min(rect.right, kScreenColumns);
    const int top = std::max(rect.top, 0);
    const int bottom = std::min(rect.bottom, kScreenRows);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            renderer_.Put(column, row, {' ', colour, colour});
        }
    }
}

void TtyWindow::Invalidate(bool) {
    if (paintPending_) return;
    paintPending_ = true;
    host_.Post({MessageKind::Paint});
}

bool TtyWindow::TakeUpdateRect(Rect& rect) {
    if (!paintPending_) return false;
    paintPending_ = false;
    rect = {0, 0, kScreenColumns, kScreenRows};
    return true;
}

void TtyWindow::ShowCaret(int x, int y, int, int) {
    // The caret bar sits under the character position; with ascent 0 its top is that cell.
    caretColumn_ = x;
    caretRow_ = y;
    renderer_.SetCursor(true, x, y);
}

void TtyWindow::HideCaret() {
    renderer_.SetCursor(false, caretColumn_, caretRow_);
}

}  // namespace platform::tty
