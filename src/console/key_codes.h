// The key codes of the console's two-byte keys: a special key (arrows, function keys, editing
// keys) or a letter or digit pressed with Alt is queued as 0 followed by one of these codes.
#pragma once

#include <cstdint>
#include <optional>

namespace console {

// The code of a special key, by Windows virtual-key code; nullopt for any other key. With Ctrl
// held the Ctrl column applies; Insert with Shift and without Ctrl gives 254.
std::optional<uint8_t> SpecialKeyCode(uint32_t virtual_key, bool ctrl, bool shift);

// The code of a letter A to Z or a digit 0 to 9 pressed with Alt; nullopt for any other key.
std::optional<uint8_t> AltKeyCode(uint32_t virtual_key);

}  // namespace console
