// What the engine's tests share: texts written as UTF-8 in the tests and Windows-1252 inside
// the engine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tts/text_bytes.h"

namespace tts::testing {

// Windows-1252 from UTF-8, and back, for texts in cases and in failure messages.
inline std::string W(std::string_view utf8) {
    return Cp1252(utf8);
}
std::string U(std::string_view cp1252);
Lines W(const std::vector<std::string>& utf8);
Lines U(const Lines& cp1252);

}  // namespace tts::testing
