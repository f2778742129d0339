// One whole game played at a terminal against the built program: start it on a terminal of
// its own with a drive folder whose object list the test wrote, answer the questions, walk
// the board in the review reading each card from the screen, then find every pair. The test
// waits only for what the screen shows; its time limits only keep a broken build from hanging.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/tty/testing/pty_process.h"

namespace platform::tty {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::PtyProcess;
using testing::TerminalScreen;

constexpr auto kStartLimit = 120s;
constexpr auto kStepLimit = 30s;

const char* const kUp = "\x1b[A";
const char* const kDown = "\x1b[B";
const char* const kRight = "\x1b[C";
const char* const kLeft = "\x1b[D";

// A copy of the program's drive folder with an object list of ten animals: the 4x4 board
// takes the first eight.
class ScratchDrive {
  public:
    explicit ScratchDrive(const fs::path& base)
        : path_(fs::temp_directory_path() / ("duplora-terminal-" + std::to_string(getpid()))) {
        fs::remove_all(path_);
        fs::copy(base, path_, fs::copy_options::recursive);
        std::ofstream list(path_ / "tarvel" / "duplora.mem", std::ios::binary | std::ios::trunc);
        for (const char* word : {"gato", "cachorro", "pato", "vaca", "cavalo", "porco", "bode",
                                 "galinha", "abelha", "sapo"}) {
            list << word << "\r\n";
        }
    }
    ~ScratchDrive() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

// Whether the drive folder holds the configuration and a unit database for the voice.
bool HasVoice(const fs::path& drive) {
    std::error_code error;
    if (!fs::exists(drive / "WINDOWS" / "KORVAL.INI", error)) return false;
    for (const auto& entry : fs::directory_iterator(drive / "tarvel" / "som" / "difones", error)) {
        std::string extension = entry.path().extension().string();
        for (char& c : extension)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (extension == ".IND") return true;
    }
    return false;
}

// The row index of `text` among the rows that are followed by `next`; -1 when none.
int FindRowPair(const TerminalScreen& screen, const std::string& text, const std::string& next) {
    for (int row = 1; row + 1 < 25; ++row) {
        if (screen.Row(row) == text && screen.Row(row + 1) == next) return row;
    }
    return -1;
}

// Arrow keys that take the cursor from (row, col) to (to_row, to_col).
std::string Moves(int& row, int& col, int to_row, int to_col) {
    std::string keys;
    for (; row < to_row; ++row)
        keys += kDown;
    for (; row > to_row; --row)
        keys += kUp;
    for (; col < to_col; ++col)
        keys += kRight;
    for (; col > to_col; --col)
        keys += kLeft;
    return keys;
}

TEST(GameOnTerminalTest, WholeGamePlayedAtTheTerminal) {
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    const fs::path baseDrive = fs::path(DUPLORA_BINARY_DIR) / "drive";
    if (!fs::exists(program) || !HasVoice(baseDrive)) {
        GTEST_SKIP() << "the program and its voice kit are not built here";
    }
    ScratchDrive drive(baseDrive);
    PtyProcess game(program.string(),
                    {"KORVAL_DRIVE_C=" + drive.Path().string(), "DUPLORA_FRONTEND=terminal",
                     "SDL_AUDIODRIVER=dummy", "TERM=xterm", "COLORTERM="});
    ASSERT_TRUE(game.Started());

    // A voice that cannot start says so and waits for Enter: no need to wait any longer.
    game.WaitFor(
        [](const TerminalScreen& s) {
            return s.Shows("Deseja instruções?") || s.Shows("Erro de inicialização");
        },
        kStartLimit);
    ASSERT_TRUE(game.Screen().Shows("Deseja instruções?")) << game.Screen().Text();
    // No instructions, and the 4x4 board: typed ahead, the choice silences the menu.
    game.Type("n1");
    ASSERT_TRUE(game.WaitForText("ESC termina a revisão.", kStepLimit)) << game.Screen().Text();

    // Review: every card in turn, each followed by K and L so that the screen says which
    // card the word above belongs to ("k3" and "l2" under it).
    std::map<std::string, std::vector<std::pair<int, int>>> cards;
    for (int row = 1; row <= 4; ++row) {
        for (int step = 0; step < 4; ++step) {
            const int col = row % 2 == 1 ? 1 + step : 4 - step;
            const std::string move = step > 0  ? (row % 2 == 1 ? kRight : kLeft)
                                     : row > 1 ? kDown
                                               : "\r";  // Enter says the first card again
            game.Type(move + "kl");
            const std::string k = "k" + std::to_string(col);
            const std::string l = "l" + std::to_string(row);
            ASSERT_TRUE(game.WaitFor(
                [&](const TerminalScreen& s) { return FindRowPair(s, k, l) > 0; }, kStepLimit))
                << "card " << row << "," << col << "\n"
                << game.Screen().Text();
            const int at = FindRowPair(game.Screen(), k, l);
            cards[game.Screen().Row(at - 1)].push_back({row, col});
        }
    }
    ASSERT_EQ(cards.size(), 8u) << game.Screen().Text();
    for (const auto& [word, places] : cards) {
        ASSERT_EQ(places.size(), 2u) << word;
    }
    // Esc ends the review, saying the last card (4,1) once more. A terminal tells Esc from
    // the start of a key sequence only by the pause after it, so the next keys wait for that.
    const std::string lastWord = game.Screen().Row(FindRowPair(game.Screen(), "k1", "l4") - 1);
    game.Type("\x1b");
    ASSERT_TRUE(game.WaitFor(
        [&](const TerminalScreen& s) {
            const int at = FindRowPair(s, "k1", "l4");
            return at > 0 && at + 2 < 25 && s.Row(at + 2) == lastWord;
        },
        kStepLimit))
        << game.Screen().Text();

    // Play: each pair, marked with Enter on both cards, without a miss.
    int row = 1;
    int col = 1;
    size_t pairsLeft = cards.size();
    for (const auto& [word, places] : cards) {
        std::string keys = Moves(row, col, places[0].first, places[0].second) + "\r";
        keys += Moves(row, col, places[1].first, places[1].second) + "\r";
        if (--pairsLeft == 0) {
            // A key waiting silences the win and the goodbye; the end reads it out unused.
            game.Type(keys + " ");
            break;
        }
        // The pair is found when its word is said twice; K and L then mark the spot.
        game.Type(keys + "kl");
        const std::string mark = "k" + std::to_string(col) + "l" + std::to_string(row);
        ASSERT_TRUE(game.WaitFor(
            [&](const TerminalScreen& s) {
                for (int r = 2; r < 25; ++r) {
                    if (s.Row(r) == mark && s.Row(r - 1) == word && s.Row(r - 2) == word) {
                        return true;
                    }
                }
                return false;
            },
            kStepLimit))
            << word << "\n"
            << game.Screen().Text();
    }

    EXPECT_EQ(game.WaitForExit(kStepLimit), 0) << game.Screen().Text();
    EXPECT_TRUE(game.EverShowed("Você fez: 0 tentativas"));
    EXPECT_TRUE(game.EverShowed("Fim do Duplora."));
    // The terminal was given back: the main screen and its cursor are there again.
    const std::string& out = game.Output();
    EXPECT_NE(out.rfind("\x1b[?1049l"), std::string::npos);
    EXPECT_GT(out.rfind("\x1b[?25h"), out.rfind("\x1b[?25l"));
}

}  // namespace
}  // namespace platform::tty
