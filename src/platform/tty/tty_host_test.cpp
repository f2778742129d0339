// The terminal front end on a real pseudo-terminal: keys written to the terminal come out as
// messages, the screen drawn shows up on the terminal, signals become messages, and the
// terminal's modes come back on every way out. Waits end on the data they wait for; the
// time limits only keep a broken build from hanging.
#include "platform/tty/tty_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/tty/testing/terminal_screen.h"

namespace platform::tty {
namespace {

using namespace std::chrono_literals;

// Every wait in these tests, the watchdog's included, gives up after this long.
constexpr auto kPatience = 10s;  // only a broken build ever waits this long

// Picks the name by the kind's numeric value and adds the wparam after a colon, e.g. "Char:97".
// This lets a failed comparison print readable lists.
std::string Describe(const Message& m) {
    static const char* const kNames[] = {"KeyDown",  "SysKeyDown",  "KeyUp",     "SysKeyUp",
                                         "Char",     "SetFocus",    "KillFocus", "Paint",
                                         "Close",    "RButtonDown", "MouseMove", "RButtonUp",
                                         "WaveDone", "Quit",        "Wake"};
    return std::string(kNames[static_cast<int>(m.kind)]) + ":" + std::to_string(m.wparam);
}

// Compares the four mode words and the control characters only; no other field of termios takes
// part.
bool SameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal pair: the front end runs on the slave, the test plays the user at the
// master.
class Pty {
  public:
    // If any step of opening the pair fails, slave stays -1 and the fixture's first assertion
    // stops the test.
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) {
            slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        }
        // Sets 80 x 25 before any front end opens, which is the size the screen model starts with.
        Resize(80, 25);
        // Records the slave's modes before a front end changes them; the restore checks compare
        // against this copy.
        if (slave >= 0) tcgetattr(slave, &before);
    }
    ~Pty() {
        if (slave >= 0) close(slave);
        CloseMaster();
    }
    void Resize(int columns, int rows) {
        winsize ws{};
        ws.ws_col = static_cast<unsigned short>(columns);
        ws.ws_row = static_cast<unsigned short>(rows);
        ioctl(master, TIOCSWINSZ, &ws);
    }
    void Type(const std::string& bytes) {
        ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    termios Modes() const {
        termios t{};
        tcgetattr(slave, &t);
        return t;
    }
    void CloseMaster() {
        if (master >= 0) close(master);
        // Setting -1 keeps the destructor from closing the descriptor a second time.
        master = -1;
    }
    TtyOptions Options() const {
        TtyOptions o;
        // The front end reads and writes the same slave descriptor, as it would a real terminal.
        o.inputFd = slave;
        o.outputFd = slave;
        o.startNotice = false;
        return o;
    }

    int master = -1;
    int slave = -1;
    termios before{};
};

class TtyHostTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_GE(pty_.slave, 0);
        ASSERT_EQ(pipe(stop_), 0);
        // The reader starts before Open, so everything the front end writes while opening is
        // collected in output_.
        reader_ = std::thread([this] { ReadMaster(); });
        ASSERT_TRUE(front_.Open());
        // Should a wait never end, a quit message ends it and the test fails on it.
        watchdog_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            // This returns false only when kPatience passes with finished_ still unset. The quit
            // then posted carries wparam 999, which Messages takes as its cue to stop.
            if (!cv_.wait_for(lock, kPatience, [this] { return finished_; })) {
                front_.Host().Post({MessageKind::Quit, 999});
            }
        });
    }
    void TearDown() override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The flag is set under the mutex before notifying, so the watchdog cannot check it
            // and then sleep through the notice.
            finished_ = true;
        }
        cv_.notify_all();
        // Joined before Close, so the watchdog never posts to a front end that is already closed.
        if (watchdog_.joinable()) watchdog_.join();
        // The reader is still draining the master while the front end writes what it needs to give
        // the terminal back.
        front_.Close();
        StopReader();
        close(stop_[0]);
        close(stop_[1]);
    }

    void StopReader() {
        // A test that closes the master stops the reader itself; a second stop does nothing.
        if (!reader_.joinable()) return;
        // Any byte on the stop pipe wakes the reader's poll and ends its loop.
        [[maybe_unused]] ssize_t n = write(stop_[1], "x", 1);
        reader_.join();
    }

    void ReadMaster() {
        for (;;) {
            pollfd fds[2] = {{pty_.master, POLLIN, 0}, {stop_[0], POLLIN, 0}};
            // A signal raised by a test can interrupt poll; in that case it simply polls again.
            if (poll(fds, 2, -1) < 0) continue;
            // The stop pipe is looked at before reading, so the thread ends even while output is
            // still pending.
            if (fds[1].revents != 0) return;
            char buffer[4096];
            const ssize_t n = read(pty_.master, buffer, sizeof buffer);
            // End of file or an error on the master ends the thread.
            if (n <= 0) return;
            std::lock_guard<std::mutex> lock(mutex_);
            output_.append(buffer, static_cast<size_t>(n));
            cv_.notify_all();
        }
    }

    // Waits until what the terminal was sent satisfies `done`.
    template <typename Predicate>
    bool WaitForOutput(Predicate done) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Runs the predicate under mutex_ once at the start and again each time the reader appends
        // output. A false result means kPatience passed first.
        return cv_.wait_for(lock, kPatience, [&] { return done(output_); });
    }
    // Waits until the terminal shows what `done` looks for; `screen` is what it shows then.
    template <typename Predicate>
    bool WaitForScreen(testing::TerminalScreen& screen, Predicate done) {
        return WaitForOutput([&](const std::string& out) {
            // The model is rebuilt from all output on each try, because it must see the stream
            // from its start. The last try is left in screen for the failure message.
            screen = testing::TerminalScreen(screen_columns_, screen_rows_);
            screen.Feed(out);
            return done(screen);
        });
    }
    bool WaitForText(testing::TerminalScreen& screen, const std::string& utf8) {
        return WaitForScreen(screen,
                             [&](const testing::TerminalScreen& s) { return s.Shows(utf8); });
    }

    // The next `count` messages, waiting for them as the console does.
    std::vector<std::string> Messages(size_t count) {
        std::vector<std::string> out;
        Message m;
        // WaitMessage blocks until something is queued. Peek then drains up to count messages, and
        // the loop waits again if fewer have arrived.
        while (out.size() < count) {
            front_.Host().WaitMessage();
            while (out.size() < count && front_.Host().Peek(m)) {
                out.push_back(Describe(m));
                // The watchdog's quit ends the wait with a short list, so the caller's comparison
                // fails instead of hanging.
                if (m.kind == MessageKind::Quit && m.wparam == 999) return out;
            }
        }
        return out;
    }

    Pty pty_;
    // Declared after pty_, so the pair is already open when its options are taken here.
    TtyFrontEnd front_{pty_.Options()};
    int stop_[2] = {-1, -1};
    std::thread reader_;
    std::thread watchdog_;
    std::mutex mutex_;
    std::condition_variable cv_;
    std::string output_;
    bool finished_ = false;
    int screen_columns_ = 80;
    int screen_rows_ = 25;
};

