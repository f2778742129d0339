// Reading the object list file: its bytes, its encoding, its lines and the checks on its size.
#include "game/object_list.h"

#include "game/game_state.h"
#include "platform/data_file.h"
#include "platform/text_encoding.h"

namespace game {

namespace {

constexpr char kEndOfFile = 26;
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool HasHighBytes(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) > 127) return true;
    }
    return false;
}

// A line as the program holds it: UTF-8 converted when the line is valid UTF-8 with a byte
// above 127, Windows-1252 as it stands otherwise.
std::string DecodeLine(std::string_view line) {
    if (HasHighBytes(line) && platform::IsValidUtf8(line)) return platform::Utf8ToCp1252(line);
    return std::string(line);
}

}  // namespace

// The object list file, as read here:
//
//   bytes      each line on its own: UTF-8 when the line is valid UTF-8 and has a byte above
//              127 (then converted, characters without a Windows-1252 form dropped),
//              Windows-1252 otherwise; so one stray byte garbles no other line
//   BOM        the UTF-8 mark EF BB BF at the start of the file is dropped
//   byte 26    (Ctrl+Z) ends the file; nothing after it is read
//   line end   CR, LF, or CR LF as one end; a last line without an end still counts
//   line       taken whole: no trimming, no comments; an empty line is an empty word
//
//   "gato\r\ncão\r\n\r\npato"  ->  "gato", "cão", "", "pato"
std::vector<std::string> ReadObjectLines(std::string_view bytes) {
    if (size_t stop = bytes.find(kEndOfFile); stop != std::string_view::npos) {
        bytes = bytes.substr(0, stop);
    }
    if (bytes.starts_with(kUtf8Mark)) bytes.remove_prefix(kUtf8Mark.size());
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(DecodeLine(bytes.substr(start)));
            break;
        }
        lines.push_back(DecodeLine(bytes.substr(start, end - start)));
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
