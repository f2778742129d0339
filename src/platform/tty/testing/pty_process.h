// A program run on its own pseudo-terminal for tests: the test types at the terminal and
// reads what the program shows through a test terminal, as a user would.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/tty/testing/terminal_screen.h"

namespace platform::tty::testing {

class PtyProcess {
  public:
    // Starts `program` with the environment of this process, `environment` ("NAME=value")
    // added or replacing its variables, on an 80 x 25 terminal of its own (its controlling
    // terminal).
    PtyProcess(const std::string& program, const std::vector<std::string>& environment);
    ~PtyProcess();  // a program still running is killed
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Type(const std::string& bytes);

    // Reads the program's output until `done` holds for the screen, the program ends, or the
    // time runs out; true when `done` held.
    bool WaitFor(const std::function<bool(const TerminalScreen&)>& done,
                 std::chrono::milliseconds limit);
    bool WaitForText(const std::string& utf8, std::chrono::milliseconds limit);
    // Waits for the program to end; its exit code, or -1 (killed by a signal, or still
    // running when the time ran out).
    int WaitForExit(std::chrono::milliseconds limit);

    const TerminalScreen& Screen() const { return screen_; }
    // Every row the screen has shown at some moment (UTF-8, trailing blanks removed).
    bool EverShowed(const std::string& row) const { return rowsSeen_.count(row) > 0; }
    const std::string& Output() const { return output_; }

  private:
    // Reads what is there within `wait_ms`; false when the terminal is closed.
    bool ReadSome(int wait_ms);

    int master_ = -1;
    pid_t pid_ = -1;
    int status_ = 0;
    bool reaped_ = false;
    TerminalScreen screen_;
    std::set<std::string> rowsSeen_;
    std::string output_;
};

}  // namespace platform::tty::testing
