// The memory game: start-up, the object list, the board menu and its generation, the review
// phase with every card open, the play phase, and the one way the program ends (EndGame).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"
#include "platform/random.h"
#include "speech/speech_layer.h"

namespace game {

constexpr int kMaxObjects = 250;
constexpr int kBoardCapacity = 100;
constexpr size_t kHeldWordLength = 20;

// The game's one state record. Indexes are 1-based; entry 0 of the arrays is unused.
struct GameState {
    std::vector<std::string> objectList;  // objectList[1..objectCount]
    int objectCount = 0;
    int rows = 0;
    int cols = 0;
    int cardCount = 0;
    std::array<std::string, kBoardCapacity + 1> board;
    std::array<std::string, kBoardCapacity + 1> found;
    int cursorRow = 1;
    int cursorCol = 1;
    int cursorIndex = 1;
    int attempts = 0;
    bool reviewing = false;
    bool playing = false;
    bool firstMarked = false;
    int firstIndex = 0;
    std::string firstWord;
    int secondIndex = 0;
    std::string secondWord;
    bool comparePending = false;
};

// The fixed names of the game.
inline constexpr std::string_view kSoundFolder = "C:\\tarvel\\som\\Duplora";
inline constexpr std::string_view kObjectListFile = "C:\\tarvel\\duplora.mem";
inline constexpr std::string_view kTitle = "Duplora";

// Reads the object list file's lines (Windows-1252, or UTF-8 converted when the whole file is
// valid UTF-8 with bytes above 127); a line ends at CR, LF or both, byte 26 ends the file.
std::vector<std::string> ReadObjectLines(const std::string& bytes);

class Game {
public:
    // `seed` gives the value the generator is reseeded from before every draw.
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

private:
    uint32_t Draw(uint32_t n);
    void SayFound();
    speech::SpeechLayer& speech_;
    console::Console& console_;
    platform::Paths& paths_;
    std::function<uint32_t()> seed_;
    platform::Lcg random_;
    GameState state_;
};

}  // namespace game
