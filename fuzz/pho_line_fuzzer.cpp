// MBROLA phoneme lines: any bytes as the phoneme text the engine hands MBROLA, read line by line
// as MBROLA reads them, then written in pieces to the program's own diphone renderer over a
// small voice and read back as samples.
#include <memory>

#include "fuzz_support.h"
#include "mbrola/diphone_renderer.h"
#include "mbrola/pho_line.h"
#include "mbrola/testing/toy_voice.h"

namespace {

// The renderer makes every millisecond asked for; a longer text is read but not rendered, so
// that each input takes a short time (a few seconds of sound take every path a minute takes).
constexpr double kMostRenderedMs = 5'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    double total_ms = 0;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        const mbrola::PhoLineResult result = mbrola::ParsePhoLine(text.substr(start, end - start));
        if (result.ok() && result.line.kind == mbrola::PhoLine::Kind::kPhoneme) {
            const mbrola::PhoLine& line = result.line;
            fuzz::Check(line.duration_ms >= 0 && line.duration_ms <= mbrola::kMostPhonemeMs,
                        "a phoneme lasts 0 to 60 s");
            for (const mbrola::PitchPoint& point : line.pitch) {
                fuzz::Check(point.position >= 0 && point.position <= 100,
                            "a pitch point lies inside its phoneme");
            }
            total_ms += line.duration_ms;
        }
        start = end + 1;
    }
    if (total_ms > kMostRenderedMs) return 0;

    static const std::shared_ptr<const mbrola::DiphoneVoice> voice =
        mbrola::testing::MakeToyVoice();
    {
        // Odd and even lengths render with and without stopping at an error: one rendering an
        // input, not two.
        mbrola::RenderSettings settings;
        settings.noError = size % 2 == 1;
        mbrola::DiphoneRenderer renderer(voice, settings);
        std::vector<int16_t> samples(4096);
        // Pieces of 7 bytes, so lines arrive split as they may through a pipe.
        for (size_t at = 0; at < text.size(); at += 7) {
            renderer.Write(text.substr(at, 7));
            while (renderer.Read(samples.data(), static_cast<int>(samples.size())) > 0) {
            }
        }
        renderer.Flush();
        int got = 0;
        while ((got = renderer.Read(samples.data(), static_cast<int>(samples.size()))) > 0) {
        }
        fuzz::Check(got == 0 || got == -1, "reading ends with 0 or an error");
    }
    return 0;
}
