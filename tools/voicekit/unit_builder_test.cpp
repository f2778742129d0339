// Recording units with espeak-ng: the phoneme marks, and units that come out cut, audible and
// with a vowel at the common loudness, a consonant alone at its carrier's level.
#include "voicekit/unit_builder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "voicekit/loudness.h"

namespace voicekit {
namespace {

// espeak-ng cannot be started again in a process that has stopped it, so the tests share one
// recorder for the whole suite.
class UnitRecording : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        recorder_ = new SpeechRecorder;
        opened_ = recorder_->Open(UnitRecorderSettings());
    }
    static void TearDownTestSuite() {
        delete recorder_;
        recorder_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(opened_) << "espeak-ng or its pt-br voice is missing"; }

    static SpeechRecorder* recorder_;
    static bool opened_;
};

SpeechRecorder* UnitRecording::recorder_ = nullptr;
bool UnitRecording::opened_ = false;

TEST_F(UnitRecording, PhonemeMarksComeInOrderInsideTheRecording) {
    SpeechRecorder& recorder = *recorder_;
    const auto recording = recorder.RecordPhonemes("_:&k'a_:");
    ASSERT_TRUE(recording);
    std::vector<std::string> sounding;
    size_t previous = 0;
    for (const PhonemeMark& mark : recording->marks) {
        EXPECT_GE(mark.sample, previous) << mark.name;
        EXPECT_LE(mark.sample, recording->samples.size()) << mark.name;
        previous = mark.sample;
        if (mark.name[0] != '_') sounding.push_back(mark.name);
    }
    EXPECT_EQ(sounding, (std::vector<std::string>{"&", "k", "a"}));
}

float ActiveLevel(const std::vector<uint8_t>& samples) {
    std::vector<float> signal;
    for (uint8_t s : samples)
        signal.push_back((s - 128.0f) / 127.0f);
    return ActiveRms(signal, LoudnessTarget{});
}

TEST_F(UnitRecording, EachUnitIsCutFromItsCarrierAtItsLevel) {
    SpeechRecorder& recorder = *recorder_;
    const std::vector<UnitSpec> list = {
        {"$KA", "ka", UnitKind::kSyllable, "_:&k'a_:", 1, 0},
        {"$A", "a", UnitKind::kVowel, "_:'a_:", 0, 0},
        {"$S", "s", UnitKind::kLone, "_:'as&_:", 1, 1},
    };
    const UnitBuildResult built = RecordUnits(recorder, list);
    ASSERT_TRUE(built.ok()) << built.error;
    ASSERT_EQ(built.units.size(), 3u);
    for (const StoredUnit& unit : built.units) {
        ASSERT_GT(unit.samples.size(), 300u) << unit.name;
        EXPECT_EQ(unit.samples.front(), 128) << unit.name;
        EXPECT_EQ(unit.samples.back(), 128) << unit.name;
    }
    // The syllable and the vowel are brought to the common level; the s keeps the level it had
    // beside its carrier's vowel, well below it.
    const auto level = [](const StoredUnit& u) {
        return 20 * std::log10(ActiveLevel(u.samples) / LoudnessTarget{}.rms);
    };
    EXPECT_NEAR(level(built.units[0]), 0.0, 1.0);
    EXPECT_NEAR(level(built.units[1]), 0.0, 1.0);
    EXPECT_LT(level(built.units[2]), -6.0);
    // A syllable is a consonant and a whole vowel, longer than the lone consonant and the vowel
    // starts on sound while the syllable starts with the silence of k's closure.
    EXPECT_GT(built.units[0].samples.size(), built.units[2].samples.size());
    const auto silent_start = [](const StoredUnit& u) {
        size_t n = 0;
        while (n < u.samples.size() && std::abs(u.samples[n] - 128) <= 2)
            ++n;
        return n;
    };
    EXPECT_GT(silent_start(built.units[0]), 200u);  // about 20 ms of closure at least
    EXPECT_LT(silent_start(built.units[1]), 60u);
    // The syllable knows where its vowel begins: after k's closure and burst, with most of
    // the unit still to come. Vowels and lone consonants have no consonant before a vowel.
    ASSERT_TRUE(built.units[0].vowel);
    EXPECT_GT(*built.units[0].vowel, silent_start(built.units[0]) + 100);
    EXPECT_LT(*built.units[0].vowel, built.units[0].samples.size() / 2);
    EXPECT_FALSE(built.units[1].vowel);
    EXPECT_FALSE(built.units[2].vowel);
}

