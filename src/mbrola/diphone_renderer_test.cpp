/*
 * Checks the diphone renderer against a toy voice. It covers sound length against the sum of the
 * durations, measured pitch against flat targets and glides, silence for missing diphones and
 * pauses, and volume scaling. It checks that comments and CR LF lines sound like plain lines, and
 * that piecewise reads, line-by-line streaming, `#` and `Reset` match rendering all at once or
 * give nothing. Most tests build a fresh renderer on `MakeToyVoice()` and collect its output
 * through `RenderAll`. Milliseconds become sample positions by multiplying by 16, as the voice
 * runs at 16 000 Hz.
 */
#include "mbrola/diphone_renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mbrola/mbrola_api.h"
#include "mbrola/testing/toy_voice.h"
#include "platform/testing/case_name.h"

namespace mbrola {
namespace {

using testing::MakeToyVoice;
using testing::MeasurePitch;
using testing::RenderAll;

// Samples from `from` up to but not including `to`, used to measure pitch away from the joins at
// either end; `to` must not pass the end of `samples` nor fall below `from`.
std::span<const int16_t> Middle(const std::vector<int16_t>& samples, size_t from, size_t to) {
    return std::span<const int16_t>(samples).subspan(from, to - from);
}

// One length case: the lines to render and the expected length in milliseconds; `name` names the
// instantiated test through `CaseName`.
struct DurationCase {
    std::string name;
    std::string lines;
    double total_ms;
};

class RenderedLength : public ::testing::TestWithParam<DurationCase> {};

// The sound lasts as long as the lines say, to within one pitch period, whatever the pitch and
// the phonemes.
TEST_P(RenderedLength, IsTheSumOfTheDurations) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    const std::vector<int16_t> samples = RenderAll(renderer, GetParam().lines);
    EXPECT_EQ(renderer.LastError().code, 0) << renderer.LastError().text;
    // Expected samples are milliseconds times 16, and the 128-sample tolerance is 8 ms; for "a 7"
    // the target is 112 samples, so 0 to 240 passes.
    EXPECT_NEAR(static_cast<double>(samples.size()), GetParam().total_ms * 16, 128);
}

// DecimalDurations needs fractions to add up (12.5 + 0.5 + 20.25 = 33.25 ms, 532 samples);
// ZeroDuration needs `s 0` to add nothing; HighPitch sums 40 + 333 + 40 = 413 ms.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderedLength,
    ::testing::Values(DurationCase{"OneVowel", "a 100\n", 100},
                      DurationCase{"ShortVowel", "a 7\n", 7},
                      DurationCase{"LongVowelLowPitch", "a 1500 0 80 100 90\n", 1500},
                      DurationCase{"HighPitch", "_ 40\na 333 50 300\n_ 40\n", 413},
                      DurationCase{"Fricative", "a 80 50 120\ns 250\ni 90\n", 420},
                      DurationCase{"DecimalDurations", "a 12.5\ns 0.5\ni 20.25\n", 33.25},
                      DurationCase{"ZeroDuration", "a 100\ns 0\ni 100\n", 200},
                      DurationCase{"PausesOnly", "_ 300\n_ 200\n", 500}),
    platform::testing::CaseName<DurationCase>);

class RenderedPitch : public ::testing::TestWithParam<int> {};

TEST_P(RenderedPitch, IsWithinThreePercentOfTheTarget) {
    const int hz = GetParam();
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // Pauses of 50 ms at each end and the same target at 0 % and 100 % of the 600 ms vowel, so the
    // whole vowel should sit at `hz`.
    const std::string lines =
        "_ 50\na 600 0 " + std::to_string(hz) + " 100 " + std::to_string(hz) + "\n_ 50\n";
    const std::vector<int16_t> samples = RenderAll(renderer, lines);
    // 200 to 500 ms lies inside the vowel, which runs from 50 to 650 ms, and away from both joins
    // with the pauses.
    const double measured = MeasurePitch(Middle(samples, 16 * 200, 16 * 500));
    // 3 % of the target, e.g. within 7.5 Hz at 250 Hz.
    EXPECT_NEAR(measured, hz, 0.03 * hz);
}

INSTANTIATE_TEST_SUITE_P(Hertz, RenderedPitch, ::testing::Values(100, 150, 250));

