// One line of MBROLA's phoneme input: a phoneme, its duration and the pitch points inside it.
// The format is laid out, with an example, in pho_line.cpp.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mbrola {

// A pitch target inside a phoneme.
struct PitchPoint {
    double position = 0;  // percent of the phoneme's duration, 0 to 100
    double hertz = 0;
};

struct PhoLine {
    enum class Kind {
        kNothing,  // an empty line or a comment
        kPhoneme,
        kFlush,  // "#": everything written so far is to be heard
    };
    Kind kind = Kind::kNothing;
    std::string phoneme;
    double duration_ms = 0;
    std::vector<PitchPoint> pitch;
};

struct PhoLineResult {
    PhoLine line;
    std::string error;  // why the line is not a phoneme line
    bool ok() const { return error.empty(); }
};

// The longest phoneme a line may ask for; longer ones are refused as malformed.
inline constexpr double kMostPhonemeMs = 60000;

// Reads one line (without its line end; a CR left at its end is ignored).
PhoLineResult ParsePhoLine(std::string_view text);

}  // namespace mbrola
