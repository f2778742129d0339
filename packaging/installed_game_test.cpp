// The game as the package installs it, unpacked into a scratch root by scripts/package-check.sh
// (nothing is installed on the machine): a player whose data folder holds only their own word
// list starts the installed program on a terminal; the program lays out the rest of the
// player's drive folder from the installed one, speaks with the installed voice, deals the
// player's words, and ends with the goodbye. The test waits only for what the screen shows;
// its time limits only keep a broken package from hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"
#include "platform/tty/testing/pty_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::tty::testing::PtyProcess;
using platform::tty::testing::TerminalScreen;

constexpr auto kStartLimit = 120s;
constexpr auto kStepLimit = 30s;

const std::vector<std::string> kPlayersWords = {"jabuti", "tatu",     "capivara", "quati", "tucano",
                                                "arara",  "preguiça", "lontra",   "gambá", "paca"};

// The row index of `text` among the rows that are followed by `next`; -1 when none.
int FindRowPair(const TerminalScreen& screen, const std::string& text, const std::string& next) {
    for (int row = 1; row + 1 < 25; ++row) {
        if (screen.Row(row) == text && screen.Row(row + 1) == next) return row;
    }
    return -1;
}

TEST(InstalledGameTest, APlayersOwnDriveIsLaidOutAndTheirWordsAreDealt) {
    const fs::path root = DUPLORA_PACKAGE_ROOT;
    const fs::path program = root / "usr/games/duplora";
    const fs::path installed = root / "usr/share/games/duplora/drive";
    ASSERT_TRUE(fs::exists(program)) << "the package was not unpacked in " << root;

    platform::testing::ScratchFolder scratch;
    std::string list;
    for (const std::string& word : kPlayersWords)
        list += word + "\r\n";
    scratch.Write("data/duplora/drive/tarvel/duplora.mem", list);
    const fs::path own = scratch.Path() + "/data/duplora/drive";

    // No KORVAL_DRIVE_C: the installed program finds its drive from its own place.
    PtyProcess game(
        program.string(),
        {"KORVAL_DRIVE_C=", "HOME=" + scratch.MakeFolder("home"),
         "XDG_DATA_HOME=" + scratch.Path() + "/data", "XDG_STATE_HOME=" + scratch.Path() + "/state",
         "DUPLORA_FRONTEND=terminal", "SDL_AUDIODRIVER=dummy", "TERM=xterm", "COLORTERM="});
    ASSERT_TRUE(game.Started());
    game.WaitFor(
        [](const TerminalScreen& s) {
            return s.Shows("Deseja instruções?") || s.Shows("Erro de inicialização");
        },
        kStartLimit);
    ASSERT_TRUE(game.Screen().Shows("Deseja instruções?")) << game.Screen().Text();

    // The player's drive: their word list kept, the configuration copied for them to edit,
    // the sounds and the voice linked to the installed ones.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(own / "WINDOWS/KORVAL.INI")));
    EXPECT_TRUE(fs::is_symlink(own / "tarvel/som"));
    EXPECT_TRUE(fs::equivalent(own / "tarvel/som", installed / "tarvel/som"));
    std::ifstream kept(own / "tarvel/duplora.mem", std::ios::binary);
    std::ostringstream keptText;
    keptText << kept.rdbuf();
    EXPECT_EQ(keptText.str(), list);

    // No instructions, the 4x4 board; Enter says the first card, K and L its column and row.
    game.Type("n1");
    ASSERT_TRUE(game.WaitForText("ESC termina a revisão.", kStepLimit)) << game.Screen().Text();
    game.Type("\rkl");
    ASSERT_TRUE(game.WaitFor([](const TerminalScreen& s) { return FindRowPair(s, "k1", "l1") > 0; },
                             kStepLimit))
        << game.Screen().Text();
    const std::string word = game.Screen().Row(FindRowPair(game.Screen(), "k1", "l1") - 1);
    EXPECT_NE(std::find(kPlayersWords.begin(), kPlayersWords.end(), word), kPlayersWords.end())
        << word;

    // ESC ends the review saying the card again; in the game, ESC ends it. A terminal tells
    // Esc from the start of a key sequence only by the pause after it: the second waits.
    game.Type("\x1b");
    ASSERT_TRUE(game.WaitFor(
        [&](const TerminalScreen& s) {
            const int at = FindRowPair(s, "k1", "l1");
            return at > 0 && at + 2 < 25 && s.Row(at + 2) == word;
        },
        kStepLimit))
        << game.Screen().Text();
    game.Type("\x1b");
    EXPECT_EQ(game.WaitForExit(kStepLimit), 0) << game.Screen().Text();
    EXPECT_TRUE(game.EverShowed("Fim do Duplora."));
    // What the libraries wrote went to the player's state folder, not over the game.
    EXPECT_TRUE(fs::exists(scratch.Path() + "/state/duplora/duplora.log"));
}

}  // namespace
