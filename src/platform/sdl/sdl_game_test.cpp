// The whole program in a real SDL window (SDL's dummy video and sound drivers): games played
// with key events pushed into SDL as a keyboard makes them, plain keys and Braille chords, the
// window read back and compared with the console's cells, the right-button magnifier, and the
// exit code. Steps fire at the console's key waits, so nothing depends on the machine's speed.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "console/magnifier.h"
#include "platform/sdl/testing/window_game.h"
#include "platform/text_encoding.h"
#include "platform/virtual/virtual_backend.h"

namespace platform::sdl {
namespace {

using testing::DriveSetup;
using testing::WindowGame;

// The drive's look: CORFUNDO 1 and CORLETRA 14.
constexpr Rgb kBackground{0, 0, 255};
constexpr Rgb kText{255, 255, 0};

// Braille keys: dots 1 to 6 and the space bar.
constexpr SDL_Keycode kDot1 = SDLK_f;
constexpr SDL_Keycode kDot2 = SDLK_d;
constexpr SDL_Keycode kDot3 = SDLK_s;
constexpr SDL_Keycode kDot4 = SDLK_j;
constexpr SDL_Keycode kDot5 = SDLK_k;
constexpr SDL_Keycode kDot6 = SDLK_l;

class SdlGameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::unique_ptr<WindowGame> MakeGame(const DriveSetup& setup) {
        auto game = std::make_unique<WindowGame>(
            setup, [](int code) { throw virt::ProgramExit{code}; },
            [](const std::string& why) { throw virt::Stalled{why}; });
        game->program.speech.SetSpeakObserver(
            [this](std::string_view text) { spoken.push_back(Cp1252ToUtf8(text)); });
        return game;
    }

    // Runs the game to the end of the process; its exit code.
    static int RunToEnd(WindowGame& game) {
        try {
            game.Run();
        } catch (const virt::ProgramExit& exit) {
            return exit.code;
        } catch (const virt::Stalled& stall) {
            ADD_FAILURE() << stall.why;
            return -2;
        }
        return -1;
    }

    bool Spoke(const std::string& text) const {
        return std::find(spoken.begin(), spoken.end(), text) != spoken.end();
    }

    std::vector<std::string> spoken;
};

Picture Read(SdlWindow& window) {
    Picture picture;
    EXPECT_TRUE(window.ReadPicture(picture));
    return picture;
}

std::vector<Rgb> CellPixels(const Picture& picture, int column, int row, int width, int height) {
    std::vector<Rgb> pixels;
    for (int y = row * height; y < (row + 1) * height; ++y) {
        for (int x = column * width; x < (column + 1) * width; ++x)
            pixels.push_back(picture.At(x, y));
    }
    return pixels;
}

// How much of the text colour a pixel holds over the background: 0 for background, 1 for text;
// negative when the pixel is no mix of the two (each channel may round its own way).
double Coverage(Rgb pixel) {
    const int from[3] = {kBackground.r, kBackground.g, kBackground.b};
    const int to[3] = {kText.r, kText.g, kText.b};
    const int at[3] = {pixel.r, pixel.g, pixel.b};
    double along = 0;
    double length = 0;
    for (int i = 0; i < 3; ++i) {
        along += (at[i] - from[i]) * (to[i] - from[i]);
        length += (to[i] - from[i]) * (to[i] - from[i]);
    }
    const double t = along / length;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(from[i] + t * (to[i] - from[i]) - at[i]) > 3) return -1;
    }
    return t;
}

bool IsBlend(Rgb pixel) {
    return Coverage(pixel) >= 0;
}

// Thin strokes of a small font never cover a pixel whole; every glyph covers some half.
bool IsInk(Rgb pixel) {
    return Coverage(pixel) >= 0.5;
}

