// Windows-1252 inside, UTF-8 at the edges (keyboard text, glyphs, names on the file system).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a Windows-1252 byte (the five unassigned bytes map to themselves).
char32_t Cp1252ToCodePoint(uint8_t byte);
// The Windows-1252 byte of a code point, or nullopt when it has none.
std::optional<uint8_t> CodePointToCp1252(char32_t code_point);

std::string Cp1252ToUtf8(std::string_view text);
// Characters outside Windows-1252 and malformed sequences are dropped.
std::string Utf8ToCp1252(std::string_view text);
// True when `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

// Decodes one UTF-8 sequence at the start of `text`; returns its length (0 when incomplete,
// -1 when malformed) and the code point.
int DecodeUtf8(std::string_view text, char32_t& code_point);

// The upper-case form of a Windows-1252 letter (ASCII and the accented letters, "ç" -> "Ç",
// "ÿ" -> "Ÿ"); other bytes come back unchanged.
char UpperCp1252(char byte);
// Whether two Windows-1252 texts are equal without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);

}  // namespace platform