TEST_F(TtyHostTest, KeysTypedAtTheTerminalArriveAsMessages) {
    // The expected list pairs each typed key with its messages. The arrow gives only down and up
    // (38). The letter adds its Char. The UTF-8 ç arrives as a bare Char 231. Return gives Char
    // 13. The modified arrow gives only down and up (39).
    pty_.Type("\x1b[Aa\xc3\xa7\r\x1b[1;5C");
    const std::vector<std::string> expected = {
        "KeyDown:38", "KeyUp:38", "KeyDown:65", "Char:97",    "KeyUp:65", "Char:231",
        "KeyDown:13", "Char:13",  "KeyUp:13",   "KeyDown:39", "KeyUp:39",
    };
    EXPECT_EQ(Messages(expected.size()), expected);
}

TEST_F(TtyHostTest, LoneEscapeArrivesOnceTheInputIsQuiet) {
    // A lone ESC may begin a longer sequence, so its three messages come only after the input has
    // stayed quiet for kEscapeIdleMs.
    pty_.Type("\x1b");
    EXPECT_EQ(Messages(3), (std::vector<std::string>{"KeyDown:27", "Char:27", "KeyUp:27"}));
}

TEST_F(TtyHostTest, DrawnScreenShowsUpOnTheTerminal) {
    Window& window = front_.Window();
    // The title and the text are Windows-1252 bytes; the checks below expect them on the terminal
    // as UTF-8.
    window.Create("Jogo da mem\xf3ria", {80, 25}, {});
    window.Show(false);
    const std::string text = "Ol\xe1, jogador";  // Windows-1252
    window.DrawText(0, 2, text.data(), text.size(), {255, 255, 255}, {0, 0, 255});
    window.ShowCaret(12, 2, 1, 2);
    // Waiting for the focus message also flushes the screen, since the host flushes before every
    // wait.
    EXPECT_EQ(Messages(1), std::vector<std::string>{"SetFocus:0"});

    testing::TerminalScreen screen;
    // The front end hides the cursor as it starts; shown again, it is the end of the screen.
    ASSERT_TRUE(WaitForScreen(screen, [](const testing::TerminalScreen& s) {
        return s.Clears() > 0 && s.CursorVisible();
    })) << screen.Text();
    EXPECT_EQ(screen.Row(2), "Olá, jogador");
    EXPECT_EQ(screen.Pen(0, 2), "0;97;44");
    EXPECT_EQ(screen.Title(), "Jogo da memória");
    EXPECT_TRUE(screen.CursorVisible());
    // The caret placed at column 12, row 2 is where the terminal's cursor ends up.
    EXPECT_EQ(screen.CursorColumn(), 12);
    EXPECT_EQ(screen.CursorRow(), 2);
}

