// Which front end a run uses: the SDL window where a display is there, the terminal otherwise;
// DUPLORA_FRONTEND=terminal or window forces either.
#pragma once

#include <string>

namespace app {

enum class FrontEnd { Terminal, Window };

// `forced` is the value of DUPLORA_FRONTEND (may be empty); `display_usable` says whether a
// display is set and SDL can open it.
FrontEnd ChooseFrontEnd(const std::string& forced, bool display_usable);

}  // namespace app
