// MBROLA's phoneme lines. Fields are separated by blanks or tabs:
//
//   line                         meaning
//   ; text                       comment (also any text after a ";" on a phoneme line)
//   (empty or blanks only)       nothing
//   #                            flush: all that was written is to be heard now
//   NAME DURATION [POS HZ]...    phoneme NAME lasting DURATION ms (0 to 60000, decimals
//                                allowed), with pitch targets of HZ (above 0) at POS percent
//                                (0 to 100) of the phoneme, in increasing order
//
// "_" is the pause. Example: "a 116 80 230" is an a of 116 ms whose pitch reaches 230 Hz at
// 80 % of it; between targets the pitch moves in a straight line, also across phonemes.
#include "mbrola/pho_line.h"

#include <charconv>
#include <cmath>

namespace mbrola {
namespace {

std::vector<std::string_view> SplitFields(std::string_view text) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        const size_t start = at;
        while (at < text.size() && text[at] != ' ' && text[at] != '\t')
            ++at;
        if (at > start) fields.push_back(text.substr(start, at - start));
    }
    return fields;
}

bool ReadNumber(std::string_view field, double& value) {
    const char* end = field.data() + field.size();
    const auto [stop, error] = std::from_chars(field.data(), end, value);
    return error == std::errc() && stop == end && std::isfinite(value);
}

}  // namespace

PhoLineResult ParsePhoLine(std::string_view text) {
    PhoLineResult result;
    if (const size_t comment = text.find(';'); comment != std::string_view::npos)
        text = text.substr(0, comment);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    const std::vector<std::string_view> fields = SplitFields(text);
    if (fields.empty()) return result;
    PhoLine& line = result.line;
    if (fields[0] == "#") {
        line.kind = PhoLine::Kind::kFlush;
        return result;
    }
    line.kind = PhoLine::Kind::kPhoneme;
    line.phoneme = fields[0];
    if (fields.size() < 2) return {line, "no duration after the phoneme"};
    if (!ReadNumber(fields[1], line.duration_ms) || line.duration_ms < 0 ||
        line.duration_ms > kMostPhonemeMs) {
        return {line, "duration is not a number of 0 to 60000 ms"};
    }
    if (fields.size() % 2 != 0) return {line, "a pitch position without its pitch"};
    for (size_t i = 2; i < fields.size(); i += 2) {
        PitchPoint point;
        if (!ReadNumber(fields[i], point.position) || point.position < 0 || point.position > 100) {
            return {line, "pitch position is not a number of 0 to 100"};
        }
        if (!ReadNumber(fields[i + 1], point.hertz) || point.hertz <= 0)
            return {line, "pitch is not a number of Hz above 0"};
        line.pitch.push_back(point);
    }
    return result;
}

}  // namespace mbrola