// Between two targets the pitch moves one way only: measured over successive stretches of a
// rising and of a falling glide, it never turns back.
TEST(DiphoneRenderer, PitchGlideBetweenTwoTargetsIsMonotonic) {
    // One rising and one falling glide, each from 0 % to 100 % of a 1000 ms vowel.
    for (const auto& [from, to] : {std::pair{100, 250}, std::pair{240, 110}}) {
        RenderSettings settings;
        DiphoneRenderer renderer(MakeToyVoice(), settings);
        const std::vector<int16_t> samples = RenderAll(
            renderer, "a 1000 0 " + std::to_string(from) + " 100 " + std::to_string(to) + "\n");
        std::vector<double> pitch;
        // 60 ms windows every 50 ms while the window ends by 900 ms: starts at 100, 150, ..., 800
        // ms, giving 15 measurements.
        for (size_t at = 16 * 100; at + 16 * 60 <= 16 * 900; at += 16 * 50)
            pitch.push_back(MeasurePitch(Middle(samples, at, at + 16 * 60)));
        // `sign` turns the falling case into a rising one, so the same checks serve both.
        const double sign = to > from ? 1 : -1;
        for (size_t i = 1; i < pitch.size(); ++i)
            EXPECT_GE(sign * (pitch[i] - pitch[i - 1]), -0.005 * pitch[i]) << "stretch " << i;
        // End to end the glide must also cover more than half its range, e.g. more than 75 Hz for
        // 100 to 250 Hz.
        EXPECT_GT(sign * (pitch.back() - pitch.front()), 0.5 * std::abs(to - from));
    }
}

// Before the first target and after the last, the pitch holds.
TEST(DiphoneRenderer, PitchHoldsBeforeTheFirstAndAfterTheLastTarget) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // `i` spans 400 to 800 ms with targets at 40 % (560 ms, 200 Hz) and 60 % (640 ms, 110 Hz); the
    // first `a` has no targets and so must hold 200 Hz, the last `a` 110 Hz.
    const std::vector<int16_t> samples = RenderAll(renderer, "a 400\ni 400 40 200 60 110\na 400\n");
    // Both tolerances are 3 % of the target: 6 of 200 and 3.3 of 110.
    EXPECT_NEAR(MeasurePitch(Middle(samples, 16 * 50, 16 * 350)), 200, 6);
    EXPECT_NEAR(MeasurePitch(Middle(samples, 16 * 850, 16 * 1150)), 110, 3.3);
}

TEST(DiphoneRenderer, MissingDiphoneIsSilenceAndIsCounted) {
    // Runs once with no-error on and once off; only the error report may differ.
    for (const bool no_error : {true, false}) {
        RenderSettings settings;
        // The checks below expect this voice to lack exactly `s-i`, the diphone between the second
        // and third lines.
        DiphoneRenderer renderer(MakeToyVoice({"s-i"}), settings);
        // Set after construction: the renderer keeps a reference to `settings`, so the change
        // still applies to the lines written below.
        settings.noError = no_error;
        const std::vector<int16_t> samples = RenderAll(renderer, "a 200\ns 200\ni 200\n");
        EXPECT_EQ(renderer.MissingCount(), 1u);
        EXPECT_EQ(renderer.MissingNames(), std::set<std::string>{"s-i"});
        // Either way the diphone is counted; only with no-error off does it also become an input
        // error whose text names it.
        if (no_error) {
            EXPECT_EQ(renderer.LastError().code, 0);
        } else {
            EXPECT_EQ(renderer.LastError().code, MBR_ERROR_INPUT);
            EXPECT_NE(renderer.LastError().text.find("s-i"), std::string::npos);
        }
        // The second half of s and the first half of i are silent; the rest sounds.
        ASSERT_EQ(samples.size(), 16u * 600);
        const auto loudest = [&](size_t from_ms, size_t to_ms) {
            int most = 0;
            for (size_t i = 16 * from_ms; i < 16 * to_ms; ++i)
                most = std::max(most, std::abs(samples[i]));
            return most;
        };
        // 320 to 480 ms leaves 20 ms at each end of the silent stretch for the cross-fades with
        // the diphones either side.
        EXPECT_EQ(loudest(320, 480), 0);
        EXPECT_GT(loudest(20, 180), 1000);
        // 220 to 280 ms is the first half of s, from `a-s`, checked against a lower threshold than
        // the vowels.
        EXPECT_GT(loudest(220, 280), 100);
        EXPECT_GT(loudest(520, 580), 1000);
    }
}

