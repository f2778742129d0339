// Windows-1252, the code page of every text the program reads: the strict conversion that turns
// the UTF-8 sources of voice/ into the bytes the program is given. The code page itself is the
// program's own (platform/text_encoding.h); what the kit adds is refusing instead of dropping.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "voicekit/platform_blocks.h"

namespace voicekit {

// True for the bytes that name a character: everything but 129, 141, 143, 144 and 157.
bool IsAssignedCp1252(uint8_t byte);

struct Cp1252Text {
    std::string bytes;  // the converted text; meaningful only when ok
    bool ok = false;
    size_t bad_offset = 0;  // byte offset in the source of the first fault when not ok
};

// Converts UTF-8 to Windows-1252. Malformed UTF-8 and characters outside the code page are
// faults, not dropped: a data file that loses a letter on its way to the program is a bug.
Cp1252Text Utf8ToCp1252(std::string_view utf8);

struct TextFileResult {
    bool ok = false;
    std::string error;  // what went wrong, with the line number, when not ok
};

// Writes `source` (UTF-8, LF or CR LF lines, an optional byte-order mark) to `target` as
// Windows-1252 with CR LF after every line, the form the program's text files have. With a
// platform, only the lines of that platform's file (platform_blocks.h) are written.
TextFileResult ConvertTextFile(const std::string& source, const std::string& target,
                               std::optional<Platform> platform = std::nullopt);

}  // namespace voicekit
