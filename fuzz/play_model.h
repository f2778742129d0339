// What the play phase does with each key, written from the game's rules apart from the game:
// the soak plays a game and this model beside it, key by key, and compares their scores.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"

namespace fuzz {

class PlayModel {
  public:
    // Takes the board as the play phase starts with it.
    explicit PlayModel(const game::GameState& start);

    // One key as the play phase reads it: `ch` and `code` as ReadKeySpoken gives them.
    void Key(uint8_t ch, uint8_t code);
    // Whether every card is found (the next step announces the win).
    bool Won() const;

    int Attempts() const { return attempts_; }
    bool FirstMarked() const { return firstMarked_; }
    bool ComparePending() const { return comparePending_; }
    // Whether card i (1-based) is found.
    bool Found(int i) const { return found_[static_cast<size_t>(i)]; }
    // The first difference from the game's state, or empty.
    std::string Differs(const game::GameState& state) const;

  private:
    int Cursor() const { return (row_ - 1) * cols_ + col_; }

    int rows_;
    int cols_;
    int cards_;
    std::vector<std::string> board_;  // 1-based
    std::vector<bool> found_;
    int row_ = 1;
    int col_ = 1;
    int attempts_ = 0;
    bool firstMarked_ = false;
    bool comparePending_ = false;
    int firstIndex_ = 0;
};

}  // namespace fuzz
