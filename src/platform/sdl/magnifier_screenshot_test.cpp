// The right-button magnifier of the real program, seen on an X display of its own: with the
// first screen shown, xdotool presses and holds the right mouse button at a point of the window
// as a user's mouse would. The X server's screen must then show the part of the first picture
// that the magnifier takes for that point, stretched over the whole window, and after the
// release the first picture again.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "platform/sdl/testing/program_drive.h"
#include "platform/sdl/testing/x_display.h"

namespace platform::sdl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::ReadLog;

constexpr Rgb kBackground{0, 0, 255};  // CORFUNDO=1
constexpr Rgb kText{255, 255, 0};      // CORLETRA=14
constexpr int kFactor = 3;             // AMPLIF
constexpr int kFontHeight = 16;        // ALTURALETRA
constexpr auto kFirstScreenLimit = 60s;
constexpr auto kChangeLimit = 30s;
constexpr auto kLookAgain = 100ms;
const char kFirstLine[] =
    "Deseja instru\xe7\xf5"
    "es?";  // Windows-1252

// The source pixels (first, last) that destination pixel `at` of `length` covers when `from`
// source pixels from `start` on are stretched over it.
std::pair<int, int> Covered(int at, int length, int start, int from) {
    const int64_t first = int64_t{at} * from / length;
    const int64_t last = (int64_t{at + 1} * from - 1) / length;
    return {start + static_cast<int>(first), start + static_cast<int>(last)};
}

bool Inside(const Rect& area, int x, int y) {
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

// Pixels of `shown` outside `left_out` that match none of the pixels of `first` they cover when
// `source` is stretched over the whole window. Whichever way a stretch to the nearest pixel
// rounds, each pixel it draws is one of those.
int PixelsOutsideStretch(const Picture& shown, const Picture& first, const Rect& source,
                         const Rect& left_out) {
    if (shown.width != first.width || shown.height != first.height) {
        return first.width * first.height;
    }
    const int from_width = source.right - source.left;
    const int from_height = source.bottom - source.top;
    int outside = 0;
    for (int y = 0; y < shown.height; ++y) {
        const auto [top, bottom] = Covered(y, shown.height, source.top, from_height);
        for (int x = 0; x < shown.width; ++x) {
            if (Inside(left_out, x, y)) continue;
            const auto [left, right] = Covered(x, shown.width, source.left, from_width);
            bool found = false;
            for (int sy = top; sy <= bottom && !found; ++sy) {
                for (int sx = left; sx <= right && !found; ++sx)
                    found = first.At(sx, sy) == shown.At(x, y);
            }
            outside += found ? 0 : 1;
        }
    }
    return outside;
}

// Pixels outside `left_out` that differ between `a` and `b`.
int DifferingPixels(const Picture& a, const Picture& b, const Rect& left_out) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height;
    int differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!Inside(left_out, x, y)) differing += a.At(x, y) == b.At(x, y) ? 0 : 1;
        }
    }
    return differing;
}

// The bounding box of the pixels of `picture` within `area` (the part of it inside the
// picture) that are not background; empty when there are none.
Rect InkBox(const Picture& picture, const Rect& area) {
    const int left = std::max(area.left, 0);
    const int top = std::max(area.top, 0);
    const int right = std::min(area.right, picture.width);
    const int bottom = std::min(area.bottom, picture.height);
    Rect box{right, bottom, left, top};
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (picture.At(x, y) == kBackground) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1),
                   std::max(box.bottom, y + 1)};
        }
    }
    return box.Empty() ? Rect{} : box;
}

// Where the point `at` of the first picture lands when `source` is stretched over `length`.
int EnlargedX(int at, const Rect& source, int length) {
    return static_cast<int>(int64_t{at - source.left} * length / (source.right - source.left));
}
int EnlargedY(int at, const Rect& source, int length) {
    return static_cast<int>(int64_t{at - source.top} * length / (source.bottom - source.top));
}

// The letter in `cell` of `first` shows kFactor times as wide and as high in `held`, in its
// place; the stretch may round its edges by a pixel.
void ExpectLetterEnlarged(const Picture& first, const Picture& held, const Rect& source,
                          const Rect& cell) {
    const Rect letter = InkBox(first, cell);
    ASSERT_FALSE(letter.Empty()) << "the cell from " << cell.left << " has no ink";
    ASSERT_TRUE(letter.left > cell.left && letter.right < cell.right)
        << "the letter touches its neighbours";
    ASSERT_GE(letter.top, source.top) << "the letter is cut by the enlarged part";
    // One pixel inside the enlarged cell, where a rounded edge of a neighbour cannot reach.
    const Rect big = InkBox(held, {EnlargedX(cell.left, source, held.width) + 1,
                                   EnlargedY(cell.top, source, held.height),
                                   EnlargedX(cell.right, source, held.width) - 1,
                                   EnlargedY(cell.bottom, source, held.height)});
    EXPECT_NEAR(big.right - big.left, kFactor * (letter.right - letter.left), 1);
    EXPECT_NEAR(big.bottom - big.top, kFactor * (letter.bottom - letter.top), 1);
    EXPECT_NEAR(big.left, EnlargedX(letter.left, source, held.width), 1);
    EXPECT_NEAR(big.top, EnlargedY(letter.top, source, held.height), 1);
}

