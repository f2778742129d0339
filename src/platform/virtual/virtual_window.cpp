// The virtual window: keeps the picture as 80 x 25 cells, mapping every text run the console
// draws back to the cells it covers, so tests can read the screen as text and colours.
#include <algorithm>

#include "platform/text_encoding.h"
#include "platform/virtual/virtual_backend.h"

namespace platform::virt {

namespace {
constexpr int kColumns = 80;
constexpr int kRows = 25;
}  // namespace

int VirtualWindow::CellWidth() const {
    // At least 1, so a zero font metric never divides by zero.
    return std::max(1, font.aveCharWidth);
}

int VirtualWindow::CellHeight() const {
    return std::max(1, font.height + font.externalLeading);
}

bool VirtualWindow::CreateFont(const FontRequest& request) {
    fontRequest = request;
    // fontFails makes creation fail while the request is still recorded.
    hasFont = !fontFails;
    return hasFont;
}

bool VirtualWindow::Create(const std::string& text, Size outer, const SizeLimits& size_limits) {
    if (createFails) return false;
    created = true;
    title = text;
    outerSize = outer;
    limits = size_limits;
    windowRect = Rect{0, 0, outer.width, outer.height};
    return true;
}

void VirtualWindow::Show(bool maximise) {
    shown = true;
    maximised = maximise;
    if (maximise) windowRect = Rect{0, 0, limits.maximised.width, limits.maximised.height};
    // A window that appears is painted in full, and an active one gets the keyboard focus.
    Invalidate(true);
    if (focusOnShow && active) {
        Message focus;
        focus.kind = MessageKind::SetFocus;
        backend_.Host().Post(focus);
    }
}

void VirtualWindow::DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                             Rgb background) {
    ++textRuns;
    if (!created || destroyed || text == nullptr) return;
    int x0 = x - font.overhang;
    // Runs that start left of or above the window are dropped whole, not clipped.
    if (x0 < 0 || y < 0) return;
    int row = y / CellHeight();
    int column = x0 / CellWidth();
    if (row >= kRows) return;
    // Characters past column 79 are dropped; a run never wraps to the next row.
    for (size_t i = 0; i < count && column < kColumns; ++i, ++column) {
        cells_[row * kColumns + column] = Cell{text[i], text_colour, background};
    }
}

void VirtualWindow::ScrollUp(int from_y, int width, int height) {
    ++scrollCopies;
    // from_y gives how many rows the picture moves up; the rows it leaves at the bottom keep their
    // old cells.
    int shift = from_y / CellHeight();
    int rows = std::clamp(height / CellHeight(), 0, kRows);
    int columns = std::clamp(width / CellWidth(), 0, kColumns);
    for (int row = 0; row < rows && row + shift < kRows; ++row) {
        for (int column = 0; column < columns; ++column) {
            cells_[row * kColumns + column] = cells_[(row + shift) * kColumns + column];
        }
    }
}

void VirtualWindow::FillRect(const Rect& rect, Rgb colour) {
    int top = std::clamp(rect.top / CellHeight(), 0, kRows);
    // Rounds outwards so any cell the rect touches is filled: a bottom of 17 with 16-pixel cells
    // covers two rows.
    int bottom = std::clamp((rect.bottom + CellHeight() - 1) / CellHeight(), 0, kRows);
    int left = std::clamp(rect.left / CellWidth(), 0, kColumns);
    int right = std::clamp((rect.right + CellWidth() - 1) / CellWidth(), 0, kColumns);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) {
            cells_[row * kColumns + column] = Cell{' ', colour, colour};
        }
    }
}

void VirtualWindow::Invalidate(bool erase) {
    ++invalidations;
    if (erase) {
        ++erasures;
        erasePending_ = true;
    }
    InvalidateRect(Rect{0, 0, kColumns * CellWidth(), kRows * CellHeight()});
}

void VirtualWindow::InvalidateRect(const Rect& rect) {
    if (updatePending_) {
        // Widens the pending region to the bounding box of both.
        updateRect_ = Rect{
            std::min(updateRect_.left, rect.left), std::min(updateRect_.top, rect.top),
            std::max(updateRect_.right, rect.right), std::max(updateRect_.bottom, rect.bottom)};
        return;
    }
    // One Paint message stands for any number of invalidations until the region is taken.
    updatePending_ = true;
    updateRect_ = rect;
    Message paint;
    paint.kind = MessageKind::Paint;
    backend_.Host().Post(paint);
}

bool VirtualWindow::TakeUpdateRect(Rect& rect) {
    if (!updatePending_) return false;
    updatePending_ = false;
    if (erasePending_) {
        // The class background is black.
        std::fill(cells_.begin(), cells_.end(), Cell{' ', Rgb{}, Rgb{}});
        erasePending_ = false;
    }
    rect = updateRect_;
    updateRects.push_back(rect);
    return true;
}

void VirtualWindow::ShowCaret(int x, int y, int width, int height) {
    caretShown = true;
    caret = Rect{x, y, x + width, y + height};
}

void VirtualWindow::TakeSnapshot(Size size) {
    snapshotTaken = true;
    snapshotSize = size;
}

void VirtualWindow::DrawMagnified(const Rect& source, Size destination) {
    magnifiedSources.push_back(source);
    magnifiedDestination = destination;
}

const VirtualWindow::Cell& VirtualWindow::At(int column, int row) const {
    static const Cell kOutside{};
    // Positions outside the grid read as a blank default cell.
    if (column < 0 || column >= kColumns || row < 0 || row >= kRows) return kOutside;
    return cells_[row * kColumns + column];
}

int VirtualWindow::CaretColumn() const {
    return caretShown ? (caret.left - font.overhang) / CellWidth() : -1;
}

int VirtualWindow::CaretRow() const {
    return caretShown ? caret.top / CellHeight() : -1;
}

std::string VirtualWindow::RowText(int row) const {
    std::string text(kColumns, ' ');
    if (row < 0 || row >= kRows) return text;
    for (int column = 0; column < kColumns; ++column)
        text[column] = cells_[row * kColumns + column].ch;
    return text;
}

std::string VirtualWindow::RowUtf8(int row) const {
    std::string text = RowText(row);
    // For an all-space row, find_last_not_of gives npos, npos + 1 wraps to 0, and the whole row is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return Cp1252ToUtf8(text);
}

std::string VirtualWindow::ScreenUtf8() const {
    std::string text;
    for (int row = 0; row < kRows; ++row) {
        if (row > 0) text += '\n';
        text += RowUtf8(row);
    }
    return text;
}

bool VirtualWindow::ShowsCp1252(std::string_view text) const {
    for (int row = 0; row < kRows; ++row) {
        // Matches within one row only; text split across two rows is not found.
        if (RowText(row).find(text) != std::string::npos) return true;
    }
    return false;
}

bool VirtualWindow::Shows(std::string_view utf8_text) const {
    return ShowsCp1252(Utf8ToCp1252(utf8_text));
}

}  // namespace platform::virt
