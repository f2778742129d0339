// The band-limited resampler on exact numbers and on measured tones: whole-ratio conversion
// keeps every input frame, sines come out as sines without images, a stream that stops rings
// out and falls silent, and a change of rate lets the old rate finish first.
#include "platform/sdl/stream_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace platform::sdl {
namespace {

// A stream of given frames at one rate.
class ListSource : public FrameSource {
  public:
    ListSource(uint32_t rate, std::vector<double> values) : rate_(rate), values_(values) {}
    uint32_t NextRate() override { return taken_ < values_.size() ? rate_ : 0; }
    Frame Take() override {
        const double v = values_[taken_++];
        return {v, -v};
    }
    size_t Taken() const { return taken_; }

  private:
    uint32_t rate_;
    std::vector<double> values_;
    size_t taken_ = 0;
};

std::vector<Frame> Render(StreamResampler& resampler, FrameSource& source, int frames) {
    std::vector<Frame> out(static_cast<size_t>(frames));
    resampler.Render(source, out.data(), frames);
    return out;
}

std::vector<double> Sine(double frequency, uint32_t rate, size_t count, double amplitude) {
    std::vector<double> values(count);
    for (size_t n = 0; n < count; ++n)
        values[n] = amplitude * std::sin(2 * std::numbers::pi * frequency * n / rate);
    return values;
}

// The energy of what is not the sine of `frequency` in `signal` (its best least-squares fit),
// against the energy of that sine, in dB: the images and every other error.
double ResidualDb(const std::vector<double>& signal, double frequency, double rate) {
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = 2 * std::numbers::pi * frequency * k / rate;
        const double s = std::sin(t);
        const double c = std::cos(t);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        ys += signal[k] * s;
        yc += signal[k] * c;
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double residual = 0;
    double sine = 0;
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = 2 * std::numbers::pi * frequency * k / rate;
        const double fit = a * std::sin(t) + b * std::cos(t);
        residual += (signal[k] - fit) * (signal[k] - fit);
        sine += fit * fit;
    }
    return 10 * std::log10(residual / sine);
}

TEST(StreamResamplerTest, AClickComesOutCentredOneMillisecondLaterAndSymmetric) {
    StreamResampler resampler(44100);
    std::vector<double> click(30, 0.0);
    click[0] = 10000;
    ListSource source(11025, click);
    // 11 input frames of delay (1 ms) are 44 output frames.
    const std::vector<Frame> out = Render(resampler, source, 100);
    EXPECT_EQ(out[0].left, 0.0) << "the click is still a whole millisecond away";
    for (size_t k = 1; k < 44; ++k) {
        EXPECT_LT(std::abs(out[44 + k].left), out[44].left) << k;
        EXPECT_NEAR(out[44 - k].left, out[44 + k].left, 1e-9) << k;
        EXPECT_NEAR(out[44 - k].right, -out[44 - k].left, 1e-9) << k;
    }
    EXPECT_EQ(out[88].left, 0.0) << "and a whole millisecond after it, nothing is left";
    EXPECT_NEAR(resampler.DelaySeconds(11025), 0.001, 0.00001);
}

TEST(StreamResamplerTest, SameRatePassesFramesUnchangedAndAtOnce) {
    StreamResampler resampler(48000);
    ListSource source(48000, {5, -6, 7});
    const std::vector<Frame> out = Render(resampler, source, 5);
    const double expected[] = {5, -6, 7, 0, 0};
    for (size_t k = 0; k < 5; ++k)
        EXPECT_EQ(out[k].left, expected[k]);
    EXPECT_TRUE(resampler.Idle());
    EXPECT_EQ(resampler.DelaySeconds(48000), 0.0);
}

struct ToneCase {
    uint32_t inRate;
    uint32_t outRate;
    double frequency;
};

