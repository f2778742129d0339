// Spawning on a pseudo-terminal: the child becomes a session leader with the terminal as its
// controlling terminal, so the terminal's signals (hang-up, resize) reach it as they would.
#include "platform/tty/testing/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

extern char** environ;

namespace platform::tty::testing {

PtyProcess::PtyProcess(const std::string& program, const std::vector<std::string>& environment) {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    const std::string slaveName = ptsname(master_);
    winsize ws{};
    ws.ws_col = 80;
    ws.ws_row = 25;
    ioctl(master_, TIOCSWINSZ, &ws);

    // A variable the test sets replaces the one of this process: getenv takes the first.
    auto set_here = [&environment](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(environment.begin(), environment.end(),
                           [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!set_here(*e)) env.emplace_back(*e);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};

    pid_ = fork();
    if (pid_ == 0) {
        setsid();
        const int slave = open(slaveName.c_str(), O_RDWR);
        if (slave < 0) _exit(126);
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        if (slave > 2) close(slave);
        close(master_);
        execve(path.c_str(), argv, envp.data());
        _exit(127);
    }
}

PtyProcess::~PtyProcess() {
    if (pid_ > 0 && !reaped_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
    if (master_ >= 0) close(master_);
}

void PtyProcess::Type(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

bool PtyProcess::ReadSome(int wait_ms) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, wait_ms) <= 0) return true;
    char buffer[8192];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    if (n <= 0) return false;  // EIO: every copy of the terminal's other end is closed
    std::string_view chunk(buffer, static_cast<size_t>(n));
    output_.append(chunk);
    // One read may hold several screens in a row; each sequence starts a new moment, so the
    // rows are taken at every ESC to miss none of them.
    while (!chunk.empty()) {
        const size_t next = chunk.find('\x1b', 1);
        const size_t length = next == std::string_view::npos ? chunk.size() : next;
        screen_.Feed(chunk.substr(0, length));
        chunk.remove_prefix(length);
        for (int row = 0; row < 25; ++row)
            rowsSeen_.insert(screen_.Row(row));
    }
    return true;
}

bool PtyProcess::WaitFor(const std::function<bool(const TerminalScreen&)>& done,
                         std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done(screen_)) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!ReadSome(static_cast<int>(std::min<long long>(left.count(), 100)))) {
            return done(screen_);
        }
    }
}

bool PtyProcess::WaitForText(const std::string& utf8, std::chrono::milliseconds limit) {
    return WaitFor([&](const TerminalScreen& s) { return s.Shows(utf8); }, limit);
}

int PtyProcess::WaitForExit(std::chrono::milliseconds limit) {
    if (pid_ <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reaped_) {
        const pid_t r = waitpid(pid_, &status_, WNOHANG);
        if (r == pid_) {
            reaped_ = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        // Keep reading: a program blocked on a full terminal would never end.
        if (!ReadSome(20)) {
            waitpid(pid_, &status_, 0);
            reaped_ = true;
        }
    }
    // What the program wrote last is still in the terminal.
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !ReadSome(0)) break;
    }
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

}  // namespace platform::tty::testing
