// The diff renderer of the terminal screen. Sequences it writes:
//   ESC [ row ; col H   move the cursor (1-based)
//   ESC [ 0 ; .. m      colours (ansi_colour.h)
//   ESC [ 2 J           clear, when nothing of the terminal's content is known
//   ESC [ ? 25 h / l    show / hide the cursor
//   ESC ] 2 ; title BEL the window title
#include "platform/tty/screen_renderer.h"

#include <vector>

#include "platform/text_encoding.h"

namespace platform::tty {
namespace {

// Bytes that would reach the terminal as controls are shown as blanks: the screen must never
// carry a sequence of its own. The five unassigned Windows-1252 bytes stand for C1 controls.
bool IsControl(uint8_t b) {
    return b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
}

// Words of `text` in lines of at most `width` characters (words longer than a line are cut).
std::vector<std::string> WrapWords(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    const size_t w = static_cast<size_t>(width < 1 ? 1 : width);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        while (word.size() > w) {
            if (!line.empty()) lines.push_back(line), line.clear();
            lines.push_back(word.substr(0, w));
            word.erase(0, w);
        }
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > w) lines.push_back(line), line.clear();
        line += line.empty() ? word : " " + word;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

std::string TooSmallNotice(int columns, int rows) {
    return "A janela do terminal precisa de pelo menos 80 colunas e 25 linhas (agora: " +
           std::to_string(columns) + " x " + std::to_string(rows) + "). Aumente a janela.";
}

ScreenRenderer::ScreenRenderer(ColourMode mode) : mode_(mode) {
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<uint8_t>(b);
        const char c = static_cast<char>(IsControl(byte) ? ' ' : byte);
        glyphs_[static_cast<size_t>(b)] = Cp1252ToUtf8(std::string_view(&c, 1));
    }
}

void ScreenRenderer::Put(int column, int row, const Cell& cell) {
    if (column < 0 || column >= kScreenColumns || row < 0 || row >= kScreenRows) return;
    Cell& target = cells_[Index(column, row)];
    if (target == cell) return;
    target = cell;
    dirty_ = true;
}

void ScreenRenderer::SetCursor(bool visible, int column, int row) {
    if (column < 0) column = 0;
    if (column >= kScreenColumns) column = kScreenColumns - 1;
    if (row < 0) row = 0;
    if (row >= kScreenRows) row = kScreenRows - 1;
    if (visible == cursorVisible_ && column == cursorColumn_ && row == cursorRow_) return;
    cursorVisible_ = visible;
    cursorColumn_ = column;
    cursorRow_ = row;
    dirty_ = true;
}

void ScreenRenderer::SetTitle(const std::string& cp1252_title) {
    std::string clean;
    for (char c : cp1252_title) {
        const auto b = static_cast<uint8_t>(c);
        if (!IsControl(b)) clean += c;
        if (clean.size() >= 255) break;
    }
    title_ = Cp1252ToUtf8(clean);
    if (title_ == shownTitle_) return;
    titleShown_ = false;
    dirty_ = true;
}

void ScreenRenderer::SetTerminalSize(int columns, int rows) {
    if (columns == columns_ && rows == rows_) return;
    columns_ = columns;
    rows_ = rows;
    ForgetShown();
}

void ScreenRenderer::ForgetShown() {
    shownValid_ = false;
    // A terminal given back and taken again shows the title it had before the game's.
    titleShown_ = title_.empty();
    noticeShown_ = false;
    cursorKnown_ = false;
    atColumn_ = atRow_ = -1;
    pen_.clear();
    dirty_ = true;
}

void ScreenRenderer::Render(std::string& out) {
    if (!dirty_) return;
    dirty_ = false;
    if (!titleShown_) {
        out += "\x1b]2;" + title_ + "\x07";
        shownTitle_ = title_;
        titleShown_ = true;
    }
    if (TooSmall()) {
        RenderTooSmall(out);
        return;
    }
    RenderCells(out);
    RenderCursor(out);
}

void ScreenRenderer::RenderTooSmall(std::string& out) {
    if (noticeShown_) return;
    out += "\x1b[?25l\x1b[0m\x1b[2J\x1b[H";
    const std::vector<std::string> lines = WrapWords(TooSmallNotice(columns_, rows_), columns_);
    for (size_t i = 0; i < lines.size() && static_cast<int>(i) < rows_; ++i) {
        out += "\x1b[" + std::to_string(i + 1) + ";1H" + lines[i];
    }
    noticeShown_ = true;
    shownValid_ = false;
    cursorKnown_ = true;
    cursorShown_ = false;
    atColumn_ = atRow_ = -1;
    pen_.clear();
}

void ScreenRenderer::RenderCells(std::string& out) {
    if (!shownValid_) {
        out += "\x1b[0m\x1b[2J";
        pen_.clear();
    }
    for (int row = 0; row < kScreenRows; ++row) {
        for (int column = 0; column < kScreenColumns; ++column) {
            const size_t i = Index(column, row);
            const Cell& cell = cells_[i];
            if (shownValid_ && cell == shown_[i]) continue;
            HideCursorOnce(out);
            if (!BridgeGap(column, row, out)) MoveTo(column, row, out);
            std::string pen = ColourSequence(cell.text, cell.background, mode_);
            if (pen != pen_) {
                out += pen;
                pen_ = std::move(pen);
            }
            out += glyphs_[cell.ch];
            shown_[i] = cell;
            // After the last column the terminal's cursor position is its own affair.
            ++atColumn_;
            if (atColumn_ >= kScreenColumns) atColumn_ = atRow_ = -1;
        }
    }
    shownValid_ = true;
}

void ScreenRenderer::RenderCursor(std::string& out) {
    if (cursorVisible_) {
        MoveTo(cursorColumn_, cursorRow_, out);
        if (!cursorKnown_ || !cursorShown_) out += "\x1b[?25h";
    } else if (!cursorKnown_ || cursorShown_) {
        out += "\x1b[?25l";
    }
    cursorShown_ = cursorVisible_;
    cursorKnown_ = true;
}

void ScreenRenderer::MoveTo(int column, int row, std::string& out) {
    if (column == atColumn_ && row == atRow_) return;
    out += "\x1b[" + std::to_string(row + 1) + ';' + std::to_string(column + 1) + 'H';
    atColumn_ = column;
    atRow_ = row;
}

bool ScreenRenderer::BridgeGap(int column, int row, std::string& out) {
    // A move costs at least six bytes; a few unchanged cells of the current colours written
    // again cost fewer and leave the screen as it was.
    constexpr int kMaxGap = 5;
    if (row != atRow_ || atColumn_ < 0 || column <= atColumn_ || column - atColumn_ > kMaxGap) {
        return false;
    }
    for (int c = atColumn_; c < column; ++c) {
        const Cell& cell = cells_[Index(c, row)];
        if (ColourSequence(cell.text, cell.background, mode_) != pen_) return false;
    }
    for (int c = atColumn_; c < column; ++c)
        out += glyphs_[cells_[Index(c, row)].ch];
    atColumn_ = column;
    return true;
}

void ScreenRenderer::HideCursorOnce(std::string& out) {
    // A shown cursor would run across the screen while cells are written.
    if (cursorKnown_ && !cursorShown_) return;
    out += "\x1b[?25l";
    cursorShown_ = false;
    cursorKnown_ = true;
}

}  // namespace platform::tty
