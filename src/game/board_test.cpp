// The board's generator, starting line, filling and shuffle.
#include "game/board.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {
namespace {

// Returns a seed source that cycles through seeds in order. The counter sits behind a shared
// pointer, so every copy of the function, including the one stored in BoardRandom, advances the
// same position.
std::function<uint32_t()> SeedSequence(std::vector<uint32_t> seeds) {
    auto next = std::make_shared<size_t>(0);
    return [seeds, next] { return seeds[(*next)++ % seeds.size()]; };
}

TEST(BoardRandomTest, ReseedsBeforeEveryDraw) {
    struct Case {
        uint32_t seed;
        uint32_t n;
        uint32_t expected;
    };
    // Each expected value is the generator's result for that seed and bound. The first draw, made
    // under seed + 1, is thrown away.
    for (const Case& c : {Case{7, 10, 2}, Case{9, 10, 2}, Case{11, 100, 34},
                          Case{123456789, 250, 135}, Case{0xFFFFFFFF, 54, 52}}) {
        // A different seed before the case's own, so the draw must come from a fresh reseed.
        BoardRandom random(SeedSequence({c.seed + 1, c.seed}));
        random.Draw(c.n);
        EXPECT_EQ(random.Draw(c.n), c.expected) << "seed " << c.seed;
    }
}

TEST(BoardRandomTest, DrawOfZeroIsZero) {
    BoardRandom random(SeedSequence({99}));
    EXPECT_EQ(random.Draw(0), 0u);
}

// With one repeated seed only the first draw seeds the generator, so the six values are
// consecutive outputs of one sequence rather than six copies of one number.
TEST(BoardRandomTest, UnchangedSeedContinuesTheSequence) {
    BoardRandom random(SeedSequence({12345}));
    std::vector<uint32_t> draws;
    for (int i = 0; i < 6; ++i)
        draws.push_back(random.Draw(100));
    EXPECT_EQ(draws, (std::vector<uint32_t>{38, 28, 7, 55, 63, 34}));
}

TEST(BoardTest, ShapeForKey) {
    struct Case {
        uint8_t key;
        int rows;
        int cols;
    };
    // Keys 27 and 13 are the Escape and Enter codes the game uses, and 0 stands for a key with no
    // character. All of them fall back to 4x4.
    for (const Case& c : {Case{'1', 4, 4}, Case{'2', 6, 5}, Case{'3', 9, 6}, Case{'4', 4, 4},
                          Case{27, 4, 4}, Case{13, 4, 4}, Case{0, 4, 4}}) {
        BoardShape shape = ShapeForKey(c.key);
        EXPECT_EQ(shape.rows, c.rows) << int(c.key);
        EXPECT_EQ(shape.cols, c.cols) << int(c.key);
    }
}

GameState StateWithList(int lines, BoardShape shape) {
    GameState state;
    state.objectList.assign(1, "");
    for (int i = 1; i <= lines; ++i)
        state.objectList.push_back("w" + std::to_string(i));
    state.objectCount = lines;
    SetShape(state, shape);
    return state;
}

TEST(BoardTest, EnoughObjectsNeedsHalfTheCardsAndTwo) {
    struct Case {
        int lines;
        BoardShape shape;
        bool enough;
    };
    // The thresholds 10, 17 and 29 are 16/2+2, 30/2+2 and 54/2+2, and one line fewer must fail.
    for (const Case& c : {Case{0, {4, 4}, false}, Case{9, {4, 4}, false}, Case{10, {4, 4}, true},
                          Case{16, {6, 5}, false}, Case{17, {6, 5}, true}, Case{28, {9, 6}, false},
                          Case{29, {9, 6}, true}}) {
        EXPECT_EQ(HasEnoughObjects(StateWithList(c.lines, c.shape)), c.enough) << c.lines;
    }
}

// A frozen clock gives the same seed for every draw; the loop must still find a line.
TEST(BoardTest, StartingLineStaysInsideTheListEvenWithAFrozenClock) {
    struct Case {
        int lines;
        BoardShape shape;
    };
    for (const Case& c :
         {Case{10, {4, 4}}, Case{29, {9, 6}}, Case{30, {9, 6}}, Case{250, {6, 5}}}) {
        GameState state = StateWithList(c.lines, c.shape);
        const int half = state.cardCount / 2;
        for (uint32_t seed : {0u, 1u, 77u, 0xFFFFFFFFu}) {
            BoardRandom random(SeedSequence({seed}));
            int start = DrawStartingLine(state, random);
            EXPECT_GE(start, 1) << c.lines << " seed " << seed;
            // With 10 lines on a 4x4 board both bounds meet at 1, so every seed must give exactly
            // start 1.
            EXPECT_LE(start, c.lines - 1 - half) << c.lines << " seed " << seed;
        }
    }
}

TEST(BoardTest, FillAndShuffleKeepEveryWordOnExactlyTwoCards) {
    GameState state = StateWithList(40, {9, 6});
    uint32_t clock = 5;
    // Each draw advances the clock by 997, so every draw reseeds the generator.
    BoardRandom random([&] { return clock += 997; });
    FillBoard(state, 3);
    EXPECT_EQ(state.board[1], "w3");
    EXPECT_EQ(state.board[27], "w29");
    EXPECT_EQ(state.board[28], "w3");
    for (int pass = 0; pass < state.cardCount; ++pass)
        ShufflePass(state, random);

    std::map<std::string, int> counts;
    for (int i = 1; i <= state.cardCount; ++i)
        ++counts[state.board[static_cast<size_t>(i)]];
    EXPECT_EQ(counts.size(), 27u);
    for (const auto& [word, count] : counts)
        EXPECT_EQ(count, 2) << word;
    // Index 55 lies past the 54 cards, and neither FillBoard nor the shuffle writes there.
    EXPECT_TRUE(state.board[55].empty());
}

TEST(BoardTest, ShufflePassSwapsWithDrawnPartners) {
    GameState state;
    SetShape(state, {4, 4});
    const std::string cards = "ABCDEFGHabcdefgh";
    for (int i = 1; i <= 16; ++i)
        state.board[static_cast<size_t>(i)] = cards.substr(i - 1, 1);
    uint32_t clock = 0;
    // A clock that moves by 1000 on each draw forces a reseed for every one of the 16 draws in the
    // pass.
    BoardRandom random([&] { return clock += 1000; });
    ShufflePass(state, random);
    std::string result;
    for (int i = 1; i <= 16; ++i)
        result += state.board[static_cast<size_t>(i)];
    EXPECT_EQ(result, "DhcHEfaFGBebgACd");
}

}  // namespace
}  // namespace game
