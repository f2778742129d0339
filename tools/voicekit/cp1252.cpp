// Strict Windows-1252 from UTF-8 over the program's own code page, and the text-file conversion
// the build uses for the object list and the configuration file.
#include "voicekit/cp1252.h"

#include "platform/text_encoding.h"
#include "voicekit/file_io.h"

namespace voicekit {

// The program maps the five unassigned bytes to the C1 controls of the same value; those are
// the only bytes in 0x80..0x9F that map to themselves.
bool IsAssignedCp1252(uint8_t byte) {
    return byte < 0x80 || byte >= 0xA0 || platform::Cp1252ToCodePoint(byte) != byte;
}

Cp1252Text Utf8ToCp1252(std::string_view utf8) {
    Cp1252Text result;
    result.bytes.reserve(utf8.size());
    for (size_t at = 0; at < utf8.size();) {
        char32_t code_point = 0;
        const int length = platform::DecodeUtf8(utf8.substr(at), code_point);
        const std::optional<uint8_t> byte =
            length <= 0 ? std::nullopt : platform::CodePointToCp1252(code_point);
        if (!byte || !IsAssignedCp1252(*byte)) {
            result.bad_offset = at;
            return result;
        }
        result.bytes.push_back(static_cast<char>(*byte));
        at += static_cast<size_t>(length);
    }
    result.ok = true;
    return result;
}

TextFileResult ConvertTextFile(const std::string& source, const std::string& target,
                               std::optional<Platform> platform) {
    TextFileResult result;
    std::string text;
    if (!ReadWholeFile(source, text)) {
        result.error = "cannot read " + source;
        return result;
    }
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    std::optional<PlatformBlocks> blocks;
    if (platform) blocks.emplace(*platform);
    std::string out;
    size_t line_number = 0;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++line_number;
        std::string_view line(text.data() + start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        start = end + 1;
        if (blocks && !blocks->Keeps(line)) {
            if (blocks->Error().empty()) continue;
            result.error = source + ":" + std::to_string(line_number) + ": " + blocks->Error();
            return result;
        }
        const Cp1252Text converted = Utf8ToCp1252(line);
        if (!converted.ok) {
            result.error = source + ":" + std::to_string(line_number) +
                           ": not a Windows-1252 character at column " +
                           std::to_string(converted.bad_offset + 1);
            return result;
        }
        out += converted.bytes;
        out += "\r\n";
    }
    if (blocks && !blocks->Finish()) {
        result.error = source + ": " + blocks->Error();
        return result;
    }
    if (!WriteWholeFile(target, out)) {
        result.error = "cannot write " + target;
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace voicekit
