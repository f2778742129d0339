// A small terminal for tests: reads the bytes the front end writes (cursor moves, colours,
// clears, cursor visibility, title, UTF-8 text) and keeps what a terminal would show, so a
// test can check the screen rather than the exact bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::tty::testing {

class TerminalScreen {
  public:
    explicit TerminalScreen(int columns = 80, int rows = 25);

    void Feed(std::string_view bytes);

    std::string Row(int row) const;           // UTF-8, trailing blanks removed
    std::string Text() const;                 // every row, joined with '\n'
    bool Shows(std::string_view utf8) const;  // within one row
    // The colour sequence in force when the cell was written ("" when none was).
    const std::string& Pen(int column, int row) const;
    const std::string& Title() const { return title_; }
    bool CursorVisible() const { return cursorVisible_; }
    int CursorColumn() const { return column_; }
    int CursorRow() const { return row_; }
    int Clears() const { return clears_; }

  private:
    struct Cell {
        std::string glyph = " ";
        std::string pen;
    };
    enum class State { Ground, Escape, Csi, Osc };
    void Control(char final_byte);
    void Put(std::string glyph);
    Cell& At(int column, int row) { return cells_[static_cast<size_t>(row * columns_ + column)]; }

    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    State state_ = State::Ground;
    std::string sequence_;
    std::string utf8_;
    std::string pen_;
    std::string title_;
    bool cursorVisible_ = true;
    int column_ = 0;
    int row_ = 0;
    int clears_ = 0;
};

}  // namespace platform::tty::testing
