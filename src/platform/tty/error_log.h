// Standard error while the terminal front end owns the screen. Libraries write their complaints
// there (the sound library on a machine without a sound card above all), and on the terminal
// they would land between the game's cells and stay; so standard error goes to a log file
// meanwhile, and comes back to the terminal when the screen is given back.
#pragma once

#include <string>

namespace platform::tty {

// The log of the last run in the terminal: "duplora.log" in the state folder; empty when there
// is no home folder to put it in.
std::string ErrorLogPath();

class ErrorLog {
  public:
    ErrorLog() = default;
    ~ErrorLog();
    ErrorLog(const ErrorLog&) = delete;
    ErrorLog& operator=(const ErrorLog&) = delete;

    // Sends standard error to `path`, emptied first (its folder is made when missing). A log
    // that cannot be written, or an empty path, sends it nowhere: it never reaches the screen.
    // False when standard error could not be moved at all.
    bool Redirect(const std::string& path);
    // Standard error as it was before Redirect.
    void Restore();
    bool Redirected() const { return saved_ >= 0; }

  private:
    int saved_ = -1;
};

}  // namespace platform::tty
