// A program started by a test: its own environment, its output in a log file, killed and
// reaped when the test is done with it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform::sdl::testing {

// This process's environment without the variables named in `unset`, with `set` ("NAME=value")
// added.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& set,
                                         const std::vector<std::string>& unset);

class ChildProcess {
  public:
    // Starts `argv[0]` (a path) with `environment` as its whole environment, standard output
    // and errors appended to `log`. `inherit_fd`, when not -1, stays open in the program.
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& log, int inherit_fd = -1);
    ~ChildProcess();  // a program still running is stopped
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // False once the program has ended (it is reaped then).
    bool Running();
    // The exit status of a program that has ended by itself; -1 while it runs, when it was
    // killed by a signal, or when it never started.
    int ExitCode() const { return exitCode_; }
    // Asks a running program to end (SIGTERM), so that it can clean up after itself (an X
    // server its socket and lock file); kills it when it has not ended within `grace`. Reaps it.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(10));

  private:
    pid_t pid_ = -1;
    bool reaped_ = false;
    int exitCode_ = -1;
};

}  // namespace platform::sdl::testing