// The images of a sine lie at the source rate minus and plus its frequency; linear
// interpolation leaves them about 26 dB down at 4 kHz.
TEST(StreamResamplerTest, SinesComeOutWithoutImages) {
    const ToneCase cases[] = {{11025, 48000, 440},  {11025, 48000, 1000}, {11025, 48000, 3100},
                              {11025, 48000, 4800}, {11025, 44100, 4000}, {22050, 48000, 8000},
                              {16000, 44100, 6000}, {8000, 48000, 3000},  {96000, 48000, 5000}};
    for (const ToneCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.inRate << " Hz -> " << c.outRate << " Hz, " << c.frequency << " Hz");
        StreamResampler resampler(c.outRate);
        ListSource source(c.inRate, Sine(c.frequency, c.inRate, c.inRate / 2, 10000));
        const std::vector<Frame> out = Render(resampler, source, static_cast<int>(c.outRate / 2));
        // The middle of the sound, away from its start and end.
        std::vector<double> middle;
        for (size_t k = c.outRate / 8; k < 3 * c.outRate / 8; ++k)
            middle.push_back(out[k].left);
        EXPECT_LT(ResidualDb(middle, c.frequency, c.outRate), -60.0);
    }
}

TEST(StreamResamplerTest, StoppedStreamRingsOutThenIsSilentAndIdle) {
    StreamResampler resampler(48000);
    ListSource source(11025, std::vector<double>(100, 8000));
    std::vector<Frame> out = Render(resampler, source, 600);
    EXPECT_NEAR(out[200].left, 8000, 1) << "a steady level comes out unchanged";
    EXPECT_EQ(source.Taken(), 100u);
    EXPECT_TRUE(resampler.Idle());
    out = Render(resampler, source, 10);
    for (const Frame& frame : out)
        EXPECT_EQ(frame.left, 0.0);
}

TEST(StreamResamplerTest, ResetSilencesAtOnce) {
    StreamResampler resampler(48000);
    ListSource source(11025, std::vector<double>(1000, 8000));
    Render(resampler, source, 200);
    resampler.Reset();
    ListSource nothing(11025, {});
    const std::vector<Frame> out = Render(resampler, nothing, 5);
    for (const Frame& frame : out)
        EXPECT_EQ(frame.left, 0.0);
}

TEST(StreamResamplerTest, AnyRateAFileMayClaimPlaysWithoutHarm) {
    for (const uint32_t rate : {3u, 7u, 250000u, 4000000000u}) {
        SCOPED_TRACE(rate);
        StreamResampler resampler(48000);
        ListSource source(rate, std::vector<double>(5, 1000));
        const std::vector<Frame> out = Render(resampler, source, 3 * 48000);
        EXPECT_EQ(source.Taken(), 5u);
        EXPECT_TRUE(resampler.Idle());
        for (const Frame& frame : out)
            EXPECT_LE(std::abs(frame.left), 2000.0);
    }
}

// Frames of another rate wait until the old rate's last frame has rung out; then they start
// with the same 1 ms delay as any sound.
class TwoRates : public FrameSource {
  public:
    uint32_t NextRate() override { return taken_ < 10 ? 11025 : (taken_ < 20 ? 22050 : 0); }
    Frame Take() override {
        ++taken_;
        return {10000, 10000};
    }
    size_t taken_ = 0;
};

TEST(StreamResamplerTest, ANewRateStartsAfterTheOldOneRangOut) {
    StreamResampler resampler(44100);
    TwoRates source;
    // One 11 025 Hz frame is taken every 4 output frames, the first at once: the tenth within
    // 37. The filter then rings out for 2 x 11 input frames (88 output frames) of silence
    // before the 22 050 Hz frames begin, one every 2 output frames.
    Render(resampler, source, 37);
    EXPECT_EQ(source.taken_, 10u) << "every frame of the first rate is taken";
    Render(resampler, source, 36 + 88 - 37);
    EXPECT_EQ(source.taken_, 10u) << "the second rate waits";
    Render(resampler, source, 1);
    EXPECT_EQ(source.taken_, 11u);
    Render(resampler, source, 20);
    EXPECT_EQ(source.taken_, 20u);
}

}  // namespace
}  // namespace platform::sdl
