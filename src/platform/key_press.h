// How a key press becomes window messages: one set of rules, the ones Windows' keyboard handling
// follows, for every backend. A backend knows which key went down or up, with which modifiers,
// and (where its keyboard tells) the character the layout types for it; these rules decide which
// messages the program sees.
//
//   key                         message           character
//   Alt (no Ctrl) + any key     system key down   none: the system takes it (Alt+S types nothing)
//   F10 (no Ctrl)               system key down   none
//   Enter, Backspace            key down          13, 8 (with Ctrl too: the console makes 10, 127)
//   Esc, Tab                    key down          27, 9
//   Ctrl (no Alt) + letter      key down          1 to 26
//   Ctrl (no Alt) + other key   key down          none
//   Ctrl+Alt (AltGr) + key      key down          the layout's character, if any
//   any other key               key down          the layout's character, if any
//
// Releases follow the same split: a system key up for Alt without Ctrl, for F10 without Ctrl,
// and for Alt itself.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/message.h"

namespace platform {

// Whether a key pressed with `mods` comes as a system key.
bool IsSystemKey(uint32_t virtual_key, uint8_t mods);

// The character a key types whatever the layout (Enter, Backspace, Esc, Tab, Ctrl+letter);
// nullopt for any other key, and for every system key.
std::optional<uint8_t> ControlCharacterOf(uint32_t virtual_key, uint8_t mods);

// Whether a character the layout types with `mods` held reaches the program.
bool TypesCharacter(uint8_t character, uint8_t mods);

// The messages of a key going down: key down or system key down, then its character: the
// control character of the key, else `typed` (the layout's character, given where the backend
// knows it with the key; a backend whose text comes apart passes it to AppendTypedText).
void AppendKeyDown(uint32_t virtual_key, uint8_t mods, std::optional<uint8_t> typed,
                   std::vector<Message>& out);
// The message of a key going up.
void AppendKeyUp(uint32_t virtual_key, uint8_t mods, std::vector<Message>& out);
// A character typed as text on its own (SDL's text input, a terminal's character without a key
// code) with `mods` held: its character message, or nothing where the rules drop it.
void AppendTypedText(uint8_t character, uint8_t mods, std::vector<Message>& out);

}  // namespace platform
