// Whole games by script: review and play, the cursor and its borders, marking and comparing,
// the score and the win.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/game_run.h"
#include "platform/text_encoding.h"

namespace game {
namespace {

using testing::ContainsRun;
using testing::GameRun;
using testing::GameSetup;
using testing::NumberedList;
using Log = std::vector<std::string>;
namespace vk = platform::vk;

std::string Word(const GameState& state, int index) {
    return platform::Cp1252ToUtf8(state.board[static_cast<size_t>(index)]);
}

const Log kGoodbye = {"Obrigado por jogar o Duplora.", "Fim do Duplora."};

// The first card with a word, and the first card with another word.
int FirstWordCard(const GameState& state) {
    int i = 1;
    while (state.board[static_cast<size_t>(i)].empty())
        ++i;
    return i;
}
int OtherWordCard(const GameState& state, int card) {
    int i = 1;
    while (state.board[static_cast<size_t>(i)].empty() ||
           state.board[static_cast<size_t>(i)] == state.board[static_cast<size_t>(card)]) {
        ++i;
    }
    return i;
}

TEST(PlayTest, PerfectFourByFourGame) {
    GameRun run(GameSetup{NumberedList(12), false, true, 7});
    run.ChooseBoard("1");
    run.ThenPlay([&](const GameState& state) { run.FindAllPairs(state); });
    EXPECT_EQ(run.Run().exitCode, 0);

    const GameState& state = run.State();
    const Log& log = run.Log();
    const Log opening = {"Duplora - O jogo da memória",
                         "Deseja instruções?",
                         "Gerando tabuleiro...",
                         "Selecione um tabuleiro para o jogo:",
                         "Tecle:",
                         "1 para 4x4 - 16 peças",
                         "2 para 6x5 - 30 peças",
                         "3 para9x6 - 54 peças",
                         "Use as setas para conhecer o tabuleiro, ESC termina a revisão.",
                         Word(state, 1)};
    ASSERT_GE(log.size(), opening.size());
    EXPECT_EQ(Log(log.begin(), log.begin() + static_cast<long>(opening.size())), opening);

    EXPECT_EQ(run.Count("<ACERTO>"), 8);
    EXPECT_EQ(run.Count("<bump>"), 0);
    // The win follows the last pair's "ACERTO" without another key.
    const std::string last = platform::Cp1252ToUtf8(state.firstWord);
    const Log ending = {"<ACERTO>",  last,       "<GANHOU>", "Você fez: 0 tentativas",
                        kGoodbye[0], kGoodbye[1]};
    ASSERT_GE(log.size(), ending.size());
    EXPECT_EQ(Log(log.end() - static_cast<long>(ending.size()), log.end()), ending);
    for (int i = 1; i <= 16; ++i)
        EXPECT_EQ(state.found[i], state.board[i]) << i;
    EXPECT_NE(run.Screen().find("Obrigado por jogar o Duplora.\nFim do Duplora."),
              std::string::npos);
}

// A failed comparison, an unmarking while waiting for the partner, and an unmarking of the
// first card of the pair just found each count one attempt; found pairs count none.
TEST(PlayTest, SixByFiveGameCountsFailuresAndUnmarkings) {
    std::string list = NumberedList(20);
    list.replace(list.find("palavra 5\r\n"), 9, "");  // an empty word, found from the start
    GameRun run(GameSetup{list, false, true, 3});
    std::vector<int> a;
    std::vector<int> b;
    run.ChooseBoard("2");
    run.ThenPlay([&](const GameState& state) {
        ASSERT_EQ(state.cardCount, 30);
        const int first = FirstWordCard(state);
        a = testing::CardsWith(state, state.board[static_cast<size_t>(first)]);
        b = testing::CardsWith(state,
                               state.board[static_cast<size_t>(OtherWordCard(state, first))]);
        run.EnterAt(a[0]);
        run.EnterAt(b[0]);  // a failure
        run.Enter();        // b[0] marked first
        run.Enter();        // and unmarked
        run.EnterAt(a[0]);
        run.EnterAt(a[1]);  // the pair
        run.EnterAt(a[0]);  // its first card again: an unmarking
        run.ThenFindAllPairs();
    });
    EXPECT_EQ(run.Run().exitCode, 0);

    const GameState& state = run.State();
    const std::string wa = Word(state, a[0]);
    const std::string wb = Word(state, b[0]);
    EXPECT_TRUE(ContainsRun(run.Log(), {"", wb, "<bump>"})) << "failed comparison";
    EXPECT_TRUE(ContainsRun(run.Log(), {"", wb, "", "<bump>", wb})) << "unmarking";
    EXPECT_TRUE(ContainsRun(run.Log(), {"", wa, "<ACERTO>", wa, "<tick>"})) << "pair";
    EXPECT_TRUE(ContainsRun(run.Log(), {wa, "<bump>", wa})) << "found card unmarked";
    EXPECT_EQ(run.Count("<bump>"), 3);
    EXPECT_EQ(run.Count("<ACERTO>"), 14);  // the empty word's pair is never marked
    EXPECT_TRUE(ContainsRun(run.Log(), {"<GANHOU>", "Você fez: 3 tentativas"}));
}

TEST(PlayTest, EscapeEndsTheReviewAndThenTheGame) {
    GameRun run(GameSetup{NumberedList(10)});
    run.ChooseBoard("1");
    run.Script().Key(vk::kEscape).Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);
    const Log& log = run.Log();
    const Log ending = {"Use as setas para conhecer o tabuleiro, ESC termina a revisão.",
                        Word(run.State(), 1), kGoodbye[0], kGoodbye[1]};
    ASSERT_GE(log.size(), ending.size());
    EXPECT_EQ(Log(log.end() - static_cast<long>(ending.size()), log.end()), ending);
}

// Moves against a border do not happen: a bump, then the card as after a move; keys typed
// ahead against the border are dropped by the bump.
TEST(PlayTest, BordersBumpWithoutWrapping) {
    GameRun run(GameSetup{NumberedList(10)});
    run.ChooseBoard("1");
    auto& script = run.Script();
    script.Key(vk::kLeft);
    script.Key(vk::kUp).AfterMs(0).Key(vk::kUp).AfterMs(0).Key(vk::kUp);
    script.WhenIdle().Key(vk::kRight).Key(vk::kRight).Key(vk::kRight).Key(vk::kRight);
    script.Key(vk::kDown).Key(vk::kDown).Key(vk::kDown).Key(vk::kDown);
    script.Key(vk::kEscape);
    // Play: the cursor is back at (1, 1); a bump says the empty found word twice.
    script.Key(vk::kLeft).Key(vk::kRight).Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);

