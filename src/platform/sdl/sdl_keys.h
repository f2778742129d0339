// Turns SDL events into the window messages the console understands: keys become Windows
// virtual-key codes, text input becomes Windows-1252 characters, and the keyboard rules of the
// platform (key_press.h) decide the messages of both; window and mouse events become focus,
// paint, close and mouse messages.
#pragma once

#include <SDL2/SDL_events.h>

#include <cstdint>
#include <vector>

#include "platform/message.h"

namespace platform::sdl {

// SDL sends the text a key types as an event of its own, just after the key; whether that text
// reaches the program depends on the modifiers held with the key (Alt+S types nothing), so the
// translator keeps the modifiers of the last key event.
class EventTranslator {
  public:
    // Appends the messages for `event` to `out` (nothing for events the console has no use for).
    void Translate(const SDL_Event& event, std::vector<Message>& out);

  private:
    uint8_t heldMods_ = 0;
};

// The Windows virtual-key code of a key, or 0 when it has none. `mod` decides between the
// keypad's digits and its navigation keys.
uint32_t VirtualKeyOf(const SDL_Keysym& key);

// The modifier bits (kModShift, kModCtrl, kModAlt) of an SDL modifier state. AltGr counts as
// Ctrl and Alt together, as Windows reports it.
uint8_t ModifiersOf(uint16_t mod);

}  // namespace platform::sdl
