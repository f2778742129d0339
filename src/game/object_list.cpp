// Reading the object list file: its bytes, its encoding, its lines and the checks on its size.
#include "game/object_list.h"

#include "game/game_state.h"
#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace game {

namespace {

constexpr char kEndOfFile = 26;

bool HasHighBytes(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) return true;
    }
    return false;
}

}  // namespace

// The object list file, as read here:
//
//   bytes      Windows-1252; or UTF-8 when the whole file is valid UTF-8 and has a byte above
//              127 (then converted, characters without a Windows-1252 form, a BOM included,
//              dropped)
//   byte 26    (Ctrl+Z) ends the file; nothing after it is read
//   line end   CR, LF, or CR LF as one end; a last line without an end still counts
//   line       taken whole: no trimming, no comments; an empty line is an empty word
//
//   "gato\r\ncão\r\n\r\npato"  ->  "gato", "cão", "", "pato"
std::vector<std::string> ReadObjectLines(std::string_view bytes) {
    if (size_t stop = bytes.find(kEndOfFile); stop != std::string_view::npos) {
        bytes = bytes.substr(0, stop);
    }
    std::string converted;
    if (HasHighBytes(bytes) && platform::IsValidUtf8(bytes)) {
        converted = platform::Utf8ToCp1252(bytes);
        bytes = converted;
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(start));
            break;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

ObjectList LoadObjectFile(const platform::Paths& paths, std::string_view file) {
    ObjectList list;
    if (!paths.FileExists(file)) {
        list.status = ObjectListStatus::Missing;
        return list;
    }
    std::string bytes;
    if (!platform::ReadDataFile(paths.ToNative(file), bytes)) {
        list.status = ObjectListStatus::Unreadable;
        return list;
    }
    list.lines = ReadObjectLines(bytes);
    if (list.lines.size() > static_cast<size_t>(kMaxObjects)) {
        list.status = ObjectListStatus::TooLong;
    } else if (list.lines.size() == 1) {
        list.status = ObjectListStatus::SingleLine;
    } else {
        list.status = ObjectListStatus::Loaded;
    }
    return list;
}

}  // namespace game
