// The object list: the user's text file of words, one a line, from which every board is drawn.
// Reading it never fails by exception; the result says what was found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/paths.h"

namespace game {

enum class ObjectListStatus {
    Loaded,      // 0 to 250 lines (a too-short list is refused only when a board is chosen)
    Missing,     // no such file
    Unreadable,  // the file exists but could not be opened or read
    TooLong,     // more than 250 lines
    SingleLine,  // exactly one line
};

struct ObjectList {
    ObjectListStatus status = ObjectListStatus::Missing;
    std::vector<std::string> lines;  // Windows-1252, in file order (0-based here)
};

// Splits the file's bytes into lines, each read as UTF-8 (converted) when it is valid UTF-8 with
// bytes above 127, as Windows-1252 otherwise.
std::vector<std::string> ReadObjectLines(std::string_view bytes);

// Reads and checks the object list named by the Windows path `file`.
ObjectList LoadObjectFile(const platform::Paths& paths, std::string_view file);

}  // namespace game