// Reads the window at `window` from the screen until `done` holds for it, the program ends or
// the limit passes; the last picture read.
Picture WaitForWindow(const testing::XvfbDisplay& display, testing::ChildProcess& program,
                      const Rect& window, const std::function<bool(const Picture&)>& done) {
    Picture screen;
    Picture shown;
    const auto deadline = std::chrono::steady_clock::now() + kChangeLimit;
    while (std::chrono::steady_clock::now() < deadline && program.Running()) {
        if (display.ReadScreen(screen)) {
            shown = testing::Crop(screen, window);
            if (done(shown)) break;
        }
        std::this_thread::sleep_for(kLookAgain);
    }
    return shown;
}

TEST(MagnifierScreenshotTest, TheRightButtonEnlargesTheWindowOnTheScreenUntilReleased) {
    const std::string xvfb = testing::FindInPath("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    const std::string xdotool = testing::FindInPath("xdotool");
    if (xdotool.empty()) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    ASSERT_TRUE(fs::exists(fs::path(DUPLORA_BINARY_DIR) / "duplora"));
    const testing::TopLine line = testing::DrawTopLine(kFirstLine, kFontHeight, kText, kBackground);
    ASSERT_GT(line.cellWidth, 0) << SDL_GetError();

    testing::ProgramDrive drive(
        {.background = 1, .text = 14, .magnify = kFactor, .fontHeight = kFontHeight});
    testing::XvfbDisplay display(xvfb, drive.Path() + "/x");
    ASSERT_GE(display.Number(), 0) << ReadLog(display.Log());
    const std::string game_log = drive.Path() + "/duplora.log";
    const std::string tool_log = drive.Path() + "/xdotool.log";
    auto game = testing::StartProgram(display, drive.Path(), game_log);
    ASSERT_TRUE(game->Started());

    // The first screen: the question in the top line. The program has written everything it
    // writes before the answer once it waits for the key, which shows as the caret under the
    // start of the second line while the window has the keyboard focus; the focus is given
    // here, since no window manager gives it.
    const testing::TopLineSeen seen =
        testing::WaitForTopLine(display, *game, line, kBackground, kFirstScreenLimit);
    ASSERT_EQ(seen.differing, 0) << ReadLog(game_log);
    const Rect window = seen.window;
    ASSERT_TRUE(testing::RunXdotool(xdotool, display,
                                    {"search", "--sync", "--onlyvisible", "--pid",
                                     std::to_string(game->Pid()), ".", "windowfocus", "--sync"},
                                    tool_log))
        << ReadLog(tool_log);
    const int cw = line.cellWidth;
    const int ch = line.cellHeight;
    const Rect second_line_start{0, ch, cw, 2 * ch};
    const Picture first = WaitForWindow(display, *game, window, [&](const Picture& shown) {
        return !InkBox(shown, second_line_start).Empty();
    });
    // The caret stays where it is while the view is enlarged, drawn over it.
    const Rect caret = InkBox(first, second_line_start);
    ASSERT_FALSE(caret.Empty()) << "no caret: the program does not wait for the answer";

    // A point in "instruções": the part around it that is enlarged holds whole letters of the
    // question and, below them, the empty rows.
    const int x = 12 * cw + cw / 2;
    const int y = ch / 4;
    // The part of the first picture the magnifier shows for the point: it starts at
    // x - x / f, y - y / f and is the window's size divided by f.
    const Rect source{x - x / kFactor, y - y / kFactor, x - x / kFactor + first.width / kFactor,
                      y - y / kFactor + first.height / kFactor};
    ASSERT_GE(source.left, caret.right) << "the caret is in the enlarged part";
    ASSERT_TRUE(testing::RunXdotool(xdotool, display,
                                    {"mousemove", "--sync", std::to_string(window.left + x),
                                     std::to_string(window.top + y), "mousedown", "3"},
                                    tool_log))
        << ReadLog(tool_log);

    const Picture held = WaitForWindow(display, *game, window, [&](const Picture& shown) {
        return PixelsOutsideStretch(shown, first, source, caret) == 0;
    });
    EXPECT_TRUE(game->Running()) << ReadLog(game_log);
    EXPECT_EQ(PixelsOutsideStretch(held, first, source, caret), 0)
        << "pixels of the held view that are not the first picture's " << source.left << ","
        << source.top << " to " << source.right << "," << source.bottom << " stretched";
    EXPECT_GT(DifferingPixels(held, first, {}), 0) << "the view is not enlarged";
    // The first whole letter of the enlarged part.
    const int cell = (source.left + cw - 1) / cw;
    ExpectLetterEnlarged(first, held, source, {cell * cw, 0, (cell + 1) * cw, ch});
    // Below the enlarged top line (and the caret) lie the empty rows of the screen, all
    // background.
    const int below = std::max(EnlargedY(ch, source, held.height) + 1, caret.bottom);
    EXPECT_TRUE(InkBox(held, {0, below, held.width, held.height}).Empty());

    ASSERT_TRUE(testing::RunXdotool(xdotool, display, {"mouseup", "3"}, tool_log))
        << ReadLog(tool_log);
    const Picture released = WaitForWindow(display, *game, window, [&](const Picture& shown) {
        return DifferingPixels(shown, first, {}) == 0;
    });
    EXPECT_TRUE(game->Running()) << ReadLog(game_log);
    EXPECT_EQ(DifferingPixels(released, first, {}), 0) << "pixels that differ after the release";
}

}  // namespace
}  // namespace platform::sdl
