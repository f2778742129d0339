// Raw mode and screen switching. Raw mode here keeps one signal key: Ctrl+C still raises
// SIGINT, which the program answers as a quit request (as Ctrl+Break ends it elsewhere); the
// other signal and flow-control keys reach the program as ordinary keys.
#include "platform/tty/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace platform::tty {
namespace {

// Alternate screen, title saved, no auto-wrap (the last column never scrolls the screen),
// focus reports on, a blinking underline cursor like the console's caret, cursor hidden,
// screen cleared.
constexpr std::string_view kEnter =
    "\x1b[?1049h\x1b[22;0t\x1b[?7l\x1b[?1004h\x1b[3 q\x1b[?25l\x1b[0m\x1b[2J";
// Everything undone in reverse; the main screen comes back with its cursor.
constexpr std::string_view kLeave =
    "\x1b[0m\x1b[0 q\x1b[?1004l\x1b[?7h\x1b[?25h\x1b[?1049l\x1b[23;0t";

termios RawModes(const termios& saved) {
    termios raw = saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                          ICRNL | IXON | IXOFF);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VINTR] = 3;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;
#endif
    return raw;
}

}  // namespace

Terminal::Terminal(int input_fd, int output_fd, std::string_view notice)
    : inputFd_(input_fd), outputFd_(output_fd), notice_(notice) {}

Terminal::~Terminal() {
    Restore();
}

bool Terminal::Open() {
    if (active_.load()) return true;
    // Both ends must be the terminal: escape sequences are no output for a file or a pipe.
    if (!isatty(inputFd_) || !isatty(outputFd_) || tcgetattr(inputFd_, &saved_) != 0) {
        return false;
    }
    if (!notice_.empty()) {
        WriteAll(notice_);
        WriteAll("\r\n");
    }
    raw_ = RawModes(saved_);
    if (tcsetattr(inputFd_, TCSANOW, &raw_) != 0) return false;
    active_.store(true);
    WriteAll(kEnter);
    return true;
}

void Terminal::Restore() {
    // Only async-signal-safe calls from here on: a crash handler runs this.
    suspended_.store(false);
    if (!active_.exchange(false)) return;
    WriteAll(kLeave);
    tcsetattr(inputFd_, TCSANOW, &saved_);
}

void Terminal::Suspend() {
    if (!active_.exchange(false)) return;
    suspended_.store(true);
    WriteAll(kLeave);
    tcsetattr(inputFd_, TCSANOW, &saved_);
}

void Terminal::Resume() {
    if (!active_.load() && !suspended_.exchange(false)) return;
    tcsetattr(inputFd_, TCSANOW, &raw_);
    active_.store(true);
    WriteAll(kEnter);
}

Size Terminal::QuerySize() const {
    winsize ws{};
    if ((ioctl(outputFd_, TIOCGWINSZ, &ws) == 0 || ioctl(inputFd_, TIOCGWINSZ, &ws) == 0) &&
        ws.ws_col > 0 && ws.ws_row > 0) {
        return {ws.ws_col, ws.ws_row};
    }
    return {80, 25};
}

uint8_t Terminal::EraseByte() const {
    return static_cast<uint8_t>(saved_.c_cc[VERASE]);
}

bool Terminal::Write(std::string_view bytes) {
    if (!active_.load()) return false;
    return WriteAll(bytes);
}

bool Terminal::WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(outputFd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            // Someone made the descriptor non-blocking; wait a little for room, no longer.
            pollfd p{outputFd_, POLLOUT, 0};
            if (poll(&p, 1, 1000) > 0) continue;
        }
        return false;
    }
    return true;
}

ReadResult Terminal::ReadAvailable(char* buffer, size_t size, size_t& got) {
    got = 0;
    pollfd p{inputFd_, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return ReadResult::Nothing;
    const ssize_t n = read(inputFd_, buffer, size);
    if (n > 0) {
        got = static_cast<size_t>(n);
        return ReadResult::Data;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Nothing;
    return ReadResult::Closed;  // end of input, or EIO from a terminal that went away
}

}  // namespace platform::tty