TEST_F(TtyHostTest, TerminalIsRawWhileOpenAndAsBeforeAfterwards) {
    const termios open = pty_.Modes();
    // With canonical input and echo off, each key reaches the program at once and nothing is
    // echoed.
    EXPECT_EQ(open.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_NE(open.c_lflag & ISIG, 0u);  // Ctrl+C still asks the program to quit
    // With ICRNL off, a typed Return arrives as 13 (as in the key test). With IXON off, Ctrl+S and
    // Ctrl+Q reach the program.
    EXPECT_EQ(open.c_iflag & (ICRNL | IXON), 0u);
    front_.Close();
    // Close puts back exactly the modes recorded before Open.
    EXPECT_TRUE(SameModes(pty_.Modes(), pty_.before));
    // Waits for the sequence that leaves the alternate screen, so output_ then holds what Close
    // wrote.
    ASSERT_TRUE(WaitForOutput(
        [](const std::string& out) { return out.find("\x1b[?1049l") != std::string::npos; }));
    std::lock_guard<std::mutex> lock(mutex_);
    // Checks the order: the alternate screen is entered, the cursor is shown, and the alternate
    // screen is left (the last such sequence, found with rfind).
    EXPECT_LT(output_.find("\x1b[?1049h"), output_.find("\x1b[?25h"));
    EXPECT_LT(output_.find("\x1b[?25h"), output_.rfind("\x1b[?1049l"));
}

TEST_F(TtyHostTest, ClosedTerminalClosesTheWindowOnce) {
    // The reader stops first, so no thread is polling the master when it closes.
    StopReader();
    pty_.CloseMaster();
    // Closing the master hangs up the slave, and the host turns that into a single Close.
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Close:0"});
    // A post made after the hang-up arrives alone, which shows that no second Close was queued.
    front_.Host().Post({MessageKind::Wake, 1123});
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Wake:1123"});
}

TEST_F(TtyHostTest, SignalsBecomeMessages) {
    // Each signal goes to this process and is taken while Messages waits.
    raise(SIGINT);
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Quit:0"});
    raise(SIGTERM);
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Quit:0"});
    raise(SIGHUP);
    EXPECT_EQ(Messages(1), std::vector<std::string>{"Close:0"});
}

TEST_F(TtyHostTest, SmallTerminalShowsANoticeAndTheScreenReturnsWhenItGrows) {
    Window& window = front_.Window();
    window.Show(false);
    const std::string text = "Escolha o tabuleiro";
    window.DrawText(0, 0, text.data(), text.size(), {192, 192, 192}, {0, 0, 0});

    pty_.Resize(60, 20);
    // The size changes before the signal, so what the host reads after SIGWINCH is already 60 x
    // 20.
    raise(SIGWINCH);
    Message m;
    // Peek is expected to take the pending resize here; the next line checks the window's new
    // size.
    front_.Host().Peek(m);
    EXPECT_EQ(window.WorkArea(), (Size{60, 20}));
    testing::TerminalScreen screen;
    // The model takes the terminal's new size so it lays out the output as the terminal would.
    screen_columns_ = 60;
    screen_rows_ = 20;
    // 80 x 25 cells no longer fit, so a notice giving the present size is expected instead of the
    // screen.
    ASSERT_TRUE(WaitForText(screen, "(agora: 60 x 20)")) << screen.Text();

    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared so the model starts blank, which means the text found next was written after the
        // terminal grew.
        output_.clear();
    }
    pty_.Resize(100, 30);
    raise(SIGWINCH);
    front_.Host().Peek(m);
    screen_columns_ = 100;
    screen_rows_ = 30;
    ASSERT_TRUE(WaitForText(screen, "Escolha o tabuleiro")) << screen.Text();
}

