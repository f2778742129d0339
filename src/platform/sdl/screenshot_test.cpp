// The real program on an X display of its own: the test starts Xvfb on a free display number,
// runs `duplora` there in its window with a drive whose KORVAL.INI sets a blue background and
// yellow text, and reads the first screen from the file Xvfb keeps its screen in (-fbdir), so
// what is checked is what the X server shows. The top line is compared pixel for pixel with the
// same text drawn by the SDL window here, in cells of the same font.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/sdl/testing/program_drive.h"
#include "platform/sdl/testing/x_display.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadLog;

constexpr Rgb kBackground{0, 0, 255};  // CORFUNDO=1
constexpr Rgb kText{255, 255, 0};      // CORLETRA=14
constexpr auto kFirstScreenLimit = 60s;
const char kFirstLine[] =
    "Deseja instru\xe7\xf5"
    "es?";  // Windows-1252

TEST(ScreenshotTest, FirstScreenOnAnXDisplay) {
    const std::string xvfb = testing::FindInPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    ASSERT_TRUE(fs::exists(program)) << program;

    const testing::TopLine expected = testing::DrawTopLine(kFirstLine, 16, kText, kBackground);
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
    testing::XvfbDisplay display(xvfb, drive.Path() + "/x");
    ASSERT_GE(display.Number(), 0) << ReadLog(display.Log());
    const std::string game_log = drive.Path() + "/duplora.log";
    auto game = testing::StartProgram(display, drive.Path(), game_log);
    ASSERT_TRUE(game->Started());

    // The first screen stays while the program waits for the answer to its question.
    const testing::TopLineSeen seen =
        testing::WaitForTopLine(display, *game, expected, kBackground, kFirstScreenLimit);
    EXPECT_TRUE(game->Running()) << ReadLog(game_log);
    EXPECT_EQ(seen.window.right - seen.window.left, 80 * width) << ReadLog(game_log);
    EXPECT_EQ(seen.window.bottom - seen.window.top, 25 * height);
    EXPECT_EQ(seen.differing, 0) << "pixels of the top line that differ";
}

}  // namespace
}  // namespace platform::sdl
