// The game's one state record: the object list, the board and its found words, the cursor, the
// score and the marking state of the play phase. Indexes are 1-based; entry 0 is unused.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace game {

constexpr int kMaxObjects = 250;
constexpr int kBoardCapacity = 100;

struct GameState {
    std::vector<std::string> objectList;  // objectList[1..objectCount]
    int objectCount = 0;
    int rows = 0;
    int cols = 0;
    int cardCount = 0;
    std::array<std::string, kBoardCapacity + 1> board;  // board[1..cardCount], row by row
    std::array<std::string, kBoardCapacity + 1> found;  // the word of a card once paired
    int cursorRow = 1;
    int cursorCol = 1;
    int cursorIndex = 1;
    int attempts = 0;  // failed comparisons and unmarkings
    bool reviewing = false;
    bool playing = false;
    // Marking: nothing (firstMarked and comparePending false), a first card waiting for its
    // partner (both true), or the first card of a pair just found (firstMarked only).
    bool firstMarked = false;
    int firstIndex = 0;
    std::string firstWord;  // whole words are held, so long words can still be paired
    int secondIndex = 0;
    std::string secondWord;
    bool comparePending = false;
};

}  // namespace game
