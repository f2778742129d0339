// The console window: write rules, scrolling, colours, painting, the caret, the standard streams,
// the waits and the ends of the program, on the virtual backend.
#include "console/console.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <unistd.h>
#endif

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "platform/virtual/virtual_backend.h"

namespace console {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Rgb;
using platform::virt::RunResult;
using platform::virt::VirtualBackend;
namespace vk = platform::vk;

// The console is built lazily so a test can change settings first. The appearance source returns
// the fixture's settings at that moment, and resetting console_ makes the next Con() build a new
// one.
class ConsoleTest : public ::testing::Test {
  protected:
    Console& Con() {
        if (!console_) {
            console_ = std::make_unique<Console>(vb.Host(), vb.Window(), vb.Tones(),
                                                 [this](platform::Size) { return settings; });
        }
        return *console_;
    }
    // The text length is passed as the 16-bit count that PutText takes.
    void Put(const std::string& text) {
        Con().PutText(text.data(), static_cast<uint16_t>(text.size()));
    }
    // A row as the console holds it, trailing blanks removed.
    std::string BufferRow(int row) {
        // Row r starts at r * 80 in the flat screen array.
        std::string text(&Con().State().screenChars[row * kColumns], kColumns);
        // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
        // row erases to "".
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    std::pair<int, int> Position() { return {Con().State().writeColumn, Con().State().writeRow}; }
    // Only posts the message; it is handled at the next pump or wait.
    void Send(MessageKind kind, uint32_t wparam = 0, uint8_t mods = 0) {
        Message m;
        m.kind = kind;
        m.wparam = wparam;
        m.mods = mods;
        vb.Host().Post(m);
    }

    VirtualBackend vb;
    Appearance settings;
    std::unique_ptr<Console> console_;
};

// A write case: the text written, the rows expected both in the buffer and on the window, and the
// final write position.
struct WriteCase {
    const char* name;
    std::string text;
    std::vector<std::string> rows;  // rows 0.. as shown, trailing blanks removed
    int column;
    int row;
};

TEST_F(ConsoleTest, WriteRules) {
    const std::string eighty(80, 'x');
    // Tracing the first case: 80 characters leave column 80 on row 0 with the line full. CR LF
    // then moves to row 1 just once, and 'b' ends at (1, 1). In the second case, the 81st
    // character itself starts the next line.
    const std::vector<WriteCase> cases = {
        {"80 characters then a line end break once", eighty + "\r\nb", {eighty, "b"}, 1, 1},
        {"the 81st character starts the next line", eighty + "y", {eighty, "y"}, 1, 1},
        {"80 characters wait at column 80", eighty, {eighty, ""}, 80, 0},
        {"a line feed alone returns to column 0", "ab\ncd", {"ab", "cd"}, 2, 1},
        {"carriage return overwrites from column 0", "abc\rX", {"Xbc"}, 1, 0},
        {"backspace at column 0 does nothing", "\b\bq", {"q"}, 1, 0},
        {"backspace blanks the cell to its left", "abc\b\bX", {"aX"}, 2, 0},
        {"backspace then overwrite", "abc\bd", {"abd"}, 3, 0},
        {"backspace never goes back a row", "ab\n\bc", {"ab", "c"}, 1, 1},
        {"backspace from column 80", eighty + "\b", {std::string(79, 'x'), ""}, 79, 0},
        {"tab and other control bytes are ignored",
         "a\tb\x01\x1b\x0c\x1f"
         "c",
         {"abc"},
         3,
         0},
        {"bytes above 127 are printable", "\xE7\xE3o", {"\xE7\xE3o"}, 3, 0},
    };
    for (const WriteCase& c : cases) {
        // Each case starts from (0, 0) on a blank screen with a new window picture.
        console_.reset();  // a fresh console paints a fresh picture
        Put(c.text);
        EXPECT_EQ(Position(), std::make_pair(c.column, c.row)) << c.name;
        for (size_t row = 0; row < c.rows.size(); ++row) {
            // The window's own text is compared as well as the buffer, so the drawing must already
            // have happened during PutText.
            std::string shown = vb.Window().RowText(static_cast<int>(row));
            shown.erase(shown.find_last_not_of(' ') + 1);
            EXPECT_EQ(BufferRow(static_cast<int>(row)), c.rows[row]) << c.name;
            // Drawn before the write returns, not only at the next paint.
            EXPECT_EQ(shown, c.rows[row]) << c.name << ", row " << row;
        }
    }
}

// The bell takes no cell, so 'b' lands directly after 'a'.
TEST_F(ConsoleTest, BellBeepsAndStoresNothing) {
    Put("a\x07"
        "b");
    EXPECT_EQ(vb.Window().beeps, 1);
    EXPECT_EQ(BufferRow(0), "ab");
}

// 24 lines with CR LF bring the write row to 24, where "last" is written without a line end.
TEST_F(ConsoleTest, LineFeedOnTheLastRowScrollsTheScreen) {
    settings.textAttribute = 0x1E;
    for (int i = 0; i < 24; ++i)
        Put("line " + std::to_string(i) + "\r\n");
    Put("last");
    EXPECT_EQ(BufferRow(0), "line 0");
    // A line feed on row 24 scrolls: row 0 is lost, everything moves up one row, and the write
    // position stays on row 24 at column 0.
    Put("\n");
    EXPECT_EQ(Position(), std::make_pair(0, 24));
    EXPECT_EQ(BufferRow(0), "line 1");
    EXPECT_EQ(BufferRow(23), "last");
    EXPECT_EQ(BufferRow(24), "");
    // The new bottom row is filled with the current text attribute.
    EXPECT_EQ(Con().State().screenAttrs[24 * kColumns + 5], 0x1E);
    // The picture follows at once: the whole window was repainted before the write went on.
    EXPECT_EQ(vb.Window().RowUtf8(0), "line 1");
    EXPECT_EQ(vb.Window().RowUtf8(23), "last");
    EXPECT_EQ(vb.Window().RowUtf8(24), "");
    EXPECT_EQ(vb.Window().At(10, 24).bg, (Rgb{0, 0, 255}));
    // The picture here comes from repainting the whole window, not from a pixel copy.
    EXPECT_EQ(vb.Window().scrollCopies, 0);
}

struct ScrollCase {
    bool scrollByCopy;
    bool active;
    int screenHeight;
    bool copies;
};

// A copy happens only when scroll-by-copy is set, the window is active and the screen is tall
// enough. A 460-pixel screen leaves 32 pixels below the 428-pixel window and still counts as too
// close; 461 leaves 33, and the copy happens.
TEST_F(ConsoleTest, ScrollMovesThePictureOnlyWhenItIsSafe) {
    // The window is 428 pixels high: 2 x 4 frame, 20 caption, 25 x 16 rows.
    const ScrollCase cases[] = {
        {true, true, 768, true},  {false, true, 768, false}, {true, false, 768, false},
        {true, true, 460, false},  // the bottom edge is within 32 pixels of the screen's
        {true, true, 461, true},
    };
    // Each case needs its own backend, because activity and screen height are window state.
    for (const ScrollCase& c : cases) {
        VirtualBackend backend;
        backend.Window().active = c.active;
        backend.Window().metrics.cyScreen = c.screenHeight;
        Appearance look;
        look.scrollByCopy = c.scrollByCopy;
        look.textAttribute = 0x20;
        Console con(backend.Host(), backend.Window(), backend.Tones(),
                    [&](platform::Size) { return look; });
        for (int i = 0; i < 26; ++i) {
            std::string line = "row " + std::to_string(i) + "\r\n";
            con.PutText(line.data(), static_cast<uint16_t>(line.size()));
        }
        std::string expect = "scroll by copy " + std::to_string(c.scrollByCopy) + ", active " +
                             std::to_string(c.active) + ", screen " +
                             std::to_string(c.screenHeight);
        // Copy or repaint, the rows and the green-filled blank row must come out the same.
        EXPECT_EQ(backend.Window().scrollCopies > 0, c.copies) << expect;
        EXPECT_EQ(backend.Window().RowUtf8(0), "row 2") << expect;
        EXPECT_EQ(backend.Window().RowUtf8(23), "row 25") << expect;
        EXPECT_EQ(backend.Window().RowUtf8(24), "") << expect;
        EXPECT_EQ(backend.Window().At(0, 24).bg, (Rgb{0, 255, 0})) << expect;
    }
}

TEST_F(ConsoleTest, AttributesTakeTheirColoursThroughTheColourMap) {
    // Index i of the map gives the colour used for attribute nibble i. Nibble 0 maps to 4, shown
    // as red, and nibble 14 maps to 20, which the test expects to show as black.
    settings.colourMap = {4, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 15};
    settings.textAttribute = 0x0E;  // text nibble 14 maps to 20: black
    Put("a");
    EXPECT_EQ(vb.Window().At(0, 0).fg, (Rgb{0, 0, 0}));
    EXPECT_EQ(vb.Window().At(0, 0).bg, (Rgb{255, 0, 0}));  // nibble 0 maps to red

    // A console with the default colour map: 0x5F has foreground nibble 15 and background nibble
    // 5.
    VirtualBackend plain;
    Console con(plain.Host(), plain.Window(), plain.Tones(), [](platform::Size) {
        Appearance look;
        look.textAttribute = 0x5F;
        return look;
    });
    con.PutChar('z');
    EXPECT_EQ(plain.Window().At(0, 0).fg, (Rgb{255, 255, 255}));
    EXPECT_EQ(plain.Window().At(0, 0).bg, (Rgb{142, 0, 142}));
}

// Whatever font is requested, the window size follows from the cell size the virtual window
// reports.
TEST_F(ConsoleTest, OpeningSizesTheWindowToItsTextAndShowsIt) {
    settings.startMaximised = true;
    settings.font.face = "Lucida Console";
    settings.font.height = 28;
    Con().ClearScreen();  // before any output: the window appears
    const auto& w = vb.Window();
    EXPECT_TRUE(w.created);
    EXPECT_TRUE(w.shown);
    EXPECT_TRUE(w.maximised);
    EXPECT_EQ(w.fontRequest.face, "Lucida Console");
    EXPECT_EQ(w.fontRequest.height, 28);
    // 648 = 80 x 8 + 2 x 4 frame, and 428 = 25 x 16 + 2 x 4 + 20 caption.
    EXPECT_EQ(w.outerSize, (platform::Size{648, 428}));
    EXPECT_EQ(w.limits.maximised, (platform::Size{648, 428}));
    EXPECT_EQ(w.limits.maxTrack, (platform::Size{648, 428}));
    EXPECT_EQ(w.limits.minTrack, (platform::Size{136, 92}));
    EXPECT_EQ(w.title, Con().State().title);
}

// The metrics set here make the screen 600 x 300, smaller than the 648 x 428 text window.
TEST_F(ConsoleTest, MaximisedSizeIsCappedByTheScreen) {
    vb.Window().metrics = platform::SystemMetrics{4, 4, 20, 600, 300};
    Con().OpenConsole();
    // 608 x 308 is the 600 x 300 screen plus 4 on each side.
    EXPECT_EQ(vb.Window().limits.maximised, (platform::Size{608, 308}));
}

// With the font failing and zero or negative metrics, the cell size is held at 1 x 1 so writing
// and painting still work.
TEST_F(ConsoleTest, UnusableFontMetricsStillGiveAWorkingScreen) {
    vb.Window().fontFails = true;
    vb.Window().font = platform::FontMetrics{0, -5, 0, -3, -1};
    Put("ok\r\n");
    Con().PumpMessages();
    // Both cell dimensions come out as 1 from metrics of 0 and -5.
    EXPECT_EQ(Con().State().cellWidth, 1);
    EXPECT_EQ(Con().State().cellHeight, 1);
    EXPECT_EQ(BufferRow(0), "ok");
}

// Until SetTitle, the title is the program's own path cut to 79 characters.
TEST_F(ConsoleTest, TheTitleIsTheProgramPathUntilSet) {
    char path[4096];
#ifdef _WIN32
    const auto length = static_cast<ssize_t>(GetModuleFileNameA(nullptr, path, sizeof path));
#else
    // readlink does not add a terminating zero, so the returned length bounds the string.
    ssize_t length = readlink("/proc/self/exe", path, sizeof path);
#endif
    ASSERT_GT(length, 0);
    // substr(0, 79) also accepts a path shorter than 79 characters.
    EXPECT_EQ(Con().State().title, std::string(path, length).substr(0, 79));
    Con().SetTitle("Duplora - jogo da mem\xF3ria");
    Con().OpenConsole();
    EXPECT_EQ(vb.Window().title, "Duplora - jogo da mem\xF3ria");
}

// Painting covers only the cells the invalid rectangle touches. Column 0 and rows 0 and 3 stay
// blank, which is why the rows read " bcd".
TEST_F(ConsoleTest, PaintDrawsTheCellsUnderTheUpdateRectangle) {
    for (int row = 0; row < 4; ++row)
        Put("abcdefgh\r\n");
    Con().PumpMessages();
    auto& w = vb.Window();
    w.FillRect(platform::Rect{0, 0, 640, 400}, Rgb{});  // forget the picture
    // Cells are 8 x 16: x 9..30 covers columns 1 to 3, y 17..40 rows 1 and 2.
    w.InvalidateRect(platform::Rect{9, 17, 30, 40});
    Con().PumpMessages();
    EXPECT_EQ(w.RowUtf8(0), "");
    EXPECT_EQ(w.RowUtf8(1), " bcd");
    EXPECT_EQ(w.RowUtf8(2), " bcd");
    EXPECT_EQ(w.RowUtf8(3), "");

    // A region reaching far beyond the window in every direction paints the 80 x 25 cells.
    w.InvalidateRect(platform::Rect{-100, -100, INT_MAX, INT_MAX});
    Con().PumpMessages();
    EXPECT_EQ(w.RowUtf8(3), "abcdefgh");
    // A rectangle wholly above and left of the window only needs to be handled; no cell falls
    // under it.
    w.InvalidateRect(platform::Rect{INT_MIN, INT_MIN, -1, -1});
    Con().PumpMessages();
}

// The script step records the write column the first time 'a' appears on screen, which happens
// during the first pump that writing causes.
TEST_F(ConsoleTest, StandardOutputHandsOver128BytesAtATimeAndPumpsAfterEach) {
    std::vector<int> columns_seen;
    vb.Script().WhenScreenShows("a").Call(
        [&] { columns_seen.push_back(Con().State().writeColumn); });
    // 200 bytes: the first full 128-byte buffer goes to PutText and KeyWaiting pumps. The
    // remaining 72 are handed over at the end of the write.
    Con().Out().Write(std::string(200, 'a'));
    // The first hand-over (128 bytes: 80 on row 0, 48 on row 1) pumped before the rest came.
    EXPECT_EQ(columns_seen, (std::vector<int>{48}));
    // After 48 on row 1, the 72 more bytes fill row 1 up to 80 and put 40 on row 2.
    EXPECT_EQ(Position(), std::make_pair(40, 2));
    // "fim" follows the 40 'a's, and its line end moves to row 3. The empty WriteLine then moves
    // to row 4.
    Con().Out().WriteLine("fim");
    Con().Out().WriteLine();
    EXPECT_EQ(BufferRow(2), std::string(40, 'a') + "fim");
    EXPECT_EQ(Position(), std::make_pair(0, 4));
}

// The script steps run while GetKey waits for the 'k'.
TEST_F(ConsoleTest, CaretShowsUnderTheWritePositionWhileGetKeyWaits) {
    Put("abc");
    vb.Script()
        .Call([&] {
            EXPECT_TRUE(vb.Window().caretShown);
            // Column 3 at 8 pixels gives x 24 to 32. The caret occupies y 12 to 14 near the bottom
            // of row 0's 16-pixel cell.
            EXPECT_EQ(vb.Window().caret, (platform::Rect{24, 12, 32, 14}));
            // Losing focus hides the caret even though GetKey is still waiting; SetFocus in the
            // next step shows it again.
            Send(MessageKind::KillFocus);
        })
        .Call([&] {
            EXPECT_FALSE(vb.Window().caretShown);
            Send(MessageKind::SetFocus);
        })
        .Call([&] { EXPECT_TRUE(vb.Window().caretShown); })
        .Char('k');
    EXPECT_EQ(Con().GetKey(), 'k');
    EXPECT_FALSE(vb.Window().caretShown);
    EXPECT_FALSE(Con().State().waiting);
    // No script step was left unused, so every check above actually ran.
    EXPECT_EQ(vb.StepsLeft(), 0u);
}

// The window never gets focus here, so the caret stays hidden for the whole wait.
TEST_F(ConsoleTest, WithoutFocusNoCaretShows) {
    vb.Window().focusOnShow = false;
    vb.Script().Call([&] { EXPECT_FALSE(vb.Window().caretShown); }).Char('k');
    EXPECT_EQ(Con().GetKey(), 'k');
}

// 130 characters are typed into a 128-byte buffer.
TEST_F(ConsoleTest, ReadLineKeepsRoomForTheLineEnd) {
    for (int i = 0; i < 130; ++i)
        vb.Script().Type("x");
    vb.Script().Type("\n");
    char buffer[128];
    // At most size - 2 characters are stored, keeping two bytes for CR LF. The 4 extra characters
    // are dropped and not echoed.
    EXPECT_EQ(Con().ReadLine(buffer, 128), 126);
    EXPECT_EQ(std::string(buffer, 126), std::string(126, 'x'));
    EXPECT_EQ(buffer[126], '\r');
    EXPECT_EQ(buffer[127], '\n');
    // Only what was stored was echoed; the line end moved to the next line.
    EXPECT_EQ(BufferRow(0), std::string(80, 'x'));
    EXPECT_EQ(BufferRow(1), std::string(46, 'x'));
    EXPECT_EQ(Position(), std::make_pair(0, 2));
}

// Backspace removes the 'x' from the stored line and from the screen.
TEST_F(ConsoleTest, ReadLineEditsAndTakesKeyCodesAsCharacters) {
    // Backspace on an empty line does nothing; Left gives 0, 75: "K".
    vb.Script()
        .Key(vk::kBack)
        .Type("abx")
        .Key(vk::kBack)
        .Key(vk::kLeft)
        .Key(vk::kUp, platform::kModCtrl)
        .Key(vk::kReturn);
    // The leading 0 of each two-byte key is not stored: Left contributes 'K' (75) and Ctrl+Up
    // contributes 'q' (113).
    char buffer[128];
    int count = Con().ReadLine(buffer, 128);
    EXPECT_EQ(std::string(buffer, count), "abKq");
    EXPECT_EQ(BufferRow(0), "abKq");
}

// Sizes 0 and 1 store nothing, not even the line end. Size 2 stores only CR LF, and size 3 stores
// one character before it. The returned count excludes the line end.
TEST_F(ConsoleTest, ReadLineWithATinyBufferStoresNothingBeyondIt) {
    struct {
        int size;
        std::string stored;
    } const cases[] = {{0, ""}, {1, ""}, {2, "\r\n"}, {3, "a\r\n"}};
    // The '#' fill shows that no byte beyond size is written.
    for (const auto& c : cases) {
        vb.Script().Type("abc\n");
        std::string buffer(8, '#');
        int count = Con().ReadLine(buffer.data(), c.size);
        EXPECT_EQ(buffer, c.stored + std::string(8 - c.stored.size(), '#')) << c.size;
        EXPECT_EQ(count, c.size >= 3 ? 1 : 0) << c.size;
    }
    vb.Script().Type("abc\n");
    // A null buffer stores nothing and returns 0.
    EXPECT_EQ(Con().ReadLine(nullptr, 100), 0);
}

// The standard input line comes back without its line end.
TEST_F(ConsoleTest, StandardInputReadsOneLine) {
    vb.Script().Type("Enter\n");
    EXPECT_EQ(Con().ReadInputLine(), "Enter");
}

// Run catches the end of the process, so the test sees its exit code.
TEST_F(ConsoleTest, CloseWhileGetKeyWaitsEndsWithCodeZero) {
    vb.Script().Close();
    bool returned = false;
    // GetKey never returns once the window is closed.
    RunResult r = vb.Run([&] {
        Con().GetKey();
        returned = true;
    });
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(vb.Window().destroyed);
    // The window is destroyed before the exit step runs, so the step does not retitle it.
    EXPECT_FALSE(Con().State().created);
    // The exit step found no window.
    EXPECT_NE(vb.Window().title, "Programa terminado");
}

struct EndCase {
    const char* name;
    std::vector<Message> messages;
    int exitCode;
};

// Builds a message without posting it, for lists that are posted later from a script step.
Message Msg(MessageKind kind, uint32_t wparam = 0, uint8_t mods = 0) {
    Message m;
    m.kind = kind;
    m.wparam = wparam;
    m.mods = mods;
    return m;
}

// Quit and Ctrl+Break end with 255 and leave the window up with the ended title. Alt+F4 (kF1 + 3
// sent as a system key), Close and a second Close end with 0 and destroy the window.
TEST_F(ConsoleTest, WaysToEndTheProgram) {
    // "abc" is read first, so each end arrives while GetKey is waiting.
    const std::vector<EndCase> cases = {
        {"quit message", {Msg(MessageKind::Quit)}, 255},
        {"ctrl+break", {Msg(MessageKind::KeyDown, vk::kCancel, platform::kModCtrl)}, 255},
        {"alt+f4", {Msg(MessageKind::SysKeyDown, vk::kF1 + 3, platform::kModAlt)}, 0},
        {"close button", {Msg(MessageKind::Close)}, 0},
        {"close twice", {Msg(MessageKind::Close), Msg(MessageKind::Close)}, 0},
    };
    for (const EndCase& c : cases) {
        VirtualBackend backend;
        Console con(backend.Host(), backend.Window(), backend.Tones());
        backend.Script().Type("abc").Call([&] {
            for (const Message& m : c.messages)
                backend.Host().Post(m);
        });
        RunResult r = backend.Run([&] {
            while (true)
                con.GetKey();
        });
        // The endless GetKey loop can only stop through one of these ends.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        // Only the abnormal end leaves the window behind, marked as ended.
        EXPECT_EQ(backend.Window().title == "Programa terminado", c.exitCode == 255) << c.name;
        EXPECT_EQ(backend.Window().destroyed, c.exitCode == 0) << c.name;
        EXPECT_FALSE(backend.Window().caretShown) << c.name;
    }
}

// Two keys are queued before the console opens.
TEST_F(ConsoleTest, CloseConsoleAndExitReadsOutTheKeyQueue) {
    Send(MessageKind::Char, 'a');
    Send(MessageKind::Char, 'b');
    RunResult r = vb.Run([&] {
        Con().OpenConsole();
        Con().CloseConsoleAndExit();
    });
    EXPECT_EQ(r.exitCode, 0);
    // Closing reads the key queue out to empty and releases the font.
    EXPECT_EQ(Con().State().keyCount, 0);
    EXPECT_FALSE(vb.Window().hasFont);
    // The exit-code overload returns its own code, here 3, in place of 0.
    EXPECT_EQ(vb.Run([&] { Con().CloseConsoleAndExit(3); }).exitCode, 3);
}

// DelayMs waits the full time on the virtual clock and then pumps. A WaveDone posted before the
// delay and one posted at 40 ms both reach the hook.
TEST_F(ConsoleTest, DelaySleepsThenPumps) {
    int blocks_back = 0;
    Con().SetWaveDoneHook([&](uint32_t block) { blocks_back += static_cast<int>(block); });
    // This one arrives midway through the sleep.
    vb.ScheduleAt(40, [&] { Send(MessageKind::WaveDone, 2); });
    Send(MessageKind::WaveDone, 1);
    Con().DelayMs(100);
    EXPECT_EQ(vb.NowMs(), 100u);
    // The hook received block numbers 1 + 2 = 3.
    EXPECT_EQ(blocks_back, 3);
}

// With no wave-done hook, a WaveDone is dropped and a Wake queues no key, so nothing waits.
TEST_F(ConsoleTest, WithoutAHookWaveDoneMessagesAreIgnored) {
    Send(MessageKind::WaveDone, 1);
    Send(MessageKind::Wake, platform::kWakeServer);
    EXPECT_FALSE(Con().KeyWaiting());
}

// A message posted through PostMessage ends WaitMessage at once.
TEST_F(ConsoleTest, PostedWakeUpEndsAWait) {
    Con().PostMessage(Msg(MessageKind::Wake, platform::kWakeStopSpeech));
    Con().WaitMessage();
    // The virtual clock did not advance, so the wait did not block.
    EXPECT_EQ(vb.NowMs(), 0u);
}

// 891 milliseconds are truncated to 89 hundredths.
TEST_F(ConsoleTest, ClockTimeGivesHundredths) {
    vb.Host().SetLocalTimeAtStart(platform::LocalTime{13, 45, 7, 891});
    uint16_t h = 0, m = 0, s = 0, cs = 0;
    Con().GetClockTime(h, m, s, cs);
    EXPECT_EQ(h, 13);
    EXPECT_EQ(m, 45);
    EXPECT_EQ(s, 7);
    // 891 / 10 = 89.
    EXPECT_EQ(cs, 89);
}

}  // namespace
}  // namespace console
