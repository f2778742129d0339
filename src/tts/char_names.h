// The spoken name of each character: "?" is "interrogação", "à" is "A grave".
#pragma once

#include <string>

namespace tts {

// The name of byte `c` in Windows-1252, empty for a byte without one (control bytes, 127,
// 128-160, 221-223, 253-255). The names of C and D begin with a blank.
const std::string& CharName(char c);

}  // namespace tts
