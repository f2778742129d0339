// Nothing but the game writes on the game's screen in a terminal: what a library writes to
// standard error goes to the log in the state folder, and after a resize or a stop and continue
// the whole screen is written again, so whatever another writer left on the terminal is gone.
// Run against the built program on a terminal of its own; the disturbances come from outside,
// through the program's own standard error and output.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/sdl/testing/program_drive.h"
#include "platform/testing/scratch_folder.h"
#include "platform/tty/testing/pty_process.h"

namespace platform::tty {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using sdl::testing::ProgramDrive;
using testing::PtyProcess;
using testing::TerminalScreen;

constexpr auto kLimit = 60s;
constexpr char kLibraryNoise[] = "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\n";

// Writes `bytes` to descriptor `fd` of process `pid`, as a library inside it or another writer
// on its terminal would.
void WriteToDescriptor(pid_t pid, int fd, const std::string& bytes) {
    const std::string path = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const int out = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(out, 0) << path;
    EXPECT_EQ(write(out, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(out);
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Disturbance {
    const char* name;
    // Signals sent after the scribble is on the screen (the first, the second once the
    // program stands still).
    int before;
    int after;
};

TEST(ScreenKeptTest, TheScreenStaysTheGamesWhateverElseWritesToTheTerminal) {
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    if (!fs::exists(program)) GTEST_SKIP() << "the program is not built here";
    ProgramDrive drive({});
    platform::testing::ScratchFolder state;
    PtyProcess game(
        program.string(),
        {"KORVAL_DRIVE_C=" + drive.Path(), "DUPLORA_FRONTEND=terminal", "SDL_AUDIODRIVER=dummy",
         "TERM=xterm", "COLORTERM=", "XDG_STATE_HOME=" + state.Path()});
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitForText("Deseja instruções?", kLimit)) << game.Screen().Text();
    // The game waits for the answer: its screen stands still from here on.
    const std::string shown = game.Screen().Text();

    // A library's complaint, then a scribble by another writer straight on the terminal: once
    // the scribble shows, the complaint would have shown before it.
    WriteToDescriptor(game.Pid(), 2, kLibraryNoise);
    const Disturbance disturbances[] = {
        {"resize", SIGWINCH, 0},
        {"stop and continue", SIGSTOP, SIGCONT},
        {"stop request", SIGTSTP, 0},
    };
    for (const Disturbance& d : disturbances) {
        const std::string scribble = std::string("rabisco de ") + d.name;
        WriteToDescriptor(game.Pid(), 1, "\x1b[12;20H" + scribble);
        ASSERT_TRUE(game.WaitForText(scribble, kLimit)) << d.name;
        EXPECT_FALSE(game.Screen().Shows("cannot find card")) << game.Screen().Text();
        kill(game.Pid(), d.before);
        if (d.after != 0) kill(game.Pid(), d.after);
        EXPECT_TRUE(
            game.WaitFor([&](const TerminalScreen& s) { return s.Text() == shown; }, kLimit))
            << d.name << "\n"
            << game.Screen().Text();
    }
    EXPECT_EQ(game.Output().find("cannot find card"), std::string::npos);
    const std::string log = ReadFile(fs::path(state.Path()) / "duplora" / "duplora.log");
    EXPECT_NE(log.find(kLibraryNoise), std::string::npos) << log;

    // The keyboard is the game's again after all that.
    game.Type("n");
    EXPECT_TRUE(game.WaitForText("Gerando tabuleiro...", kLimit)) << game.Screen().Text();
}

}  // namespace
}  // namespace platform::tty
