// The terminal front end as one piece: the terminal, its signals, the host and the window,
// built together and opened in the right order. Destroying it gives the terminal back.
//
//   platform::tty::TtyFrontEnd front;
//   if (!front.Open()) { /* not a terminal */ }
//   console::Console console(front.Host(), front.Window(), tones);
#pragma once

#include <string>

#include "platform/tty/ansi_colour.h"
#include "platform/tty/error_log.h"
#include "platform/tty/signal_bridge.h"
#include "platform/tty/terminal.h"
#include "platform/tty/tty_host.h"
#include "platform/tty/tty_window.h"

namespace platform::tty {

struct TtyOptions {
    int inputFd = 0;
    int outputFd = 1;
    ColourMode colours = ColourMode::Ansi16;
    // Say once on start, on the ordinary screen, that the Braille keyboard and the magnifier do
    // not work here: for a player who has the Braille keyboard configured.
    bool startNotice = false;
    // Standard error goes to `errorLog` (nowhere when it is empty) while the front end owns
    // the screen, so that nothing but the game writes to the terminal.
    bool logErrors = false;
    std::string errorLog;
};

// Options for the program's own terminal: standard input and output, colours from COLORTERM,
// no notice; standard error, when it is the terminal, to the log in the state folder.
TtyOptions OptionsFromEnvironment();

// What the terminal cannot do, said once on start where it matters (UTF-8).
extern const char kTerminalLimitsNotice[];

class TtyFrontEnd {
  public:
    explicit TtyFrontEnd(const TtyOptions& options = OptionsFromEnvironment());
    ~TtyFrontEnd();
    TtyFrontEnd(const TtyFrontEnd&) = delete;
    TtyFrontEnd& operator=(const TtyFrontEnd&) = delete;

    // False when the input is not a terminal or another front end holds the signals; nothing
    // is changed then.
    bool Open();
    // Gives the terminal back (also done on destruction and by ExitProcess).
    void Close();

    TtyHost& Host() { return host_; }
    TtyWindow& Window() { return window_; }
    Terminal& Term() { return terminal_; }

  private:
    Terminal terminal_;
    ErrorLog errors_;
    bool logErrors_;
    std::string errorLog_;
    SignalBridge signals_;
    TtyHost host_;
    TtyWindow window_;
};

}  // namespace platform::tty