// Where the picture does not show the console's cells, cell by cell ("" when it does): blank
// cells are background alone; a glyph's cell holds ink of the text colour and blends of it with
// the background; a character has the same pixels wherever it stands. The caret's cell is left out.
std::string DifferencesFromScreen(const Picture& picture, const console::Console& console) {
    const console::ConsoleState& state = console.State();
    const int width = state.cellWidth;
    const int height = state.cellHeight;
    if (picture.width != console::kColumns * width || picture.height != console::kRows * height) {
        return "the picture is " + std::to_string(picture.width) + " x " +
               std::to_string(picture.height) + " pixels";
    }
    std::string differences;
    std::map<char, std::vector<Rgb>> seen;
    for (int row = 0; row < console::kRows; ++row) {
        for (int column = 0; column < console::kColumns; ++column) {
            if (row == state.writeRow && column == state.writeColumn) continue;
            const char c = state.screenChars[static_cast<size_t>(row) * console::kColumns + column];
            const std::vector<Rgb> pixels = CellPixels(picture, column, row, width, height);
            bool good = true;
            if (c == ' ') {
                good = std::all_of(pixels.begin(), pixels.end(),
                                   [](Rgb p) { return p == kBackground; });
            } else {
                good = std::all_of(pixels.begin(), pixels.end(), IsBlend) &&
                       std::any_of(pixels.begin(), pixels.end(), IsInk);
                const auto [first, fresh] = seen.emplace(c, pixels);
                good = good && (fresh || first->second == pixels);
            }
            if (!good && differences.size() < 400) {
                differences += "cell " + std::to_string(column) + "," + std::to_string(row) + " '" +
                               Cp1252ToUtf8(std::string(1, c)) + "'; ";
            }
        }
    }
    return differences;
}

// The share of pixels in which two pictures of one size differ.
double DifferingShare(const Picture& a, const Picture& b) {
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
    size_t differing = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x)
            differing += a.At(x, y) == b.At(x, y) ? 0 : 1;
    }
    return static_cast<double>(differing) / (static_cast<double>(a.width) * a.height);
}

// `picture`'s `source` area stretched over the whole picture, each pixel from the nearest.
Picture Stretched(const Picture& picture, const Rect& source) {
    Picture out{picture.width, picture.height, std::vector<uint8_t>(picture.rgb.size(), 0)};
    const int64_t source_width = source.right - source.left;
    const int64_t source_height = source.bottom - source.top;
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const Rgb p = picture.At(static_cast<int>(source.left + x * source_width / out.width),
                                     static_cast<int>(source.top + y * source_height / out.height));
            const size_t at = (static_cast<size_t>(y) * out.width + x) * 3;
            out.rgb[at] = p.r;
            out.rgb[at + 1] = p.g;
            out.rgb[at + 2] = p.b;
        }
    }
    return out;
}

TEST_F(SdlGameTest, WholeGameInTheWindow) {
    auto game = MakeGame({});
    ASSERT_TRUE(game->Ready()) << SDL_GetError();
    testing::ScriptedHost& host = game->host;
    std::vector<std::string> screens;  // what the window showed, where it did not match
    const auto check_window = [&] {
        screens.push_back(DifferencesFromScreen(Read(game->window), game->program.console));
    };

    host.WhenScreenShows("Deseja instruções?").Call(check_window);
    host.Type("n");
    host.WhenScreenShows("1 para 4x4").Type("1");
    // The review: a walk over the first row and down, then Esc.
    host.WhenScreenShows("ESC termina a revisão.").Call(check_window);
    game->StartPhase();
    game->Walk(1, 4);
    game->Walk(2, 4);
    host.Call(check_window);
    host.Key(SDLK_ESCAPE);
    game->ThenFindAllPairs();

    EXPECT_EQ(RunToEnd(*game), 0);
    EXPECT_TRUE(host.Finished());
    ASSERT_EQ(screens.size(), 3u);
    for (const std::string& differences : screens)
        EXPECT_EQ(differences, "");
    EXPECT_TRUE(Spoke("Você fez: 0 tentativas"));
    EXPECT_TRUE(host.ScreenShows("Fim do Duplora."));
    EXPECT_EQ(game->window.NativeWindow(), nullptr);  // the end closed the window
}

