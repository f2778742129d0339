// Numbers as Portuguese words, the way the engine reads them: cardinals up to 15 digits (always
// masculine), and ordinals up to 1999 in either gender.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tts {

// The words of a group of three digits ("121": "cento e vinte e um"); "000" gives "" and "100"
// "cem". `digits` must be three digit characters.
std::string SpellGroup(std::string_view digits);
// 1550: "mil e quinhentos e cinqüenta"; a scale word keeps its trailing blank ("mil ").
// Negative values are read as their magnitude's last 15 digits.
std::string SpellCardinal(int64_t value);
// `gender` "f" gives the feminine; from 2000 on the cardinal is read.
std::string SpellOrdinal(std::string_view gender, int64_t value);
// "zero" .. "nove".
const std::string& UnitWord(int digit);

}  // namespace tts
