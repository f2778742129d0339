// The Braille keyboard in the terminal: a terminal gives each key's release with its press, so
// no chord can be held and the keyboard is off there whatever KORVAL.INI says, and a player who
// configured it is told so once, on the ordinary screen before the game's. Run against the built
// program on a terminal of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/sdl/testing/program_drive.h"
#include "platform/tty/testing/pty_process.h"
#include "platform/tty/tty_front_end.h"

namespace platform::tty {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sdl::testing::ProgramDrive;
using testing::PtyProcess;

class BrailleInTerminalTest : public ::testing::TestWithParam<int> {};

TEST_P(BrailleInTerminalTest, NoticeOnlyWhereConfiguredAndLettersTypeThemselves) {
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    if (!fs::exists(program)) GTEST_SKIP() << "the program is not built here";
    const int mode = GetParam();
    ProgramDrive drive({.brailleMode = mode});
    PtyProcess game(program.string(),
                    {"KORVAL_DRIVE_C=" + drive.Path(), "DUPLORA_FRONTEND=terminal",
                     "SDL_AUDIODRIVER=dummy", "TERM=xterm", "COLORTERM="});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForText("Deseja instruções?", 60s)) << game.Screen().Text();

    const std::string& out = game.Output();
    const size_t game_screen = out.find("\x1b[?1049h");
    ASSERT_NE(game_screen, std::string::npos);
    EXPECT_EQ(out.find(kTerminalLimitsNotice) < game_screen, mode != 0) << out.substr(0, 200);
    EXPECT_EQ(out.find(kTerminalLimitsNotice, game_screen), std::string::npos);

    // The terminal releases every key as soon as it is pressed; in Braille mode the S key would
    // be a chord of dot 3 alone, an apostrophe, and the instructions would not start.
    game.Type("s");
    ASSERT_TRUE(game.WaitForText("Comandos durante o jogo:", 30s)) << game.Screen().Text();

    // Neither pair of mode keys (Ctrl+Alt+F11, Ctrl+Shift+F11) turns it on here: K still asks
    // for the column instead of typing dot 5.
    game.Type("1");
    ASSERT_TRUE(game.WaitForText("ESC termina a revisão.", 30s)) << game.Screen().Text();
    game.Type("\x1b[23;7~\x1b[23;6~k");
    EXPECT_TRUE(game.WaitFor([](const testing::TerminalScreen& s) { return s.Shows("k1"); }, 30s))
        << game.Screen().Text();
}

INSTANTIATE_TEST_SUITE_P(Modes, BrailleInTerminalTest, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace platform::tty
