// The object list (duplora.mem): any bytes as the file, read as the game reads it. Each line is
// decoded on its own, so reading a line alone must give what it gave among the others.
#include <string>

#include "fuzz_support.h"
#include "game/game_state.h"
#include "game/object_list.h"
#include "platform/paths.h"

namespace {

// The raw lines of the file as the reader cuts them: up to Ctrl+Z, after a leading BOM, at
// CR, LF or CR LF.
std::vector<std::string_view> RawLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\x1a'));
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.push_back(bytes.substr(start));
            break;
        }
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
        if (bytes[end] == '\r' && start < bytes.size() && bytes[start] == '\n') ++start;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = fuzz::Text(data, size);
    const std::vector<std::string> lines = game::ReadObjectLines(bytes);
    const std::vector<std::string_view> raw = RawLines(bytes);
    fuzz::Check(lines.size() == raw.size(), "the list has as many lines as line ends say");
    for (size_t i = 0; i < raw.size(); ++i) {
        // A line alone: a leading BOM of its own would be dropped, so such a line is left out.
        if (raw[i].empty() || raw[i].starts_with("\xEF\xBB\xBF")) continue;
        const std::vector<std::string> alone = game::ReadObjectLines(raw[i]);
        fuzz::Check(alone.size() == 1 && alone[0] == lines[i],
                    "a line reads the same alone as among the others");
    }

    // The same bytes as the file on drive C:, with the checks of its size.
    fuzz::Drive().Write("tarvel/duplora.mem", bytes);
    const platform::Paths paths({{'C', fuzz::Drive().Path()}});
    const game::ObjectList list = game::LoadObjectFile(paths, "C:\\tarvel\\duplora.mem");
    fuzz::Check(list.lines == lines, "the file reads as its bytes");
    const size_t count = list.lines.size();
    const game::ObjectListStatus expected = count > static_cast<size_t>(game::kMaxObjects)
                                                ? game::ObjectListStatus::TooLong
                                            : count == 1 ? game::ObjectListStatus::SingleLine
                                                         : game::ObjectListStatus::Loaded;
    fuzz::Check(list.status == expected, "the size checks follow the line count");
    return 0;
}
