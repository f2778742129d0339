// The memory game: start-up, the object list, the board menu and its generation, the review
// phase with every card open, the play phase, and the one way the program ends (EndGame).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "game/board.h"
#include "game/game_state.h"
#include "game/object_list.h"
#include "platform/paths.h"
#include "speech/speech_layer.h"

namespace game {

// The fixed names of the game.
inline constexpr std::string_view kSoundFolder = "C:\\tarvel\\som\\Duplora";
inline constexpr std::string_view kObjectListFile = "C:\\tarvel\\duplora.mem";

// Exit codes of the runs that cannot start (a normal end is 0).
constexpr int kExitSoundFolderMissing = 3;
constexpr int kExitObjectListUnreadable = 5;

class Game {
  public:
    // `seed` gives the value the generator is reseeded from before every draw (the app passes
    // the low 32 bits of the performance counter). `paths` is the one the speech layer uses, so
    // the sound folder made current here is where the game's sounds are found.
    Game(speech::SpeechLayer& speech, platform::Paths& paths, std::function<uint32_t()> seed);

    [[noreturn]] void RunGame();
    void StartUp();
    void ShowInstructions();
    [[noreturn]] void EndGame();

    void LoadObjectList();
    void ChooseAndBuildBoard();
    void ShufflePass();

    void MoveCursor(uint8_t ch, uint8_t code);
    void ReviewStep();
    void PlayStep();
    void CheckWin();
    [[noreturn]] void AnnounceWin();

    GameState& State() { return state_; }
    const GameState& State() const { return state_; }

  private:
    void WriteEmptyLine();
    void SayFound();
    void SayNumberLine(int n);
    void CompareOrMark(uint8_t ch);
    [[noreturn]] void EndWithMessage(std::string_view message);
    [[noreturn]] void StopWithError(const std::string& line, int exit_code);

    speech::SpeechLayer& speech_;
    console::Console& console_;
    platform::Paths& paths_;
    BoardRandom random_;
    GameState state_;
};

}  // namespace game
