// The terminal window's drawing calls on the cell mirror: clipping of any coordinates, the
// scroll the console asks for, and paint messages posted once per invalidation.
#include "platform/tty/tty_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace platform::tty {
namespace {

// Records every posted message while its other calls do nothing. ExitProcess aborts because it may
// not return.
class RecordingHost : public Host {
  public:
    void Post(const Message& message) override { posted.push_back(message); }
    bool Peek(Message&) override { return false; }
    void WaitMessage() override {}
    void Sleep(uint32_t) override {}
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    LocalTime Now() override { return {}; }
    void AddExitStep(std::function<void()>) override {}
    [[noreturn]] void ExitProcess(int) override { std::abort(); }
    std::vector<Message> posted;
};

class TtyWindowTest : public ::testing::Test {
  protected:
    // Gives the row's characters with trailing spaces trimmed. A blank row gives "", because
    // find_last_not_of returns npos and npos + 1 wraps to 0.
    std::string Row(int row) const {
        std::string out;
        for (int c = 0; c < kScreenColumns; ++c) {
            out += static_cast<char>(window_.Screen().At(c, row).ch);
        }
        out.erase(out.find_last_not_of(' ') + 1);
        return out;
    }
    std::string ScreenText() const {
        std::string out;
        // Rows are joined with "|", so a blank screen reads as 25 bars.
        for (int r = 0; r < kScreenRows; ++r)
            out += Row(r) + "|";
        return out;
    }
    void Draw(int x, int y, const std::string& text) {
        window_.DrawText(x, y, text.data(), text.size(), kText, kBack);
    }

    static constexpr Rgb kText{255, 255, 255};
    static constexpr Rgb kBack{0, 0, 255};
    RecordingHost host_;
    Terminal terminal_{-1, -1};  // never opened: nothing is written
    TtyWindow window_{host_, terminal_, ColourMode::Ansi16};
};

TEST_F(TtyWindowTest, TextIsClippedToTheScreen) {
    struct Case {
        int x;
        int y;
        const char* text;
        int row;
        std::string expected;
    };
    // x 78 leaves room for two columns, giving "AB". x -2 skips the first two bytes, putting "CD"
    // at column 0. INT_MIN and 1000 touch no column. Rows 25 and -1 lie outside, so the row
    // checked stays empty.
    const Case cases[] = {
        {0, 0, "Duplora", 0, "Duplora"}, {78, 3, "ABCD", 3, std::string(78, ' ') + "AB"},
        {-2, 4, "ABCD", 4, "CD"},        {INT_MIN, 5, "ABCD", 5, ""},
        {1000, 6, "ABCD", 6, ""},        {0, 25, "ABCD", 24, ""},
        {0, -1, "ABCD", 0, ""},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh window, so cells drawn by one case never show in another.
        TtyWindow window(host_, terminal_, ColourMode::Ansi16);
        const std::string text = c.text;
        window.DrawText(c.x, c.y, text.data(), text.size(), kText, kBack);
        std::string row;
        for (int col = 0; col < kScreenColumns; ++col) {
            row += static_cast<char>(window.Screen().At(col, c.row).ch);
        }
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.expected) << c.x << "," << c.y;
    }
}

TEST_F(TtyWindowTest, DrawnCellsKeepTheirColours) {
    Draw(10, 2, "x");
    EXPECT_EQ(window_.Screen().At(10, 2).text, kText);
    EXPECT_EQ(window_.Screen().At(10, 2).background, kBack);
}

TEST_F(TtyWindowTest, ScrollMovesRowsUpAndFillClearsTheLastRow) {
    for (int r = 0; r < kScreenRows; ++r)
        Draw(0, r, "row" + std::to_string(r));
    // What the console does for a scroll by copy: one cell is one pixel here.
    window_.ScrollUp(1, kScreenColumns, kScreenRows - 1);
    // Rows 0 to 23 each took the row below them. The fill then blanks row 24 and leaves its
    // background black.
    window_.FillRect({0, kScreenRows - 1, kScreenColumns, kScreenRows}, {0, 0, 0});
    EXPECT_EQ(Row(0), "row1");
    EXPECT_EQ(Row(23), "row24");
    EXPECT_EQ(Row(24), "");
    EXPECT_EQ(window_.Screen().At(0, 24).background, (Rgb{0, 0, 0}));
}

TEST_F(TtyWindowTest, OddScrollAndFillValuesStayInside) {
    Draw(0, 0, "keep");
    const std::string before = ScreenText();
    // With from_y -5, every source row lies at or above its target, so nothing is copied.
    window_.ScrollUp(-5, 1000, 1000);
    // INT_MAX puts every source row past the last row.
    window_.ScrollUp(INT_MAX, 80, 24);
    // A negative width is clamped to zero columns.
    window_.ScrollUp(1, -3, 24);
    window_.FillRect({5, 5, 2, 2}, kBack);  // empty
    EXPECT_EQ(ScreenText(), before);
    // The fill is clamped to the whole screen, so every cell becomes a space and every row reads
    // empty.
    window_.FillRect({INT_MIN, INT_MIN, INT_MAX, INT_MAX}, kBack);
    EXPECT_EQ(ScreenText(), std::string(kScreenRows, '|'));
}

TEST_F(TtyWindowTest, InvalidatePostsOnePaintUntilTheUpdateIsTaken) {
    window_.Invalidate(false);
    // The paint is already pending, so this second call posts nothing.
    window_.Invalidate(true);
    ASSERT_EQ(host_.posted.size(), 1u);
    EXPECT_EQ(host_.posted[0].kind, MessageKind::Paint);
    Rect rect;
    ASSERT_TRUE(window_.TakeUpdateRect(rect));
    EXPECT_EQ(rect, (Rect{0, 0, kScreenColumns, kScreenRows}));
    // The update can be taken once; after that nothing is pending until the next Invalidate posts
    // again.
    EXPECT_FALSE(window_.TakeUpdateRect(rect));
    window_.Invalidate(false);
    EXPECT_EQ(host_.posted.size(), 2u);
}

TEST_F(TtyWindowTest, ShownWindowTakesTheFocus) {
    EXPECT_FALSE(window_.IsActive());
    // Show posts SetFocus and marks the window active.
    window_.Show(false);
    ASSERT_EQ(host_.posted.size(), 1u);
    EXPECT_EQ(host_.posted[0].kind, MessageKind::SetFocus);
    EXPECT_TRUE(window_.IsActive());
}

}  // namespace
}  // namespace platform::tty
