// The board: its size from the menu key, the window of consecutive object-list lines it uses,
// and the shuffle, all drawn from the game's random generator.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "game/game_state.h"
#include "platform/random.h"

namespace game {

// The generator of the board, reseeded from the clock before every draw. A clock that has not
// moved since the previous draw would give the same number again, and the starting-line loop
// would never end; an unchanged seed therefore continues the generator's sequence instead.
class BoardRandom {
  public:
    explicit BoardRandom(std::function<uint32_t()> seed) : seed_(std::move(seed)) {}
    // A number in [0, n); 0 when n is 0.
    uint32_t Draw(uint32_t n);

  private:
    std::function<uint32_t()> seed_;
    platform::Lcg lcg_;
    std::optional<uint32_t> lastSeed_;
};

struct BoardShape {
    int rows = 4;
    int cols = 4;
};

// "2" gives 6x5, "3" gives 9x6, every other key 4x4.
BoardShape ShapeForKey(uint8_t ch);

// Sets rows, cols and cardCount.
void SetShape(GameState& state, BoardShape shape);

// Whether the list has a starting line for the board: at least cardCount / 2 + 2 lines, since
// the window of words never reaches the last two lines of the list.
bool HasEnoughObjects(const GameState& state);

// Draws the first line s of the window (s >= 1, s + cardCount / 2 <= objectCount - 1). Call only
// when HasEnoughObjects holds.
int DrawStartingLine(const GameState& state, BoardRandom& random);

// Puts lines start .. start + h - 1 on cards 1 .. h and again on cards h + 1 .. 2h.
void FillBoard(GameState& state, int start);

// One pass of random swaps: card i with a card j in 1 .. cardCount - 1, for every i.
void ShufflePass(GameState& state, BoardRandom& random);

}  // namespace game
