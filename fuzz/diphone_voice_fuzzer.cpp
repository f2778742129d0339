// The program's own diphone voice file: any bytes as the file, decoded as the library opens
// it. A damaged file is refused with a reason; a file that is taken keeps the format's promises
// and speaks a few of its own diphones through the renderer.
#include "fuzz_support.h"
#include "mbrola/diphone_renderer.h"
#include "mbrola/diphone_voice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mbrola::DiphoneVoiceResult result = mbrola::DecodeDiphoneVoice({data, size});
    if (!result.ok()) return 0;
    const mbrola::DiphoneVoice& voice = result.voice;
    std::string lines;
    for (const mbrola::DiphoneRecord& d : voice.diphones) {
        fuzz::Check(!d.left.empty() && d.left.size() <= mbrola::kMostPhonemeName &&
                        !d.right.empty() && d.right.size() <= mbrola::kMostPhonemeName,
                    "phoneme names hold 1 to 7 bytes");
        fuzz::Check(d.border <= d.samples.size(), "the border lies inside the diphone");
        for (size_t i = 0; i < d.marks.size(); ++i) {
            fuzz::Check(d.marks[i].position < d.samples.size(), "a mark lies inside its diphone");
            fuzz::Check(i == 0 || d.marks[i - 1].position < d.marks[i].position,
                        "marks are in order");
        }
        fuzz::Check(voice.Find(d.left, d.right) != nullptr, "every diphone is found");
        if (lines.size() < 200) lines += d.left + " 80 50 120\n" + d.right + " 60\n";
    }
    auto shared = std::make_shared<const mbrola::DiphoneVoice>(std::move(result.voice));
    mbrola::RenderSettings settings;
    settings.noError = true;
    mbrola::DiphoneRenderer renderer(shared, settings);
    renderer.Write(lines);
    renderer.Flush();
    std::vector<int16_t> samples(4096);
    while (renderer.Read(samples.data(), static_cast<int>(samples.size())) > 0) {
    }
    return 0;
}