TEST_F(SdlGameTest, WholeGameByBrailleChordsInTheWindow) {
    auto game = MakeGame({.brailleMode = 2});
    ASSERT_TRUE(game->Ready()) << SDL_GetError();
    testing::ScriptedHost& host = game->host;
    EXPECT_EQ(game->program.console.BrailleMode(), 0);  // until the window opens

    // "n" (dots 1-3-4-5); the letter keys' own text is dropped, so the answer is the chord's.
    host.WhenScreenShows("Deseja instruções?").Chord({kDot1, kDot3, kDot4, kDot5});
    host.WhenScreenShows("1 para 4x4").Call([&] {
        EXPECT_EQ(game->program.console.BrailleMode(), 2);
        EXPECT_TRUE(host.ScreenShows("nGerando tabuleiro..."));
    });
    // The number sign (dots 3-4-5-6), then "a" (dot 1), is "1": the 4x4 board.
    host.Chord({kDot3, kDot4, kDot5, kDot6});
    host.Chord({kDot1});
    // Arrows are no dot keys; "k" (dots 1-3) says the column; space with dots 2-3 is Esc.
    host.WhenScreenShows("ESC termina a revisão.").Key(SDLK_RIGHT);
    host.Chord({kDot1, kDot3});
    host.Chord({SDLK_SPACE, kDot2, kDot3});
    // Enter: space with dots 1-3-4 for the first card of each pair, the Enter key for the
    // second.
    bool second = false;
    game->ThenFindAllPairs([&] {
        if (second) {
            host.Key(SDLK_RETURN);
        } else {
            host.Chord({SDLK_SPACE, kDot1, kDot3, kDot4});
        }
        second = !second;
    });

    EXPECT_EQ(RunToEnd(*game), 0);
    EXPECT_TRUE(host.Finished());
    EXPECT_TRUE(Spoke("2"));  // the column, said in the review
    EXPECT_TRUE(Spoke("Você fez: 0 tentativas"));
}

TEST_F(SdlGameTest, TheRightButtonMagnifiesTheWindowUntilReleased) {
    auto game = MakeGame({.magnify = 2});
    ASSERT_TRUE(game->Ready()) << SDL_GetError();
    testing::ScriptedHost& host = game->host;
    host.WhenScreenShows("Deseja instruções?").Type("n");
    host.WhenScreenShows("1 para 4x4").Type("1");
    // Words on the first rows of the screen, so that the enlarged part has text in it.
    game->StartPhase();
    host.WhenScreenShows("ESC termina a revisão.").Key(SDLK_RIGHT);
    game->Walk(1, 4);
    game->Walk(2, 1);

    Picture before;
    Picture held;
    Picture after;
    int x = 0;
    int y = 0;
    host.Call([&] {
        const console::ConsoleState& state = game->program.console.State();
        x = 6 * state.cellWidth;
        y = 3 * state.cellHeight;
        before = Read(game->window);
        host.RightButton(true, x, y);
        host.Call([&] { held = Read(game->window); });
        host.RightButton(false, x, y);
        host.Call([&] { after = Read(game->window); });
        host.CloseWindow();
    });

    EXPECT_EQ(RunToEnd(*game), 0);  // the close button ends the game at once
    EXPECT_TRUE(host.Finished());
    ASSERT_FALSE(before.rgb.empty());
    const Rect source = console::Magnifier::SourceRect(x, y, 2, {before.width, before.height});
    const Picture expected = Stretched(before, source);
    EXPECT_GT(DifferingShare(expected, before), 0.0);  // the enlarged view is another picture
    // Pixels are taken from the nearest source pixel; a stretch that rounds otherwise may move
    // an edge here and there, but no more.
    EXPECT_LT(DifferingShare(held, expected), 0.002);
    EXPECT_EQ(DifferingShare(after, before), 0.0);  // released: the text as it was
}

}  // namespace
}  // namespace platform::sdl
