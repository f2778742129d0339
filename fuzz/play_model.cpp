// The play phase's rules: moves stop at the borders; Enter marks a first card, unmarks it when
// pressed on it again, or compares a second card with it; a failed comparison and an unmarking
// each count one attempt; a card of an empty word counts as found from the start.
#include "play_model.h"

namespace fuzz {
namespace {

// Enter is the carriage-return byte that arrives in `ch`.
constexpr uint8_t kEnter = 13;
// The arrow codes are read only when `ch` is 0, as the second byte of an extended key.
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kRight = 77;
constexpr uint8_t kLeft = 75;

}  // namespace

// Requires `start.board` to hold at least cardCount + 1 entries, because index 0 is copied but
// never used.
PlayModel::PlayModel(const game::GameState& start)
    : rows_(start.rows), cols_(start.cols), cards_(start.cardCount) {
    board_.assign(start.board.begin(), start.board.begin() + cards_ + 1);
    found_.assign(static_cast<size_t>(cards_) + 1, false);
    for (int i = 1; i <= cards_; ++i)
        found_[static_cast<size_t>(i)] = board_[static_cast<size_t>(i)].empty();
}

// With no cards, this returns true.
bool PlayModel::Won() const {
    for (int i = 1; i <= cards_; ++i) {
        if (!found_[static_cast<size_t>(i)]) return false;
    }
    return true;
}

void PlayModel::Key(uint8_t ch, uint8_t code) {
    // These letters are dropped before any other handling, so they neither move the cursor nor
    // mark a card.
    if (ch == 'k' || ch == 'K' || ch == 'l' || ch == 'L') return;
    if (ch == 0) {
        // Each move is clamped to the board, so an arrow pressed at a border changes nothing.
        if (code == kUp && row_ > 1) --row_;
        if (code == kDown && row_ < rows_) ++row_;
        if (code == kRight && col_ < cols_) ++col_;
        if (code == kLeft && col_ > 1) --col_;
        return;
    }
    if (ch != kEnter) return;
    // The card number is 1-based, read row by row: with 4 columns, row 2 column 3 gives 4 + 3 = 7.
    const int cursor = Cursor();
    // This is checked before the pending comparison, so a marked card is never compared with
    // itself.
    if (firstMarked_ && firstIndex_ == cursor) {
        ++attempts_;
        firstMarked_ = false;
        comparePending_ = false;
        return;
    }
    if (comparePending_) {
        comparePending_ = false;
        // On a match, firstMarked_ stays set and only comparePending_ clears, so the next Enter
        // starts a new mark.
        if (board_[static_cast<size_t>(firstIndex_)] == board_[static_cast<size_t>(cursor)]) {
            found_[static_cast<size_t>(firstIndex_)] = true;
            found_[static_cast<size_t>(cursor)] = true;
        } else {
            ++attempts_;
            firstMarked_ = false;
        }
        return;
    }
    firstMarked_ = true;
    firstIndex_ = cursor;
    comparePending_ = true;
}

std::string PlayModel::Differs(const game::GameState& state) const {
    // Checks run in a fixed order (attempts, marking, cursor, cards), and only the first
    // difference is reported.
    if (state.attempts != attempts_) {
        return "attempts " + std::to_string(state.attempts) + ", the rules say " +
               std::to_string(attempts_);
    }
    if (state.firstMarked != firstMarked_ || state.comparePending != comparePending_) {
        return "the marking state differs from the rules'";
    }
    if (state.cursorRow != row_ || state.cursorCol != col_) {
        return "the cursor is at row " + std::to_string(state.cursorRow) + " column " +
               std::to_string(state.cursorCol) + ", the rules say " + std::to_string(row_) + " " +
               std::to_string(col_);
    }
    for (int i = 1; i <= cards_; ++i) {
        // In the game state, a card counts as found when its `found` entry equals the card's word.
        const bool found = state.found[static_cast<size_t>(i)] == board_[static_cast<size_t>(i)];
        if (found != found_[static_cast<size_t>(i)]) {
            return "card " + std::to_string(i) + (found ? " found" : " not found") +
                   " against the rules";
        }
    }
    return {};
}

}  // namespace fuzz
