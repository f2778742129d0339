// The 80 x 25 cells as the terminal should show them, a mirror of what it shows now, and the
// bytes that bring the one to the other: only changed cells are written, with as few cursor
// moves and colour changes as the changes allow. Also the cursor (the console's caret), the
// window title, and the notice shown instead of the screen while the terminal is too small.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/tty/ansi_colour.h"
#include "platform/window.h"

namespace platform::tty {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

struct Cell {
    uint8_t ch = ' ';  // Windows-1252
    Rgb text{192, 192, 192};
    Rgb background{0, 0, 0};
    bool operator==(const Cell&) const = default;
};

class ScreenRenderer {
  public:
    explicit ScreenRenderer(ColourMode mode);

    // The cell the terminal should show; column 0..79, row 0..24.
    const Cell& At(int column, int row) const { return cells_[Index(column, row)]; }
    void Put(int column, int row, const Cell& cell);
    void SetCursor(bool visible, int column, int row);
    void SetTitle(const std::string& cp1252_title);
    // The terminal's size in cells; a change forgets what it shows, so all is written again.
    void SetTerminalSize(int columns, int rows);
    // Forgets what the terminal shows (after it was cleared or written by someone else).
    void ForgetShown();

    // Appends to `out` the bytes that make the terminal show the cells, cursor and title.
    void Render(std::string& out);

    bool TooSmall() const { return columns_ < kScreenColumns || rows_ < kScreenRows; }

  private:
    static size_t Index(int column, int row) {
        return static_cast<size_t>(row) * kScreenColumns + static_cast<size_t>(column);
    }
    void RenderTooSmall(std::string& out);
    void RenderCells(std::string& out);
    void RenderCursor(std::string& out);
    void MoveTo(int column, int row, std::string& out);
    // Reaches `column` on the cursor's row by writing the few unchanged cells between; false
    // when a move is shorter or the cells need other colours.
    bool BridgeGap(int column, int row, std::string& out);
    void HideCursorOnce(std::string& out);

    ColourMode mode_;
    std::array<Cell, kScreenColumns * kScreenRows> cells_{};
    std::array<Cell, kScreenColumns * kScreenRows> shown_{};
    std::array<std::string, 256> glyphs_;  // UTF-8 of each Windows-1252 byte
    bool shownValid_ = false;              // shown_ holds what the terminal shows
    bool dirty_ = true;                    // something changed since the last Render
    int columns_ = kScreenColumns;
    int rows_ = kScreenRows;
    bool noticeShown_ = false;  // the too-small notice is on the terminal

    bool cursorVisible_ = false;
    int cursorColumn_ = 0;
    int cursorRow_ = 0;
    bool cursorShown_ = false;  // what the terminal's cursor is (unknown counts as shown)
    bool cursorKnown_ = false;

    int atColumn_ = -1;  // where the terminal's cursor is; -1: unknown
    int atRow_ = -1;
    std::string pen_;  // the colour sequence last written; empty: unknown

    std::string title_;
    std::string shownTitle_;
    bool titleShown_ = true;  // no title until one is set
};

// The notice shown while the terminal is smaller than the screen (UTF-8).
std::string TooSmallNotice(int columns, int rows);

}  // namespace platform::tty
