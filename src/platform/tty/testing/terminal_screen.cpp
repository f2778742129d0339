// The test terminal's parser: ESC [ params final, ESC ] text BEL, and UTF-8 text. The screen
// does not wrap (the front end turns auto-wrap off) and never scrolls.
#include "platform/tty/testing/terminal_screen.h"

#include <algorithm>
#include <cstdlib>

#include "platform/text_encoding.h"

namespace platform::tty::testing {
namespace {

// The numbers of "a;b;c"; an empty field is 0.
std::vector<int> Numbers(const std::string& params) {
    // The fields of "a;b;c" in order. Bytes other than digits are skipped, so "?25" gives [25] and
    // "5;;12" gives [5, 0, 12]. The added ';' means an empty string still gives [0].
    std::vector<int> out;
    std::string field;
    for (char c : params + ";") {
        if (c == ';') {
            out.push_back(field.empty() ? 0 : std::atoi(field.c_str()));
            field.clear();
        } else if (c >= '0' && c <= '9') {
            field += c;
        }
    }
    return out;
}

}  // namespace

// Every cell starts as a blank glyph with no pen.
TerminalScreen::TerminalScreen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<size_t>(columns * rows)) {}

void TerminalScreen::Feed(std::string_view bytes) {
    for (char c : bytes) {
        switch (state_) {
            case State::Ground:
                if (c == '\x1b') {
                    state_ = State::Escape;
                } else if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
                    utf8_ += c;
                    char32_t cp = 0;
                    const int n = DecodeUtf8(utf8_, cp);
                    if (n != 0) {
                        if (n > 0) Put(utf8_);
                        utf8_.clear();
                    }
                } else if (c == '\r') {
                    column_ = 0;
                }
                break;
            case State::Escape:
                // Any byte other than '[' or ']' after ESC ends the sequence and is itself
                // dropped.
                sequence_.clear();
                state_ = c == '[' ? State::Csi : c == ']' ? State::Osc : State::Ground;
                break;
            case State::Csi:
                // Parameter and intermediate bytes are kept, so "\x1b[3 q" reaches Control with "3
                // " and 'q' and is ignored there.
                if (c >= 0x40 && c <= 0x7E) {
                    Control(c);
                    state_ = State::Ground;
                } else {
                    sequence_ += c;
                }
                break;
            case State::Osc:
                // Only BEL ends a title sequence.
                if (c == '\x07') {
                    if (sequence_.rfind("2;", 0) == 0 || sequence_.rfind("0;", 0) == 0) {
                        title_ = sequence_.substr(2);
                    }
                    state_ = State::Ground;
                } else {
                    sequence_ += c;
                }
                break;
        }
    }
}

void TerminalScreen::Control(char final_byte) {
    const std::vector<int> n = Numbers(sequence_);
    switch (final_byte) {
        case 'H':
            // Positions are 1-based and 0 means 1: "\x1b[5;10H" puts the cursor at row 4, column
            // 9, and numbers off the screen are held at its edge.
            row_ = std::clamp((n.empty() || n[0] == 0 ? 1 : n[0]) - 1, 0, rows_ - 1);
            column_ = std::clamp((n.size() < 2 || n[1] == 0 ? 1 : n[1]) - 1, 0, columns_ - 1);
            break;
        case 'J':
            // Only a whole-screen clear counts. The blank cells take the current pen and the
            // cursor stays put.
            if (!n.empty() && n[0] == 2) {
                std::fill(cells_.begin(), cells_.end(), Cell{" ", pen_});
                ++clears_;
            }
            break;
        case 'm':
            // The pen is the raw parameter text, so "\x1b[0m" gives "0" and "\x1b[m" gives "".
            pen_ = sequence_;
            break;
        case 'h':
        case 'l':
            if (sequence_ == "?25") cursorVisible_ = final_byte == 'h';
            break;
        default:
            break;
    }
}

void TerminalScreen::Put(std::string glyph) {
    At(column_, row_) = {std::move(glyph), pen_};
    // At the last column the cursor stays, so later glyphs overwrite that cell.
    if (column_ < columns_ - 1) ++column_;
}

std::string TerminalScreen::Row(int row) const {
    std::string out;
    for (int c = 0; c < columns_; ++c)
        out += cells_[static_cast<size_t>(row * columns_ + c)].glyph;
    // An all-blank row gives npos, and npos + 1 wraps to 0, so the whole row is erased to "".
    out.erase(out.find_last_not_of(' ') + 1);
    return out;
}

std::string TerminalScreen::Text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r)
        out += Row(r) + (r + 1 < rows_ ? "\n" : "");
    return out;
}

bool TerminalScreen::Shows(std::string_view utf8) const {
    for (int r = 0; r < rows_; ++r) {
        // Text split across two rows is not found.
        if (Row(r).find(utf8) != std::string::npos) return true;
    }
    return false;
}

const std::string& TerminalScreen::Pen(int column, int row) const {
    return cells_[static_cast<size_t>(row * columns_ + column)].pen;
}

}  // namespace platform::tty::testing
