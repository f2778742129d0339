// Turns SDL events into the window messages the console understands: keys become Windows
// virtual-key codes with the messages Windows would send for them, text input becomes
// Windows-1252 characters, and window and mouse events become focus, paint, close and mouse
// messages. It keeps no state, so a test can feed it events one by one.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "platform/message.h"

namespace platform::sdl {

// Appends the messages for `event` to `out` (nothing for events the console has no use for).
void TranslateEvent(const SDL_Event& event, std::vector<Message>& out);

// The Windows virtual-key code of a key, or 0 when it has none. `mod` decides between the
// keypad's digits and its navigation keys.
uint32_t VirtualKeyOf(const SDL_Keysym& key);

// The modifier bits (kModShift, kModCtrl, kModAlt) of an SDL modifier state. AltGr counts as
// Ctrl and Alt together, as Windows reports it.
uint8_t ModifiersOf(uint16_t mod);

}  // namespace platform::sdl
