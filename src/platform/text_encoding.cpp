// Windows-1252 <-> UTF-8. The 0x80-0x9F block holds the typographic characters Windows puts
// there; its five unassigned bytes map to the C1 controls of the same value, as Windows does.
#include "platform/text_encoding.h"

#include <array>

namespace platform {
namespace {

// Code points of the bytes 0x80 to 0x9F.
constexpr std::array<char32_t, 32> kHighBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Encodes a code point of at most 0xFFFF in one to three bytes. Example: ç (0xE7) gives
// 0xC0|(0xE7>>6)=0xC3, then 0x80|(0xE7&0x3F)=0xA7, and € (0x20AC) gives 0xE2 0x82 0xAC.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        // Every Windows-1252 character lies in the Basic Multilingual Plane.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

char32_t Cp1252ToCodePoint(uint8_t byte) {
    // Outside 0x80-0x9F the byte equals its code point, because there Windows-1252 agrees with
    // Latin-1.
    if (byte >= 0x80 && byte <= 0x9F) return kHighBlock[byte - 0x80];
    return byte;
}

std::optional<uint8_t> CodePointToCp1252(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<uint8_t>(code_point);
    }
    // This is a linear search of the 32 entries. It also finds the five unassigned bytes, which
    // hold their own values. Code points 0x80 and 0x9F find nothing, because those bytes hold
    // other characters.
    for (size_t i = 0; i < kHighBlock.size(); ++i) {
        if (kHighBlock[i] == code_point) return static_cast<uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToCodePoint(static_cast<uint8_t>(c)));
    return out;
}

int DecodeUtf8(std::string_view text, char32_t& code_point) {
    code_point = 0;
    if (text.empty()) return 0;
    const auto lead = static_cast<uint8_t>(text[0]);
    int length = 0;
    char32_t cp = 0;
    char32_t least = 0;  // the smallest code point of this length: shorter forms are malformed
    // Leads 0xC0 and 0xC1 only start overlong two-byte forms, and leads above 0xF4 would exceed
    // 0x10FFFF, so all of these fall to -1.
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, least = 0x10000;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        // Running out of text gives 0 only when every byte so far was a continuation: "\xE2\x82"
        // gives 0, "\xE2\x41" gives -1.
        if (static_cast<size_t>(i) >= text.size()) return 0;
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 decodes to 0, below 0x800), values beyond Unicode (F4 90 80
    // 80 gives 0x110000) and surrogates (ED A0 80 gives 0xD800).
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    code_point = cp;
    return length;
}

std::string Utf8ToCp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t cp = 0;
        const int length = DecodeUtf8(text, cp);
        if (length == 0) break;  // a cut-off sequence at the end
        if (length < 0) {
            // Only the lead byte is skipped, so decoding resumes at the very next byte. In "\xC3"
            // "b" the 0xC3 is dropped and the b is kept.
            text.remove_prefix(1);
            continue;
        }
        // A code point with no Windows-1252 byte is dropped, but its whole length is still
        // consumed.
        if (auto byte = CodePointToCp1252(cp)) out.push_back(static_cast<char>(*byte));
        text.remove_prefix(static_cast<size_t>(length));
    }
    return out;
}

bool IsValidUtf8(std::string_view text) {
    while (!text.empty()) {
        char32_t cp = 0;
        const int length = DecodeUtf8(text, cp);
        // An incomplete sequence at the end also counts as invalid, whereas Utf8ToCp1252 only
        // stops there.
        if (length <= 0) return false;
        text.remove_prefix(static_cast<size_t>(length));
    }
    return true;
}

char UpperCp1252(char byte) {
    const auto b = static_cast<uint8_t>(byte);
    if (b >= 'a' && b <= 'z') return static_cast<char>(b - 0x20);
    // à..þ sit 0x20 above À..Þ; ÷ (0xF7) is the one non-letter among them.
    if (b >= 0xE0 && b <= 0xFE && b != 0xF7) return static_cast<char>(b - 0x20);
    // These are the remaining lower-case letters whose upper case lies in 0x80-0x9F. ß (0xDF) is
    // below the shifted range, so it has no upper form here.
    switch (b) {
        case 0x9A:
            return static_cast<char>(0x8A);  // š
        case 0x9C:
            return static_cast<char>(0x8C);  // œ
        case 0x9E:
            return static_cast<char>(0x8E);  // ž
        case 0xFF:
            return static_cast<char>(0x9F);  // ÿ
        default:
            return byte;
    }
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Folding maps each byte to exactly one byte, so texts of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperCp1252(a[i]) != UpperCp1252(b[i])) return false;
    }
    return true;
}

}  // namespace platform
