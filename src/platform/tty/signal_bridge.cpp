// Signal handlers and the self-pipe. A signal handler can reach the program only through
// static storage, so one pointer to the installed bridge is kept here; it is the one piece of
// process-wide state of the front end, set and cleared by Install and Uninstall.
#include "platform/tty/signal_bridge.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>

namespace platform::tty {
namespace {

std::atomic<SignalBridge*> g_installed{nullptr};

void HandleSignal(int signal_number) {
    const int savedErrno = errno;
    if (SignalBridge* bridge = g_installed.load()) bridge->OnSignal(signal_number);
    errno = savedErrno;
}

// A program ending through exit() somewhere else must not leave the terminal raw either.
void RestoreAtExit() {
    if (SignalBridge* bridge = g_installed.load()) bridge->OnSignal(0);
}

bool MakePipe(std::array<int, 2>& fds) {
    if (pipe(fds.data()) != 0) return false;
    for (int fd : fds) {
        // Never block: a full pipe already means the reader will wake.
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    return true;
}

}  // namespace

SignalBridge::SignalBridge(Terminal& terminal) : terminal_(terminal) {}

SignalBridge::~SignalBridge() {
    Uninstall();
    for (int& fd : pipe_) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
}

bool SignalBridge::Install() {
    if (installed_) return true;
    if (pipe_[0] < 0 && !MakePipe(pipe_)) return false;
    SignalBridge* expected = nullptr;
    if (!g_installed.compare_exchange_strong(expected, this)) return false;
    static std::once_flag atExitOnce;
    std::call_once(atExitOnce, [] { std::atexit(RestoreAtExit); });
    struct sigaction action {};
    action.sa_handler = HandleSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &action, &previous_[i]);
    installed_ = true;
    return true;
}

void SignalBridge::Uninstall() {
    if (!installed_) return;
    for (size_t i = 0; i < kSignals.size(); ++i)
        sigaction(kSignals[i], &previous_[i], nullptr);
    g_installed.store(nullptr);
    installed_ = false;
}

void SignalBridge::Wake() {
    if (pipe_[1] < 0) return;
    const char byte = 0;
    [[maybe_unused]] ssize_t n = write(pipe_[1], &byte, 1);
}

SignalBridge::Requests SignalBridge::Take() {
    char buffer[64];
    while (pipe_[0] >= 0 && read(pipe_[0], buffer, sizeof buffer) > 0) {
    }
    Requests r;
    r.quits = quits_.exchange(0);
    r.hangups = hangups_.exchange(0);
    r.resizes = resizes_.exchange(0);
    r.resumes = resumes_.exchange(0);
    return r;
}

void SignalBridge::OnSignal(int signal_number) {
    switch (signal_number) {
        case 0:  // the process is ending
            terminal_.Restore();
            return;
        case SIGINT:
        case SIGTERM:
            // A second request while the first still waits for the program: the program is
            // not listening, so it ends the way the signal ends a program.
            if (quits_.fetch_add(1) > 0) RaiseAgain(signal_number);
            break;
        case SIGHUP:
            hangups_.fetch_add(1);
            break;
        case SIGWINCH:
            resizes_.fetch_add(1);
            break;
        case SIGTSTP:
            // Whoever started the program with stops ignored wants none.
            if (Previous(SIGTSTP).sa_handler != SIG_IGN) StopHere();
            resumes_.fetch_add(1);
            break;
        case SIGCONT:
            resumes_.fetch_add(1);
            break;
        default:
            RaiseAgain(signal_number);
    }
    Wake();
}

const struct sigaction& SignalBridge::Previous(int signal_number) const {
    size_t i = 0;
    while (i + 1 < kSignals.size() && kSignals[i] != signal_number)
        ++i;
    return previous_[i];
}

// The shell gets its terminal back while the program stands still. In a process group that no
// shell controls the stop is not carried out; the program just goes on.
void SignalBridge::StopHere() {
    terminal_.Suspend();
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    struct sigaction ours {};
    sigaction(SIGTSTP, &stop, &ours);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTSTP);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(SIGTSTP);
    // Continued: the handler's own mask comes back when it returns.
    sigaction(SIGTSTP, &ours, nullptr);
}

void SignalBridge::RaiseAgain(int signal_number) {
    terminal_.Restore();
    struct sigaction action = Previous(signal_number);
    // A signal that was ignored before would come straight back here; end the process.
    if (action.sa_handler == SIG_IGN || action.sa_handler == HandleSignal) {
        action = {};
        action.sa_handler = SIG_DFL;
    }
    sigaction(signal_number, &action, nullptr);
    // The signal is blocked while its handler runs: unblock it so that it arrives now.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal_number);
    _exit(128 + signal_number);  // reached only when a previous handler returned
}

}  // namespace platform::tty
