// Windows-1252 from UTF-8, and the text-file conversion the build uses for the object list and
// the configuration file.
#include "voicekit/cp1252.h"

#include <array>

#include "voicekit/file_io.h"

namespace voicekit {
namespace {

// Code points of the bytes 128..159; 0 marks the five bytes the code page leaves unassigned.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Decodes one UTF-8 sequence at the start of `text`; 0 when it is malformed, truncated,
// overlong, a surrogate or beyond U+10FFFF.
size_t DecodeOne(std::string_view text, char32_t& code_point) {
    const auto lead = static_cast<uint8_t>(text[0]);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        code_point = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, code_point = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, code_point = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, code_point = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<uint8_t>(text[i]);
        if ((next & 0xC0) != 0x80) return 0;
        code_point = (code_point << 6) | (next & 0x3F);
    }
    if (code_point < minimum || code_point > 0x10FFFF) return 0;
    if (code_point >= 0xD800 && code_point <= 0xDFFF) return 0;
    return length;
}

}  // namespace

std::optional<uint8_t> CodePointToCp1252(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<uint8_t>(code_point);
    }
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == code_point) {
            return static_cast<uint8_t>(0x80 + i);
        }
    }
    return std::nullopt;
}

bool IsAssignedCp1252(uint8_t byte) {
    return byte < 0x80 || byte >= 0xA0 || kHighControls[byte - 0x80] != 0;
}

Cp1252Text Utf8ToCp1252(std::string_view utf8) {
    Cp1252Text result;
    result.bytes.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t code_point = 0;
        const size_t length = DecodeOne(utf8.substr(at), code_point);
        const std::optional<uint8_t> byte =
            length == 0 ? std::nullopt : CodePointToCp1252(code_point);
        if (!byte) {
            result.bad_offset = at;
            return result;
        }
        result.bytes.push_back(static_cast<char>(*byte));
        at += length;
    }
    result.ok = true;
    return result;
}

TextFileResult ConvertTextFile(const std::string& source, const std::string& target) {
    TextFileResult result;
    std::string text;
    if (!ReadWholeFile(source, text)) {
        result.error = "cannot read " + source;
        return result;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::string out;
    size_t line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++line_number;
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        const Cp1252Text converted = Utf8ToCp1252(line);
        if (!converted.ok) {
            result.error = source + ":" + std::to_string(line_number) +
                           ": not a Windows-1252 character at column " +
                           std::to_string(converted.bad_offset + 1);
            return result;
        }
        out += converted.bytes;
        out += "\r\n";
        start = end + 1;
    }
    if (!WriteWholeFile(target, out)) {
        result.error = "cannot write " + target;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace voicekit