    const GameState& s = run.State();
    const Log expected = {"Use as setas para conhecer o tabuleiro, ESC termina a revisão.",
                          "<bump>",
                          "",
                          Word(s, 1),  // Left
                          "<bump>",
                          "",
                          Word(s, 1),  // Up, twice more typed ahead
                          "<tick>",
                          Word(s, 2),
                          "<tick>",
                          Word(s, 3),
                          "<tick>",
                          Word(s, 4),
                          "<bump>",
                          "",
                          Word(s, 4),  // Right at column 4
                          "<tick>",
                          Word(s, 8),
                          "<tick>",
                          Word(s, 12),
                          "<tick>",
                          Word(s, 16),
                          "<bump>",
                          "",
                          Word(s, 16),  // Down at row 4
                          Word(s, 16),  // ESC
                          "<bump>",
                          "",
                          "",  // Left in play
                          "<tick>",
                          "",  // Right in play
                          kGoodbye[0],
                          kGoodbye[1]};
    const Log& log = run.Log();
    ASSERT_GE(log.size(), expected.size());
    EXPECT_EQ(Log(log.end() - static_cast<long>(expected.size()), log.end()), expected);
}

// K and L say the column and the row; in the review each ends its line, in play the line
// stays open for what follows.
TEST(PlayTest, ColumnAndRowInBothPhases) {
    GameRun run(GameSetup{NumberedList(10)});
    std::string review_screen;
    std::string play_screen;
    run.ChooseBoard("1");
    run.Walk(2, 3);
    run.Script().Type("K").Type("L").Call([&] { review_screen = run.Screen(); });
    run.Script().Key(vk::kEscape);
    run.StartPhase();
    run.Walk(2, 3);
    run.Script().Type("k").Type("l").Call([&] { play_screen = run.Screen(); });
    run.Script().Key(vk::kEscape);
    EXPECT_EQ(run.Run().exitCode, 0);

    const std::string word = Word(run.State(), 7);
    EXPECT_TRUE(ContainsRun(run.Log(), {word, "3", "2", word})) << "review, then ESC";
    EXPECT_TRUE(ContainsRun(run.Log(), {"<tick>", "", "3", "2", kGoodbye[0]})) << "play";
    // The typed letter is echoed on the screen before the number.
    EXPECT_NE(review_screen.find(word + "\nK3\nL2\n"), std::string::npos) << review_screen;
    EXPECT_NE(play_screen.find("\nk3l2"), std::string::npos) << play_screen;
}

