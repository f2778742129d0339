// The console's colours as a terminal can show them: exact 24-bit colour where the terminal
// says it has it, else the nearest of its 16 ANSI colours.
#pragma once

#include <string>

#include "platform/window.h"

namespace platform::tty {

enum class ColourMode { Ansi16, TrueColour };

// TrueColour when the COLORTERM value says "truecolor" or "24bit" (in any case).
ColourMode ColourModeFromEnvironment(const char* colorterm);

// The ANSI colour index (0..7 normal, 8..15 bright) nearest to `colour`. The terminal's 16
// colours are taken to stand for the console's own 16, so each console colour maps to its
// counterpart exactly.
int NearestAnsiColour(Rgb colour);

// The SGR sequence ("ESC [ ... m") that sets text and background colour.
std::string ColourSequence(Rgb text, Rgb background, ColourMode mode);

}  // namespace platform::tty
