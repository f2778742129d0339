// The terminal the program runs in: raw keyboard mode and the alternate screen on the way in,
// the modes as they were on every way out, its size, and plain reads and writes. Restore is
// safe to call from a signal handler and more than once.
#pragma once

#include <termios.h>

#include <atomic>
#include <cstddef>
#include <string_view>

#include "platform/window.h"

namespace platform::tty {

enum class ReadResult { Data, Nothing, Closed };

class Terminal {
  public:
    // `notice` is written on the ordinary screen just before the alternate screen is entered
    // (may be empty).
    Terminal(int input_fd, int output_fd, std::string_view notice = {});
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Saves the modes, switches to raw input and the alternate screen; false (and nothing
    // changed) when the input is not a terminal.
    bool Open();
    // Leaves the alternate screen, shows the cursor, puts the saved modes back.
    void Restore();
    bool IsOpen() const { return active_.load(); }
    // Restore for a stop of the program (job control): Resume takes the terminal again. Safe
    // from a signal handler.
    void Suspend();
    // After the program was stopped and continued: raw modes and the alternate screen again,
    // whatever the shell made of them meanwhile (the screen is cleared). Nothing when the
    // terminal was given back for good.
    void Resume();

    // The size in cells; 80 x 25 when the terminal does not say.
    Size QuerySize() const;
    // The terminal's erase character (what its Backspace key sends).
    uint8_t EraseByte() const;

    // Writes all of `bytes`; false when the terminal is gone (or not open).
    bool Write(std::string_view bytes);
    // Reads what is there without waiting; Closed on end of input or a hung-up terminal.
    ReadResult ReadAvailable(char* buffer, size_t size, size_t& got);

    int InputFd() const { return inputFd_; }

  private:
    bool WriteAll(std::string_view bytes);

    int inputFd_;
    int outputFd_;
    std::string_view notice_;
    termios saved_{};
    termios raw_{};
    std::atomic<bool> active_{false};
    std::atomic<bool> suspended_{false};
};

}  // namespace platform::tty
