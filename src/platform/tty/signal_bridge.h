// Signals of the terminal front end. A handler may only touch atomics and write to a pipe, so
// the bridge counts requests (quit, hang-up, resize) and wakes the host through a self-pipe;
// the host turns them into messages on the program's thread. Crash signals restore the
// terminal and are raised again; a stop request gives the terminal back before the program
// stops, and a continue has the host take it again. The same pipe wakes the host for posts from
// other threads.
#pragma once

#include <signal.h>

#include <array>
#include <atomic>

#include "platform/tty/terminal.h"

namespace platform::tty {

class SignalBridge {
  public:
    explicit SignalBridge(Terminal& terminal);
    ~SignalBridge();
    SignalBridge(const SignalBridge&) = delete;
    SignalBridge& operator=(const SignalBridge&) = delete;

    // Creates the pipe and installs the handlers. False when the pipe cannot be made or
    // another bridge is installed (a process has one terminal front end).
    bool Install();
    void Uninstall();

    // The end of the pipe to poll: readable after Wake or a signal.
    int WakeFd() const { return pipe_[0]; }
    // Safe from any thread and from a signal handler.
    void Wake();

    struct Requests {
        int quits = 0;    // SIGINT, SIGTERM
        int hangups = 0;  // SIGHUP
        int resizes = 0;  // SIGWINCH
        int resumes = 0;  // SIGCONT, and the end of a stop requested with SIGTSTP
    };
    // Empties the pipe and takes the requests that arrived since the last call.
    Requests Take();

    // Called from the signal handler.
    void OnSignal(int signal_number);

  private:
    [[noreturn]] void RaiseAgain(int signal_number);
    void StopHere();
    const struct sigaction& Previous(int signal_number) const;

    static constexpr std::array<int, 14> kSignals = {SIGINT,  SIGTERM, SIGHUP,  SIGWINCH, SIGTSTP,
                                                     SIGCONT, SIGSEGV, SIGBUS,  SIGFPE,   SIGILL,
                                                     SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};

    Terminal& terminal_;
    std::array<int, 2> pipe_{-1, -1};
    std::array<struct sigaction, kSignals.size()> previous_{};
    bool installed_ = false;
    std::atomic<int> quits_{0};
    std::atomic<int> hangups_{0};
    std::atomic<int> resizes_{0};
    std::atomic<int> resumes_{0};
};

}  // namespace platform::tty
