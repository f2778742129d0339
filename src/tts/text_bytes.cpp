/*
 * Byte tests and byte maps for Windows-1252 text. The letter and consonant tests look at one byte:
 * ASCII letters by range, accented ones through the list of accented capitals, with a lower-case
 * byte first moved 0x20 down to its capital. Upper and Lower map each byte on its own, so a text
 * keeps its length. ReadTextLines reads a whole data file and splits it into lines, and Cp1252
 * turns UTF-8 literals into the engine's bytes.
 */
#include "tts/text_bytes.h"

#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace tts {
namespace {

// The accented letters of `letters`, upper case: À Á Â Ã Ç É Ê Ì Í Ñ Ó Ô Õ Ù Ú Ü.
bool IsAccentedCapital(uint8_t b) {
    switch (b) {
        case 0xC0:
        case 0xC1:
        case 0xC2:
        case 0xC3:
        case 0xC7:
        case 0xC9:
        case 0xCA:
        case 0xCC:
        case 0xCD:
        case 0xD1:
        case 0xD3:
        case 0xD4:
        case 0xD5:
        case 0xD9:
        case 0xDA:
        case 0xDC:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool IsLetter(char c) {
    const auto b = static_cast<uint8_t>(c);
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) return true;
    // Lower-case accented letters sit 0x20 above their capitals, so ç (0xE7) is tested as Ç
    // (0xC7); bytes from 0xE0 up that have no listed capital are not letters.
    if (b >= 0xE0) return IsAccentedCapital(static_cast<uint8_t>(b - 0x20));
    return IsAccentedCapital(b);
}

bool IsConsonant(char c) {
    const auto b = static_cast<uint8_t>(c);
    // ASCII lower case is folded to upper case so that a single range test covers both cases. A
    // starts the range, so it is excluded, and E I O U are excluded one by one; W and Y count as
    // consonants.
    const uint8_t upper = (b >= 'a' && b <= 'z') ? static_cast<uint8_t>(b - 0x20) : b;
    if (upper >= 'B' && upper <= 'Z') {
        return upper != 'E' && upper != 'I' && upper != 'O' && upper != 'U';
    }
    // The non-ASCII consonants are matched on the unfolded byte, so both cases are listed.
    return b == 0xC7 || b == 0xD1 || b == 0xE7 || b == 0xF1;  // Ç Ñ ç ñ
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsPauseMark(char c) {
    switch (c) {
        case ' ':
        case '!':
        case '(':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
        case '?':
            return true;
        default:
            return false;
    }
}

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper)
        c = platform::UpperCp1252(c);
    return upper;
}

char LowerByte(char c) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 0x20);
    // À..Þ sit 0x20 below à..þ; × (0xD7) is the one non-letter among them.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 0x20);
    // The remaining Windows-1252 capitals lie outside the À..Þ block and are mapped one by one.
    // Every other byte, including a byte that is already lower case, comes back unchanged.
    switch (b) {
        case 0x8A:
            return static_cast<char>(0x9A);  // Š
        case 0x8C:
            return static_cast<char>(0x9C);  // Œ
        case 0x8E:
            return static_cast<char>(0x9E);  // Ž
        case 0x9F:
            return static_cast<char>(0xFF);  // Ÿ
        default:
            return c;
    }
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerByte(c);
    return lower;
}

std::string_view Trim(std::string_view text) {
    // The result is a view into the caller's text, which must outlive it. Tab, CR and LF are all
    // bytes of 32 or less, so they are trimmed along with blanks.
    while (!text.empty() && static_cast<uint8_t>(text.front()) <= 32)
        text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= 32)
        text.remove_suffix(1);
    return text;
}

bool ReadTextLines(const std::string& native, Lines& lines) {
    // The list is cleared first, so a file that cannot be read leaves the list empty.
    lines.clear();
    std::string content;
    if (!platform::ReadDataFile(native, content)) return false;
    size_t start = 0;
    // The loop ends at the end of the content, so a final "\n" adds no empty line and an empty
    // file gives no lines. For example, "a\r\nb" gives "a" and "b".
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        // Only one CR right before the LF is removed; a CR anywhere else stays in the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

std::string Cp1252(std::string_view utf8) {
    return platform::Utf8ToCp1252(utf8);
}

}  // namespace tts
