// The console's look, read once from the VIDEO and BRAILLE sections of KORVAL.INI when the
// window is about to be created.
#pragma once

#include <array>
#include <cstdint>

#include "platform/profile.h"
#include "platform/window.h"

namespace console {

struct Appearance {
    std::array<uint8_t, 16> colourMap{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    bool scrollByCopy = false;
    uint8_t textAttribute = 0x07;  // background 0, text 7
    int brailleMode = 0;
    // False where a key's release cannot be seen apart from its press (a terminal): no chord
    // can be held, so the mode stays 0 and the mode keys do nothing.
    bool brailleKeyboard = true;
    int magnifyFactor = 2;
    platform::FontRequest font;  // face empty, size from the work area, weight 0
    bool startMaximised = false;
};

// Reads the keys of the VIDEO and BRAILLE sections in their order, with their defaults, from
// the Windows folder's KORVAL.INI; `work_area` sizes the font unless the file fixes it.
Appearance LoadAppearance(const platform::Profile& profile, platform::Size work_area);

// What the console uses when nothing was configured (the settings table's values).
Appearance DefaultAppearance();

}  // namespace console
