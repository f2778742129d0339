// The scripted whole program in an SDL window, and the keys that walk its board.
#include "platform/sdl/testing/window_game.h"

#include <map>
#include <vector>

namespace platform::sdl::testing {

// Members are built in declaration order, so the drive folder, the host and the sound objects all
// exist before the program, and the program's drive C: is the drive folder.
WindowGame::WindowGame(const DriveSetup& setup, std::function<void(int)> ending,
                       std::function<void(const std::string&)> stalled,
                       servers::EngineFactory engines)
    : drive(setup),
      window(sdl),
      host(sdl, std::move(ending), std::move(stalled)),
      audio(host),
      waveOut(audio),
      tones(audio),
      program({host, window, waveOut, tones, true, std::move(engines)}, {{'C', drive.Path()}}) {
    sdl.AttachWindow(&window);
    // Watch runs here, before Run, as ScriptedHost requires.
    host.Watch(program.console);
}

// Only queues key steps and moves the script's own cursor, without checking the board's edges:
// from (1,1) to (3,2) it queues Down, Down, Right.
void WindowGame::Walk(int to_row, int to_col) {
    for (; row_ < to_row; ++row_)
        host.Key(SDLK_DOWN);
    for (; row_ > to_row; --row_)
        host.Key(SDLK_UP);
    for (; col_ < to_col; ++col_)
        host.Key(SDLK_RIGHT);
    for (; col_ > to_col; --col_)
        host.Key(SDLK_LEFT);
}

void WindowGame::ThenFindAllPairs(std::function<void()> mark) {
    if (!mark) mark = [this] { host.Key(SDLK_RETURN); };
    // Inside a Call, the board is read when this step plays at the play phase's key wait, not when
    // the script is written.
    host.Call([this, mark] {
        StartPhase();
        const game::GameState& state = program.game.State();
        std::map<std::string, std::vector<int>> cards;
        // Board positions run from 1 to cardCount.
        for (int i = 1; i <= state.cardCount; ++i)
            cards[state.board[static_cast<size_t>(i)]].push_back(i);
        // Cards are grouped by word, so the two cards of a pair are marked one after the other;
        // std::map orders the words alphabetically.
        for (const auto& [word, indexes] : cards) {
            for (const int index : indexes) {
                // With 4 columns, card 6 is row 5 / 4 + 1 = 2, column 5 % 4 + 1 = 2.
                Walk((index - 1) / state.cols + 1, (index - 1) % state.cols + 1);
                mark();
            }
        }
    });
}

}  // namespace platform::sdl::testing
