#include "diphonekit/voice_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace diphonekit {
namespace {

std::string ShippedFile(const char* name) {
    std::ifstream in(std::string(VOICE_DIR) + "/br4/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

double EdgeLevel(const mbrola::DiphoneRecord& d, bool left) {
    const size_t span = 250;
    const size_t from = left ? 0 : d.samples.size() - span;
    double sum = 0;
    for (size_t i = from; i < from + span; ++i)
        sum += static_cast<double>(d.samples[i]) * d.samples[i];
    return std::sqrt(sum / span);
}

// espeak-ng records a handful of diphones for real: each is cut where its phonemes are, marked
// on the voice's period, and "a" meets itself at one level in every diphone.
TEST(VoiceBuilder, RecordsCutsMarksAndLevelsDiphonesFromEspeakNg) {
    const PhonemeTableResult table = ParsePhonemeTable(ShippedFile("fonemas.txt"));
    ASSERT_TRUE(table.ok());
    const VoiceSettings settings;
    RecorderOptions options;
    options.system_data = FindSystemEspeakData();
    options.variant = ShippedFile("variante.txt");
    EspeakRecorder recorder;
    std::string why;
    ASSERT_TRUE(recorder.Open(options, why)) << why;
    const std::vector<DiphoneName> list = {{"_", "a"},  {"a", "p"},  {"p", "a"},  {"a", "lh"},
                                           {"lh", "a"}, {"a", "s2"}, {"s2", "m"}, {"a", "_"}};
    const VoiceBuildResult built = BuildVoice(recorder, table.table, list, settings);
    ASSERT_TRUE(built.ok()) << built.error;
    const mbrola::DiphoneVoice& voice = built.voice;
    // The variant speaks on one pitch of about 170 Hz.
    EXPECT_GE(voice.pitch_hz, 150);
    EXPECT_LE(voice.pitch_hz, 190);
    ASSERT_EQ(voice.diphones.size(), list.size());
    const double period = 16000.0 / voice.pitch_hz;
    std::vector<double> a_levels;
    for (const mbrola::DiphoneRecord& d : voice.diphones) {
        const std::string name = d.left + "-" + d.right;
        // Half of a phoneme lasts between 15 and 250 ms at this speaking rate.
        EXPECT_GT(d.border, 16u * 15) << name;
        EXPECT_GT(d.samples.size() - d.border, 16u * 15) << name;
        EXPECT_LT(d.samples.size(), 16u * 500) << name;
        ASSERT_FALSE(d.marks.empty()) << name;
        for (size_t i = 1; i < d.marks.size(); ++i) {
            const double step = d.marks[i].position - d.marks[i - 1].position;
            EXPECT_LE(step, 1.6 * period) << name;
        }
        if (d.left == "a") {
            EXPECT_TRUE(d.marks.front().voiced) << name;
            a_levels.push_back(EdgeLevel(d, true));
        }
        if (d.right == "a") {
            EXPECT_TRUE(d.marks.back().voiced) << name;
            a_levels.push_back(EdgeLevel(d, false));
        }
        // A pause side is silence.
        if (d.left == "_") {
            EXPECT_TRUE(std::all_of(d.samples.begin(), d.samples.begin() + d.border,
                                    [](int16_t v) { return v == 0; }));
        }
        if (d.right == "_") {
            EXPECT_TRUE(std::all_of(d.samples.begin() + d.border, d.samples.end(),
                                    [](int16_t v) { return v == 0; }));
        }
        if (d.left == "p") {
            EXPECT_FALSE(d.marks.front().voiced) << name << " starts in a closure";
        }
    }
    const auto [quietest, loudest] = std::minmax_element(a_levels.begin(), a_levels.end());
    EXPECT_LT(20 * std::log10(*loudest / *quietest), 2.0);
    EXPECT_NE(voice.Find("s2", "m"), nullptr);

    const mbrola::DiphoneVoiceBytes bytes = mbrola::EncodeDiphoneVoice(voice);
    EXPECT_TRUE(bytes.ok()) << bytes.error;

    // A diphone list naming a phoneme the table lacks is refused with its name.
    const std::vector<DiphoneName> unknown = {{"a", "q"}};
    const VoiceBuildResult refused = BuildVoice(recorder, table.table, unknown, settings);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error.find("a-q"), std::string::npos);
}

}  // namespace
}  // namespace diphonekit
