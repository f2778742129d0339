// Opening order matters: the signals are caught before the terminal changes, so no signal
// can leave it raw, and they are let go only after it is given back.
#include "platform/tty/tty_front_end.h"

#include <cstdlib>

namespace platform::tty {

const char kTerminalLimitsNotice[] =
    "Duplora no terminal: o teclado Braille de seis teclas e a lupa do bot\xC3\xA3o direito do "
    "mouse n\xC3\xA3o funcionam aqui.";

TtyOptions OptionsFromEnvironment() {
    TtyOptions options;
    options.colours = ColourModeFromEnvironment(std::getenv("COLORTERM"));
    return options;
}

TtyFrontEnd::TtyFrontEnd(const TtyOptions& options)
    : terminal_(options.inputFd, options.outputFd,
                options.startNotice ? kTerminalLimitsNotice : ""),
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
    host_.Start(&window_);
    return true;
}

void TtyFrontEnd::Close() {
    terminal_.Restore();
    signals_.Uninstall();
}

}  // namespace platform::tty
