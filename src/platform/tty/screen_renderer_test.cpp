// The diff renderer: the exact bytes a change writes, and (through a test terminal) that any
// series of changes leaves the terminal showing the model.
#include "platform/tty/screen_renderer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_encoding.h"
#include "platform/tty/testing/terminal_screen.h"

namespace platform::tty {
namespace {

constexpr Rgb kGrey{192, 192, 192};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};

// Returns the bytes of one Render call, which is empty when nothing changed since the last one.
std::string Render(ScreenRenderer& renderer) {
    std::string out;
    renderer.Render(out);
    return out;
}

// Puts each byte of `cp1252` in the next column of one row, grey on black by default. Put drops
// any column past 79.
void Write(ScreenRenderer& renderer, int column, int row, const std::string& cp1252,
           Rgb text = kGrey, Rgb background = kBlack) {
    for (size_t i = 0; i < cp1252.size(); ++i) {
        renderer.Put(column + static_cast<int>(i), row,
                     {static_cast<uint8_t>(cp1252[i]), text, background});
    }
}

// A renderer whose first full screen has been written.
class ScreenRendererTest : public ::testing::Test {
  protected:
    // The first Render always clears and writes every cell, because shownValid_ starts false. Each
    // test therefore begins with screen_ mirroring the model.
    ScreenRendererTest() {
        first_ = Render(renderer_);
        screen_.Feed(first_);
    }
    ScreenRenderer renderer_{ColourMode::Ansi16};
    std::string first_;
    testing::TerminalScreen screen_;
};

TEST_F(ScreenRendererTest, FirstRenderClearsAndFillsTheScreen) {
    EXPECT_EQ(screen_.Clears(), 1);
    EXPECT_FALSE(screen_.CursorVisible());
    // The default cell in Ansi16 is grey on black, which gives 37 and 40. The last cell carrying
    // that pen shows that the whole screen was written.
    EXPECT_EQ(screen_.Pen(79, 24), "0;37;40");
    EXPECT_EQ(Render(renderer_), "");  // nothing changed since
}

TEST_F(ScreenRendererTest, ChangesWriteOnlyMovesAndCharacters) {
    struct Change {
        int column;
        int row;
        const char* text;
    };
    struct Case {
        const char* name;
        std::vector<Change> changes;
        const char* expected;
    };
    // In the short gap, 'a' leaves the write position at column 1, and 'b' at 6 is a gap of 5,
    // which equals kMaxGap. So five unchanged blanks are written instead of a move. At column 7
    // the gap is 6, and a move is used. The unchanged cell equals the default, so Put never marks
    // it dirty. ESC, BEL and 0x9D become blanks, while "[2J" is printable and stays.
    const Case cases[] = {
        {"one cell", {{5, 2, "X"}}, "\x1b[3;6HX"},
        {"a run shares one move", {{3, 0, "ab"}}, "\x1b[1;4Hab"},
        {"two rows", {{0, 1, "a"}, {79, 24, "z"}}, "\x1b[2;1Ha\x1b[25;80Hz"},
        {"a short gap is written over", {{0, 0, "a"}, {6, 0, "b"}}, "\x1b[1;1Ha     b"},
        {"a long gap is moved over", {{0, 0, "a"}, {7, 0, "b"}}, "\x1b[1;1Ha\x1b[1;8Hb"},
        {"unchanged cell", {{0, 0, " "}}, ""},
        {"accented letters and the euro",
         {{0, 0, "\xe7\xe3\x80"}},
         "\x1b[1;1H\xc3\xa7\xc3\xa3\xe2\x82\xac"},
        {"control bytes show as blanks", {{0, 0, "\x1b[2J\x07\x9d"}}, "\x1b[1;1H [2J  "},
    };
    for (const Case& c : cases) {
        // A fresh renderer, rendered once, for each case so that the expected bytes hold only that
        // case's changes.
        ScreenRenderer renderer(ColourMode::Ansi16);
        Render(renderer);
        for (const Change& change : c.changes)
            Write(renderer, change.column, change.row, change.text);
        EXPECT_EQ(Render(renderer), c.expected) << c.name;
    }
}

TEST_F(ScreenRendererTest, ColourChangesWriteSequencesOnlyWhenTheyChange) {
    Write(renderer_, 0, 0, "AB", kWhite, kBlue);
    Write(renderer_, 2, 0, "C");
    // No hide sequence appears because the first render left the cursor known to be hidden. A
    // colour sequence is written only before AB and again where C's colours differ.
    EXPECT_EQ(Render(renderer_), "\x1b[1;1H\x1b[0;97;44mAB\x1b[0;37;40mC");
}

TEST_F(ScreenRendererTest, GapOfOtherColoursIsMovedOver) {
    Write(renderer_, 1, 0, " ", kWhite, kBlue);
    Render(renderer_);
    Write(renderer_, 0, 0, "a");
    Write(renderer_, 2, 0, "b");
    // The pen comes back to grey because the previous render left blue. From column 1 the gap to
    // column 2 covers a blue cell, whose colours differ from pen_, so BridgeGap declines and a
    // move is written.
    EXPECT_EQ(Render(renderer_), "\x1b[1;1H\x1b[0;37;40ma\x1b[1;3Hb");
}

TEST_F(ScreenRendererTest, CursorFollowsTheCaretAndHidesWhileDrawing) {
    renderer_.SetCursor(true, 10, 4);
    // Showing the caret needs a move plus the show sequence.
    EXPECT_EQ(Render(renderer_), "\x1b[5;11H\x1b[?25h");
    Write(renderer_, 0, 0, "Q");
    // Writing a cell while the caret shows hides it first, then moves back and shows it again.
    EXPECT_EQ(Render(renderer_), "\x1b[?25l\x1b[1;1HQ\x1b[5;11H\x1b[?25h");
    renderer_.SetCursor(false, 10, 4);
    EXPECT_EQ(Render(renderer_), "\x1b[?25l");
    // A full line leaves the write position past the last column; the cursor stays on screen.
    renderer_.SetCursor(true, 80, 3);
    // SetCursor clamps column 80 to 79, which is written 1-based as 80.
    EXPECT_EQ(Render(renderer_), "\x1b[4;80H\x1b[?25h");
}

TEST_F(ScreenRendererTest, TitleIsWrittenOnceAndCannotCarrySequences) {
    renderer_.SetTitle("Jogo da mem\xf3ria");
    EXPECT_EQ(Render(renderer_), "\x1b]2;Jogo da mem\xc3\xb3ria\x07");
    renderer_.SetTitle("Jogo da mem\xf3ria");
    EXPECT_EQ(Render(renderer_), "");
    renderer_.SetTitle("a\x07\x1b]0;b\x1b\\");
    // BEL and both ESC bytes are dropped, so the title cannot end early or start a sequence of its
    // own.
    EXPECT_EQ(Render(renderer_), "\x1b]2;a]0;b\\\x07");
}

TEST_F(ScreenRendererTest, SmallTerminalShowsTheNoticeUntilItGrows) {
    renderer_.SetTerminalSize(60, 20);
    testing::TerminalScreen small(60, 20);
    small.Feed(Render(renderer_));
    std::string joined;
    for (int row = 0; row < 20; ++row) {
        // WrapWords breaks only at spaces, so joining the non-empty rows with one space rebuilds
        // the notice.
        if (!small.Row(row).empty()) joined += (joined.empty() ? "" : " ") + small.Row(row);
    }
    EXPECT_EQ(joined, TooSmallNotice(60, 20));
    EXPECT_FALSE(small.CursorVisible());

    Write(renderer_, 0, 0, "Duplora");
    renderer_.SetCursor(true, 7, 0);
    // While noticeShown_ holds, RenderTooSmall writes nothing, yet cells_ and the caret keep the
    // changes.
    EXPECT_EQ(Render(renderer_), "");  // the notice stays; the game goes on

    // A new size calls ForgetShown, so one clear and every cell follow.
    renderer_.SetTerminalSize(100, 30);
    testing::TerminalScreen large(100, 30);
    large.Feed(Render(renderer_));
    EXPECT_EQ(large.Clears(), 1);
    EXPECT_EQ(large.Row(0), "Duplora");
    EXPECT_TRUE(large.CursorVisible());
    EXPECT_EQ(large.CursorColumn(), 7);
}

TEST_F(ScreenRendererTest, TinyTerminalGetsAsMuchOfTheNoticeAsFits) {
    renderer_.SetTerminalSize(10, 3);
    const std::string out = Render(renderer_);
    EXPECT_NE(out.find("\x1b[3;1H"), std::string::npos);
    // The notice wraps into more than three lines at width 10, but only rows 1 to 3 are written.
    EXPECT_EQ(out.find("\x1b[4;1H"), std::string::npos);
    testing::TerminalScreen tiny(10, 3);
    tiny.Feed(out);
    // "A janela do" would take 11 columns, so the first line ends at "A janela".
    EXPECT_EQ(tiny.Row(0), "A janela");
}

TEST_F(ScreenRendererTest, ForgettingTheTerminalWritesEverythingAgain) {
    Write(renderer_, 0, 0, "abc");
    screen_.Feed(Render(renderer_));
    // shownValid_ becomes false, so the next Render clears and rewrites every cell, as a fresh
    // terminal needs.
    renderer_.ForgetShown();
    testing::TerminalScreen fresh;
    fresh.Feed(Render(renderer_));
    EXPECT_EQ(fresh.Row(0), "abc");
    EXPECT_EQ(fresh.Clears(), 1);
}

// Pseudo-random edits, rendered after each batch, keep the test terminal equal to the model,
// glyphs and colours alike.
TEST_F(ScreenRendererTest, RandomEditsKeepTheTerminalEqualToTheModel) {
    const Rgb colours[] = {kGrey, kBlack, kWhite, kBlue, {255, 0, 0}, {68, 34, 34}};
    uint32_t seed = 7;
    // A fixed-seed linear congruential step keeps every run identical, and the higher bits are
    // used.
    auto next = [&seed](uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int batch = 0; batch < 50; ++batch) {
        for (int edit = 0; edit < 40; ++edit) {
            const Cell cell{static_cast<uint8_t>(32 + next(224)), colours[next(6)],
                            colours[next(6)]};
            renderer_.Put(static_cast<int>(next(80)), static_cast<int>(next(25)), cell);
        }
        renderer_.SetCursor(next(2) == 0, static_cast<int>(next(80)), static_cast<int>(next(25)));
        screen_.Feed(Render(renderer_));
        for (int row = 0; row < kScreenRows; ++row) {
            std::string expected;
            for (int column = 0; column < kScreenColumns; ++column) {
                const Cell& cell = renderer_.At(column, row);
                const uint8_t ch = cell.ch == 0x81 || cell.ch == 0x8D || cell.ch == 0x8F ||
                                           cell.ch == 0x90 || cell.ch == 0x9D || cell.ch == 0x7F
                                       ? ' '
                                       : cell.ch;
                expected += static_cast<char>(ch);
                const std::string pen =
                    ColourSequence(cell.text, cell.background, ColourMode::Ansi16);
                ASSERT_EQ("\x1b[" + screen_.Pen(column, row) + "m", pen)
                    << "batch " << batch << " cell " << column << "," << row;
            }
            // Row returns text without trailing blanks, as the "Duplora" check on a 100-column
            // screen shows, so the expected row is trimmed alike.
            expected.erase(expected.find_last_not_of(' ') + 1);
            ASSERT_EQ(screen_.Row(row), Cp1252ToUtf8(expected)) << "batch " << batch;
        }
    }
}

}  // namespace
}  // namespace platform::tty