// Marking a found card and then its partner finds the pair again without changing the score.
TEST(PlayTest, MarkingAFoundPairAgain) {
    GameRun run(GameSetup{NumberedList(10), false, true, 11});
    std::vector<int> a;
    run.ChooseBoard("1");
    run.ThenPlay([&](const GameState& state) {
        a = testing::CardsWith(state, state.board[1]);
        run.EnterAt(a[0]);
        run.EnterAt(a[1]);
        run.Enter();  // the second card of the found pair becomes the first card
        run.EnterAt(a[0]);
        run.ThenFindAllPairs();
    });
    EXPECT_EQ(run.Run().exitCode, 0);
    const std::string wa = Word(run.State(), a[0]);
    EXPECT_TRUE(ContainsRun(run.Log(), {"<ACERTO>", wa, wa, wa, wa}));
    EXPECT_TRUE(ContainsRun(run.Log(), {wa, wa, "<ACERTO>", wa}));
    EXPECT_EQ(run.Count("<ACERTO>"), 9);
    EXPECT_TRUE(ContainsRun(run.Log(), {"<GANHOU>", "Você fez: 0 tentativas"}));
}

TEST(PlayTest, BoardOfEmptyWordsIsWonBeforeTheFirstKey) {
    std::string list;
    for (int i = 0; i < 10; ++i)
        list += "\r\n";
    GameRun run(GameSetup{list});
    run.ChooseBoard("1");
    run.Script().Key(vk::kEscape);  // the review's only key; play reads none
    EXPECT_EQ(run.Run().exitCode, 0);
    const Log& log = run.Log();
    const Log ending = {"", "<GANHOU>", "Você fez: 0 tentativas", kGoodbye[0], kGoodbye[1]};
    ASSERT_GE(log.size(), ending.size());
    EXPECT_EQ(Log(log.end() - static_cast<long>(ending.size()), log.end()), ending);
}

// Long words are held and compared whole: words alike in their first 20 characters are no
// pair, and every long pair can be found.
TEST(PlayTest, LongWordsAreComparedWhole) {
    std::string list;
    for (int i = 1; i <= 10; ++i)
        list += "uma palavra bem comprida de numero " + std::to_string(i) + "\n";
    GameRun run(GameSetup{list, false, true, 5});
    std::vector<int> a;
    std::vector<int> b;
    run.ChooseBoard("1");
    run.ThenPlay([&](const GameState& state) {
        a = testing::CardsWith(state, state.board[1]);
        b = testing::CardsWith(state, state.board[static_cast<size_t>(OtherWordCard(state, 1))]);
        run.EnterAt(a[0]);
        run.EnterAt(b[0]);
        run.ThenFindAllPairs();
    });
    EXPECT_EQ(run.Run().exitCode, 0);
    const std::string wa = Word(run.State(), a[0]);
    const std::string wb = Word(run.State(), b[0]);
    EXPECT_GT(wa.size(), 30u);
    EXPECT_TRUE(ContainsRun(run.Log(), {wb, "<bump>"}));
    EXPECT_TRUE(ContainsRun(run.Log(), {wa, "<ACERTO>", wa}));
    EXPECT_EQ(run.Count("<ACERTO>"), 8);
    EXPECT_TRUE(ContainsRun(run.Log(), {"<GANHOU>", "Você fez: 1 tentativas"}));
}

}  // namespace
}  // namespace game