TEST_F(TtyHostTest, PostFromAnotherThreadWakesTheWait) {
    // The post comes from a thread other than the one blocked in WaitMessage, and that wait must
    // end for it.
    std::thread sound([this] { front_.Host().Post({MessageKind::WaveDone, 3}); });
    EXPECT_EQ(Messages(1), std::vector<std::string>{"WaveDone:3"});
    sound.join();
}

TEST_F(TtyHostTest, OnlyOneFrontEndAtATime) {
    TtyFrontEnd second(pty_.Options());
    // A second front end on the same terminal is refused while the first is open, and the first
    // stays open.
    EXPECT_FALSE(second.Open());
    EXPECT_TRUE(front_.Term().IsOpen());
}

TEST(TtyFrontEndTest, InputThatIsNoTerminalIsRefusedAndChangesNothing) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    TtyOptions options;
    options.inputFd = fds[0];
    options.outputFd = fds[1];
    {
        TtyFrontEnd front(options);
        EXPECT_FALSE(front.Open());
    }
    // Nothing was written, and the signals were let go: another front end may open.
    pollfd p{fds[0], POLLIN, 0};
    // A poll with timeout 0 returns 0 here, because the refused Open wrote nothing to the pipe.
    EXPECT_EQ(poll(&p, 1, 0), 0);
    Pty pty;
    TtyFrontEnd next(pty.Options());
    // A front end opens on a real terminal right after the refusal.
    EXPECT_TRUE(next.Open());
    close(fds[0]);
    close(fds[1]);
}

// Ways out of the process. Each runs in a child process that shares the terminal, so the
// parent sees the terminal's modes as the child left them.
class TtyExitTest : public ::testing::Test {
  protected:
    static void NoCoreFile() {
        // A core size limit of zero keeps the aborting child from leaving a core file.
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
    }
    Pty pty_;
};

TEST_F(TtyExitTest, ExitProcessRunsTheStepsInReverseAndRestores) {
    int steps[2];
    ASSERT_EQ(pipe(steps), 0);
    // The pipe is made before the child starts, so the parent reads what the child's exit steps
    // write.
    EXPECT_EXIT(
        {
            TtyFrontEnd front(pty_.Options());
            if (!front.Open()) _exit(100);
            front.Host().AddExitStep([&] { [[maybe_unused]] auto n = write(steps[1], "1", 1); });
            front.Host().AddExitStep([&] { [[maybe_unused]] auto n = write(steps[1], "2", 1); });
            front.Host().ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "");
    // Zero-filled, so the two bytes read form a terminated string. Steps added as 1 then 2 must
    // run as 2 then 1.
    char order[3] = {};
    ASSERT_EQ(read(steps[0], order, 2), 2);
    EXPECT_STREQ(order, "21");
    EXPECT_TRUE(SameModes(pty_.Modes(), pty_.before));
    close(steps[0]);
    close(steps[1]);
}

TEST_F(TtyExitTest, CrashRestoresTheTerminalAndStillCrashes) {
    // _exit(101) would run only if the abort did not end the child, and that way out fails the
    // expectation.
    EXPECT_EXIT(
        {
            NoCoreFile();
            TtyFrontEnd front(pty_.Options());
            if (!front.Open()) _exit(100);
            raise(SIGABRT);
            _exit(101);
        },
        ::testing::KilledBySignal(SIGABRT), "");
    // The signal still ended the child, and the parent finds the modes as they were before.
    EXPECT_TRUE(SameModes(pty_.Modes(), pty_.before));
}

TEST_F(TtyExitTest, SecondInterruptWhileTheFirstWaitsEndsTheProcess) {
    // The first SIGINT becomes a quit request; the second, arriving while that request is untaken,
    // must kill the child by SIGINT.
    EXPECT_EXIT(
        {
            TtyFrontEnd front(pty_.Options());
            if (!front.Open()) _exit(100);
            raise(SIGINT);  // a quit request the program has not taken yet
            raise(SIGINT);
            _exit(101);
        },
        ::testing::KilledBySignal(SIGINT), "");
    // Even this way out leaves the terminal's modes as they were.
    EXPECT_TRUE(SameModes(pty_.Modes(), pty_.before));
}

}  // namespace
}  // namespace platform::tty