// A final o after the stress is short and weak in speech: its unit keeps the level it had
// after its carrier's stressed vowel, where the full syllable is brought to the common level.
TEST_F(UnitRecording, AReducedFinalVowelIsShorterAndWeakerThanTheFullSyllable) {
    const std::vector<UnitSpec> list = {
        {"$TU", "tu", UnitKind::kSyllable, "_:&t'u_:", 1, 0},
        {"$TUH", "tuh", UnitKind::kReduced, "_:'a|tU_:", 1, 0},
    };
    const UnitBuildResult built = RecordUnits(*recorder_, list);
    ASSERT_TRUE(built.ok()) << built.error;
    ASSERT_EQ(built.units.size(), 2u);
    const StoredUnit& full = built.units[0];
    const StoredUnit& reduced = built.units[1];
    EXPECT_LT(reduced.samples.size(), full.samples.size() * 3 / 4);
    EXPECT_LT(ActiveLevel(reduced.samples), ActiveLevel(full.samples));
    ASSERT_TRUE(reduced.vowel);
    EXPECT_LT(*reduced.vowel, reduced.samples.size());
    EXPECT_EQ(reduced.samples.front(), 128);
    EXPECT_EQ(reduced.samples.back(), 128);
}

TEST_F(UnitRecording, AFasterRateGivesShorterUnits) {
    SpeechRecorder& slow = *recorder_;
    const std::vector<UnitSpec> list = {{"$KA", "ka", UnitKind::kSyllable, "_:&k'a_:", 1, 0}};
    const UnitBuildResult at_165 = RecordUnits(slow, list);
    ASSERT_TRUE(at_165.ok()) << at_165.error;
    // The engine holds its rate for the whole process: the same recorder, set faster.
    ASSERT_TRUE(slow.Open(UnitRecorderSettings(280)));
    const UnitBuildResult at_280 = RecordUnits(slow, list);
    ASSERT_TRUE(slow.Open(UnitRecorderSettings()));
    ASSERT_TRUE(at_280.ok()) << at_280.error;
    EXPECT_LT(at_280.units[0].samples.size(), at_165.units[0].samples.size() * 3 / 4);
}

TEST_F(UnitRecording, AMissingVoiceVariantIsRefusedNotSpokenByAnotherSynthesizer) {
    SpeechRecorder& recorder = *recorder_;
    RecorderSettings missing = UnitRecorderSettings();
    missing.voice = "pt-br+no-such-variant";
    EXPECT_FALSE(recorder.Open(missing));
    ASSERT_TRUE(recorder.Open(UnitRecorderSettings()));
}

// Share of the energy of `samples` (8-bit, 11 025 Hz) that lies from `low` to `high` Hz, in dB,
// over one 512-sample frame from `from`.
double BandShareDb(const std::vector<uint8_t>& samples, size_t from, double low, double high) {
    constexpr size_t kFrame = 512;
    double band = 0.0;
    double total = 0.0;
    for (size_t k = 1; k < kFrame / 2; ++k) {
        double re = 0.0;
        double im = 0.0;
        for (size_t t = 0; t < kFrame && from + t < samples.size(); ++t) {
            const double x = samples[from + t] - 128.0;
            const double phase = 2.0 * std::numbers::pi * static_cast<double>(k * t) / kFrame;
            re += x * std::cos(phase);
            im -= x * std::sin(phase);
        }
        const double power = re * re + im * im;
        const double hz = static_cast<double>(k) * 11025.0 / kFrame;
        total += power;
        if (hz >= low && hz < high) band += power;
    }
    return 10.0 * std::log10((band + 1e-9) / (total + 1e-9));
}

// The hiss of s lies mostly above 4 kHz: the units keep the band up to about 5.3 kHz. Through
// the resampler's short default kernel the s of $SA had 5 dB less there (-6.5 dB of its energy
// against -1.8), and a speech recogniser took many s for f.
TEST_F(UnitRecording, AnSKeepsTheTopOfTheSpeechBand) {
    const std::vector<UnitSpec> list = {{"$SA", "sa", UnitKind::kSyllable, "_:&s'a_:", 1, 0}};
    const UnitBuildResult built = RecordUnits(*recorder_, list);
    ASSERT_TRUE(built.ok()) << built.error;
    ASSERT_GT(built.units[0].samples.size(), 600u);
    EXPECT_GT(BandShareDb(built.units[0].samples, 40, 4500.0, 5500.0), -4.0);
}

TEST_F(UnitRecording, ACarrierWithoutTheUnitsPhonemesIsAnError) {
    SpeechRecorder& recorder = *recorder_;
    const std::vector<UnitSpec> list = {{"$KA", "ka", UnitKind::kSyllable, "_:_:", 1, 0}};
    const UnitBuildResult built = RecordUnits(recorder, list);
    EXPECT_FALSE(built.ok());
    EXPECT_NE(built.error.find("$KA"), std::string::npos);
}

}  // namespace
}  // namespace voicekit
