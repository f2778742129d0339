// Board generation: the size, the starting line of the words and the shuffle.
#include "game/board.h"

#include <utility>

namespace game {

// An empty seed source counts as seed 0. Because lastSeed_ starts empty, the first draw always
// seeds the generator. Later draws reseed only when the source returns a new value.
uint32_t BoardRandom::Draw(uint32_t n) {
    uint32_t seed = seed_ ? seed_() : 0;
    if (seed != lastSeed_) {
        lcg_.Seed(seed);
        lastSeed_ = seed;
    }
    return lcg_.Draw(n);
}

BoardShape ShapeForKey(uint8_t ch) {
    switch (ch) {
        case '2':
            return {6, 5};
        case '3':
            return {9, 6};
        default:
            return {4, 4};
    }
}

void SetShape(GameState& state, BoardShape shape) {
    state.rows = shape.rows;
    state.cols = shape.cols;
    state.cardCount = shape.rows * shape.cols;
}

bool HasEnoughObjects(const GameState& state) {
    // A 4x4 board (16 cards) needs 10 lines, a 6x5 board needs 17 and a 9x6 board needs 29.
    return state.objectCount >= state.cardCount / 2 + 2;
}

int DrawStartingLine(const GameState& state, BoardRandom& random) {
    const int half = state.cardCount / 2;
    // The generator runs through every state, so some draw lands above h.
    for (;;) {
        // A draw d in [0, objectCount) gives start d - half, and only d > half is kept, so start
        // runs from 1 to objectCount - 1 - half. For example, with 10 lines on a 4x4 board only d
        // = 9 succeeds, giving start 1.
        int start = static_cast<int>(random.Draw(static_cast<uint32_t>(state.objectCount))) - half;
        if (start >= 1) return start;
    }
}

void FillBoard(GameState& state, int start) {
    const int half = state.cardCount / 2;
    for (int i = 1; i <= half; ++i) {
        const std::string& word = state.objectList[static_cast<size_t>(start + i - 1)];
        state.board[static_cast<size_t>(i)] = word;
        state.board[static_cast<size_t>(half + i)] = word;
    }
}

void ShufflePass(GameState& state, BoardRandom& random) {
    const int count = state.cardCount;
    for (int i = 1; i <= count; ++i) {
        int j = 1 + static_cast<int>(random.Draw(static_cast<uint32_t>(count - 1)));
        std::swap(state.board[static_cast<size_t>(i)], state.board[static_cast<size_t>(j)]);
    }
}

}  // namespace game