// A long pause is silence from the moment the sound before it has died away, whatever the
// diphones into and out of it hold.
TEST(DiphoneRenderer, PauseIsSilence) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // A 100 ms vowel, a 400 ms pause from 100 to 500 ms, then 100 ms of s.
    const std::vector<int16_t> samples = RenderAll(renderer, "a 100 50 150\n_ 400\ns 100\n");
    ASSERT_EQ(samples.size(), 16u * 600);
    const auto loud = [](int16_t v) { return v != 0; };
    // Silence is required only from 20 ms after the vowel to 20 ms before s, so the sound may die
    // away and start up at the joins.
    EXPECT_TRUE(std::none_of(samples.begin() + 16 * 120, samples.begin() + 16 * 480, loud));
    EXPECT_TRUE(std::any_of(samples.begin() + 16 * 520, samples.end(), loud));
}

TEST(DiphoneRenderer, VolumeRatioScalesTheSamples) {
    RenderSettings full, half;
    half.volumeRatio = 0.5f;
    // Separate settings for each renderer, so the volume ratio is the only difference.
    DiphoneRenderer loud(MakeToyVoice(), full), soft(MakeToyVoice(), half);
    const std::string lines = "a 200 50 140\ns 100\n";
    const std::vector<int16_t> expected = RenderAll(loud, lines);
    const std::vector<int16_t> samples = RenderAll(soft, lines);
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); ++i)
        ASSERT_NEAR(samples[i], expected[i] / 2.0, 1) << i;
}

TEST(DiphoneRenderer, CommentsAndCrLfLinesGiveTheSameSound) {
    RenderSettings settings;
    DiphoneRenderer plain(MakeToyVoice(), settings), dressed(MakeToyVoice(), settings);
    const std::vector<int16_t> expected = RenderAll(plain, "_ 50\na 150 50 120\ns 90\n_ 50\n");
    const std::vector<int16_t> samples = RenderAll(
        dressed,
        ";casa\r\n_ 50\r\n\r\n  a\t150 50 120 ; the stressed vowel\r\n;\r\ns 90\r\n_ 50\r\n");
    EXPECT_EQ(dressed.LastError().code, 0) << dressed.LastError().text;
    EXPECT_EQ(samples, expected);
}

TEST(DiphoneRenderer, SmallReadsReturnEverythingInPieces) {
    const std::string lines = "_ 30\na 200 20 130 90 180\ns 120\ni 150 50 140\n_ 30\n";
    RenderSettings settings;
    DiphoneRenderer whole(MakeToyVoice(), settings), pieces(MakeToyVoice(), settings);
    const std::vector<int16_t> expected = RenderAll(whole, lines);
    // Reads of 1, 7 and 100 samples; `pieces` is reset before each run so every run starts from
    // nothing.
    for (const size_t chunk : {1u, 7u, 100u}) {
        pieces.Reset();
        EXPECT_EQ(RenderAll(pieces, lines, chunk), expected) << "reads of " << chunk;
    }
}

// Samples handed out before the end is known are the same as those of the whole utterance, so
// sound can start while the rest is still being written.
TEST(DiphoneRenderer, StreamingLineByLineGivesTheSameSoundAsAllAtOnce) {
    const std::vector<std::string> lines = {"_ 40 0 120\n",   "a 180 50 150\n", "s 100\n",
                                            "i 140 80 190\n", "a 300 50 110\n", "_ 60\n"};
    RenderSettings settings;
    DiphoneRenderer whole(MakeToyVoice(), settings), streamed(MakeToyVoice(), settings);
    std::string all;
    for (const std::string& line : lines)
        all += line;
    const std::vector<int16_t> expected = RenderAll(whole, all);

    // Reads go in pieces of up to 500 samples.
    std::vector<int16_t> samples, piece(500);
    size_t before_flush = 0;
    for (const std::string& line : lines) {
        // Half lines first: a line counts only once it is whole.
        streamed.Write(line.substr(0, 3));
        streamed.Write(line.substr(3));
        // Drains whatever is readable after each line, until `Read` returns 0.
        while (const int got = streamed.Read(piece.data(), static_cast<int>(piece.size())))
            samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<long>(got));
    }
    before_flush = samples.size();
    streamed.Flush();
    while (const int got = streamed.Read(piece.data(), static_cast<int>(piece.size())))
        samples.insert(samples.end(), piece.begin(), piece.begin() + static_cast<long>(got));
    // The lines total 820 ms; over 400 ms must have come out before `Flush`, so reading does not
    // wait for the end of the utterance.
    EXPECT_GT(before_flush, 16u * 400);
    EXPECT_EQ(samples, expected);
}

