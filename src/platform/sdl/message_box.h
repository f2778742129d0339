// A modal message box with an OK button over the program's window, as MessageBoxA shows one.
#pragma once

#include <string>

#include "platform/sdl/sdl_window.h"

namespace platform::sdl {

// Shows the Windows-1252 `text` under the title "Duplora" and returns when the player closes
// the box; false when no box can be shown here (no display, the dummy video driver).
bool ShowModalMessage(SdlWindow& window, const std::string& text);

}  // namespace platform::sdl
