// The real program on an X display of its own: the test starts Xvfb on a free display number,
// runs `duplora` there in its window with a drive whose KORVAL.INI sets a blue background and
// yellow text, and reads the first screen from the file Xvfb keeps its screen in (-fbdir), so
// what is checked is what the X server shows. The top line is compared pixel for pixel with the
// same text drawn by the SDL window here, in cells of the same font.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/testing/child_process.h"
#include "platform/sdl/testing/program_drive.h"
#include "platform/sdl/testing/xwd_picture.h"
#include "platform/text_encoding.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ChildProcess;

constexpr Rgb kBackground{0, 0, 255};  // CORFUNDO=1
constexpr Rgb kText{255, 255, 0};      // CORLETRA=14
constexpr auto kServerStartLimit = 30s;
constexpr auto kFirstScreenLimit = 60s;
constexpr auto kLookAgain = 100ms;
const char kFirstLine[] =
    "Deseja instru\xe7\xf5"
    "es?";  // Windows-1252

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string ReadLog(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// An X server of the test's own on the first free display, its screen kept in `folder`.
class XvfbDisplay {
  public:
    XvfbDisplay(const std::string& program, const std::string& folder) : folder_(folder) {
        fs::create_directories(folder);
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return;
        // -displayfd: the server picks a free display and writes its number once it listens.
        server_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{program, "-displayfd", std::to_string(ready[1]), "-screen",
                                     "0", "1280x800x24", "-fbdir", folder, "-nolisten", "tcp",
                                     "-br"},
            testing::EnvironmentWith({}, {}), Log(), ready[1]);
        close(ready[1]);
        number_ = ReadNumber(ready[0]);
        close(ready[0]);
    }

    int Number() const { return number_; }
    std::string ScreenFile() const { return folder_ + "/Xvfb_screen0"; }
    std::string Log() const { return folder_ + "/xvfb.log"; }

  private:
    static int ReadNumber(int fd) {
        std::string digits;
        const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd ready{fd, POLLIN, 0};
            if (poll(&ready, 1, 1000) <= 0) continue;
            char c = 0;
            if (read(fd, &c, 1) != 1) break;  // the server ended
            if (c == '\n') break;
            digits += c;
        }
        return digits.empty() ? -1 : std::atoi(digits.c_str());
    }

    std::string folder_;
    std::unique_ptr<ChildProcess> server_;
    int number_ = -1;
};

// The window on the screen: the bounding box of the background colour (the root is black).
Rect FindWindow(const Picture& screen) {
    Rect box{screen.width, screen.height, -1, -1};
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (!(screen.At(x, y) == kBackground)) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box;
}

// Pixels of the top `height` lines of the window at `window` on `screen` that differ from
// `expected`.
int DifferingPixels(const Picture& screen, const Rect& window, const Picture& expected,
                    int height) {
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (!(screen.At(window.left + x, window.top + y) == expected.At(x, y))) ++differing;
        }
    }
    return differing;
}

struct FirstLine {
    Picture picture;  // the whole window; only its first line is drawn
    int cellWidth = 0;
    int cellHeight = 0;
};

// The first line as the console draws it, by the SDL window of this process on SDL's dummy
// driver: the font of the drive's KORVAL.INI, the line's text in one run of 80 cells.
FirstLine DrawFirstLine() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHost host;
    SdlWindow window(host);
    FirstLine line;
    if (!window.VideoReady() || !window.CreateFont({"DejaVu Sans Mono", 0, 16, 0})) return line;
    const FontMetrics metrics = window.MeasureFont();
    line.cellWidth = metrics.aveCharWidth;
    line.cellHeight = metrics.height + metrics.externalLeading;
    if (!window.Create("", {80 * line.cellWidth, 25 * line.cellHeight}, {})) return line;
    std::string text = kFirstLine;
    text.resize(80, ' ');
    window.DrawText(metrics.overhang, 0, text.data(), text.size(), kText, kBackground);
    window.ReadPicture(line.picture);
    return line;
}

TEST(ScreenshotTest, FirstScreenOnAnXDisplay) {
    const std::string xvfb = FindInPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    ASSERT_TRUE(fs::exists(program)) << program;

    const FirstLine expected = DrawFirstLine();
    ASSERT_GT(expected.cellWidth, 0) << SDL_GetError();
    // The expected line itself: text in the cells of the question, background after it.
    const int width = expected.cellWidth;
    const int height = expected.cellHeight;
    const int text_cells = static_cast<int>(std::string(kFirstLine).size());
    int text_pixels = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < 80 * width; ++x) {
            const bool text = expected.picture.At(x, y) == kText;
            text_pixels += text ? 1 : 0;
            if (x >= text_cells * width) {
                ASSERT_FALSE(text) << x << "," << y;
            }
        }
    }
    ASSERT_GT(text_pixels, text_cells);

    testing::ProgramDrive drive({.background = 1, .text = 14, .fontHeight = 16});
    XvfbDisplay display(xvfb, drive.Path() + "/x");
    ASSERT_GE(display.Number(), 0) << ReadLog(display.Log());
    const std::string game_log = drive.Path() + "/duplora.log";
    ChildProcess game({program.string()},
                      testing::EnvironmentWith({"DISPLAY=:" + std::to_string(display.Number()),
                                                "DUPLORA_FRONTEND=window", "SDL_AUDIODRIVER=dummy",
                                                "KORVAL_DRIVE_C=" + drive.Path()},
                                               {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}),
                      game_log);
    ASSERT_TRUE(game.Started());

    // The first screen stays while the program waits for the answer to its question.
    Picture screen;
    Rect window;
    int differing = -1;
    const auto deadline = std::chrono::steady_clock::now() + kFirstScreenLimit;
    while (std::chrono::steady_clock::now() < deadline && game.Running()) {
        if (testing::ReadXwdPicture(display.ScreenFile(), screen)) {
            window = FindWindow(screen);
            if (window.right - window.left == 80 * width &&
                window.bottom - window.top == 25 * height) {
                differing = DifferingPixels(screen, window, expected.picture, height);
                if (differing == 0) break;
            }
        }
        std::this_thread::sleep_for(kLookAgain);
    }
    EXPECT_TRUE(game.Running()) << ReadLog(game_log);
    EXPECT_EQ(window.right - window.left, 80 * width) << ReadLog(game_log);
    EXPECT_EQ(window.bottom - window.top, 25 * height);
    EXPECT_EQ(differing, 0) << "pixels of the top line that differ";
}

}  // namespace
}  // namespace platform::sdl