TEST(DiphoneRenderer, UtterancesFollowEachOtherAndHashFlushes) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // One vowel rendered alone, then written twice with `#` between and read out by `RenderAll`
    // with no further text.
    const std::vector<int16_t> one = RenderAll(renderer, "a 100 50 150\n");
    renderer.Write("a 100 50 150\n#\na 100 50 150\n");
    const std::vector<int16_t> two = RenderAll(renderer, "");
    // The second read must be the first render twice over, so nothing carries across `#` or over
    // from the earlier utterance.
    ASSERT_EQ(two.size(), 2 * one.size());
    EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin()));
    EXPECT_TRUE(std::equal(one.begin(), one.end(), two.begin() + static_cast<long>(one.size())));
}

TEST(DiphoneRenderer, BadLinesAreErrorsAndAreLeftOut) {
    // Each line is wrong in one way: no duration, a non-numeric or negative duration, a position
    // without its pitch, a position over 100 %, a zero pitch, an overflowing number and an
    // oversized duration.
    const char* bad[] = {"a\n",        "a x\n",           "a -5\n",
                         "a 100 50\n", "a 100 150 120\n", "a 100 50 0\n",
                         "a 1e400\n",  "a 99999999\n"};
    for (const char* line : bad) {
        RenderSettings settings;
        DiphoneRenderer renderer(MakeToyVoice(), settings);
        // Set after construction, which still applies through the renderer's reference to
        // `settings`.
        settings.noError = true;
        // The bad line is left out and the following 100 ms `i` alone sounds: 1600 samples.
        const std::vector<int16_t> samples = RenderAll(renderer, std::string(line) + "i 100\n");
        EXPECT_EQ(renderer.LastError().code, MBR_ERROR_INPUT) << line;
        EXPECT_NEAR(static_cast<double>(samples.size()), 1600, 1) << line;
        // `Reset` must clear both the error code and its text.
        renderer.Reset();
        EXPECT_EQ(renderer.LastError().code, 0);
        EXPECT_TRUE(renderer.LastError().text.empty());
    }
}

TEST(DiphoneRenderer, ResetForgetsWhatWasNotRead) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    renderer.Write("a 500 50 120\ni 500\n");
    renderer.Flush();
    int16_t piece[100];
    // 1000 ms was flushed, so 100 samples are there to read before the reset.
    EXPECT_EQ(renderer.Read(piece, 100), 100);
    renderer.Reset();
    EXPECT_EQ(renderer.Read(piece, 100), 0);
    renderer.Write("a 10");  // no line end: nothing yet
    EXPECT_EQ(renderer.Read(piece, 100), 0);
    // The reset drops the partial line "a 10", so the flush has no line to count.
    renderer.Reset();
    renderer.Flush();
    EXPECT_EQ(renderer.Read(piece, 100), 0);
}

TEST(DiphoneRenderer, EndlessLineWithoutLineEndIsRefusedNotKept) {
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // Ten writes of 10 000 bytes, 100 000 in all with no line end, must end in an input error
    // rather than a partial line kept whole.
    const std::string chunk(10000, 'a');
    for (int i = 0; i < 10; ++i)
        renderer.Write(chunk);
    EXPECT_EQ(renderer.LastError().code, MBR_ERROR_INPUT);
    renderer.Reset();
    // After a reset the renderer works as new: 100 ms is 1600 samples.
    EXPECT_EQ(RenderAll(renderer, "a 100\n").size(), 1600u);
}

TEST(DiphoneRenderer, RepeatedNoiseIsNotOneGrainOverAndOver) {
    // A fricative eight times as long as recorded: its grains must repeat, but not one grain
    // over and over, or the sound would turn into a buzz at the grain rate.
    RenderSettings settings;
    DiphoneRenderer renderer(MakeToyVoice(), settings);
    // 1000 ms of s alone.
    const std::vector<int16_t> samples = RenderAll(renderer, "s 1000\n");
    const double buzz = MeasurePitch(Middle(samples, 16 * 300, 16 * 700));
    // The test reads 0 from `MeasurePitch` as no pitch found; any other value is reported as a
    // buzz.
    EXPECT_EQ(buzz, 0) << "a periodic sound at " << buzz << " Hz";
}

}  // namespace
}  // namespace mbrola
