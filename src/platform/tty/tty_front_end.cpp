// Opening order matters: the signals are caught before the terminal changes, so no signal
// can leave it raw, and they are let go only after it is given back.
#include "platform/tty/tty_front_end.h"

#include <unistd.h>

#include <cstdlib>

namespace platform::tty {

const char kTerminalLimitsNotice[] =
    "Duplora no terminal: o teclado Braille de seis teclas e a lupa do bot\xC3\xA3o direito do "
    "mouse n\xC3\xA3o funcionam aqui.";

TtyOptions OptionsFromEnvironment() {
    TtyOptions options;
    options.colours = ColourModeFromEnvironment(std::getenv("COLORTERM"));
    // Standard error sent elsewhere by whoever started the program stays where it was sent.
    options.logErrors = isatty(STDERR_FILENO) != 0;
    options.errorLog = ErrorLogPath();
    return options;
}

TtyFrontEnd::TtyFrontEnd(const TtyOptions& options)
    : terminal_(options.inputFd, options.outputFd,
                options.startNotice ? kTerminalLimitsNotice : ""),
      logErrors_(options.logErrors),
      errorLog_(options.errorLog),
      signals_(terminal_),
      host_(terminal_, signals_),
      window_(host_, terminal_, options.colours) {}

TtyFrontEnd::~TtyFrontEnd() {
    Close();
}

bool TtyFrontEnd::Open() {
    if (!signals_.Install()) return false;
    if (!terminal_.Open()) {
        signals_.Uninstall();
        return false;
    }
    if (logErrors_) errors_.Redirect(errorLog_);
    host_.Start(&window_);
    return true;
}

void TtyFrontEnd::Close() {
    terminal_.Restore();
    errors_.Restore();
    signals_.Uninstall();
}

}  // namespace platform::tty
