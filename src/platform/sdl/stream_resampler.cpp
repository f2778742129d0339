// The resampler keeps the last 2W input frames around the output position and weighs them with
// the kernel g(u) = c sinc(c u) kaiser(u / W), u being the distance in input frames and c the
// cut-off: a little below the lower of the two Nyquist frequencies, so that the filter's
// transition band lies mostly above the source's spectrum, where its images would be. The
// kernel is tabulated once per input rate and read with linear interpolation.
#include "platform/sdl/stream_resampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform::sdl {
namespace {

// Half of the filter's span, which is also the delay it adds.
constexpr double kHalfWidthSeconds = 0.001;
// Kaiser's shape and the cut-off as a fraction of the lower Nyquist frequency: together they
// keep every image below -60 dB for sounds up to 0.87 of the source's Nyquist frequency
// (4.8 kHz at 11 025 Hz, where the recordings' own filter has already taken the speech down),
// at the price of 2 dB less at 4.8 kHz.
constexpr double kKaiserBeta = 6.0;
constexpr double kCutoff = 0.93;
// Table points per input frame: reading between them errs by less than -100 dB.
constexpr int kTableSteps = 512;

// The modified Bessel function of the first kind, order 0, by its power series.
double BesselI0(double x) {
    double sum = 1.0;
    double term = 1.0;
    const double quarter = x * x / 4.0;
    for (int k = 1; k < 50 && term > sum * 1e-17; ++k) {
        term *= quarter / (static_cast<double>(k) * k);
        sum += term;
    }
    return sum;
}

double Sinc(double x) {
    if (std::abs(x) < 1e-12) return 1.0;
    return std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

// A file may claim any rate: above 192 000 Hz the filter stops growing (and spans less than
// 1 ms), so that its table stays small.
constexpr int kMostHalfWidth = 192;

int HalfWidth(uint32_t in_rate) {
    return std::clamp(static_cast<int>(std::lround(in_rate * kHalfWidthSeconds)), 1,
                      kMostHalfWidth);
}

}  // namespace

void StreamResampler::SetOutputRate(uint32_t out_rate) {
    outRate_ = out_rate;
    inRate_ = 0;  // the table belongs to the old pair of rates
    Reset();
}

void StreamResampler::Reset() {
    idle_ = true;
    silentRun_ = 0;
}

double StreamResampler::DelaySeconds(uint32_t in_rate) const {
    if (in_rate == 0 || in_rate == outRate_) return 0.0;
    return static_cast<double>(HalfWidth(in_rate)) / in_rate;
}

void StreamResampler::Configure(uint32_t in_rate) {
    idle_ = false;
    phase_ = 0;
    silentRun_ = 0;
    bypass_ = in_rate == outRate_;
    if (in_rate != inRate_) {
        inRate_ = in_rate;
        half_ = HalfWidth(in_rate);
        cutoff_ = kCutoff * std::min(1.0, static_cast<double>(outRate_) / in_rate);
        const size_t points = static_cast<size_t>(half_) * kTableSteps;
        table_.assign(points + 2, 0.0);  // g(W) and one beyond it are zero
        const double norm = BesselI0(kKaiserBeta);
        for (size_t i = 0; i < points; ++i) {
            const double u = static_cast<double>(i) / kTableSteps;
            const double r = u / half_;
            const double window = BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) / norm;
            table_[i] = cutoff_ * Sinc(cutoff_ * u) * window;
        }
    }
    window_.assign(static_cast<size_t>(4 * half_), Frame{});
    head_ = 0;
}

void StreamResampler::Push(const Frame& frame) {
    const size_t span = static_cast<size_t>(2 * half_);
    window_[head_] = frame;
    window_[head_ + span] = frame;
    head_ = (head_ + 1) % span;
}

void StreamResampler::TakeNext(FrameSource& source) {
    if (source.NextRate() == inRate_) {
        Push(source.Take());
        silentRun_ = 0;
    } else {
        Push(Frame{});
        ++silentRun_;
    }
}

double StreamResampler::Weight(double distance) const {
    const double at = std::abs(distance) * kTableSteps;
    const auto index = static_cast<size_t>(at);
    if (index + 1 >= table_.size()) return 0.0;
    const double t = at - static_cast<double>(index);
    return table_[index] + (table_[index + 1] - table_[index]) * t;
}

// The window holds input frames idx - W + 1 .. idx + W, oldest first, where idx + fraction is
// the output position; frame j of it lies fraction + W - 1 - j frames before that position.
// The weights are scaled to sum to one, so a steady level comes out unchanged at every
// fraction instead of rippling at the input rate.
Frame StreamResampler::Filtered() const {
    const double fraction = static_cast<double>(phase_) / outRate_;
    const Frame* frames = window_.data() + head_;
    Frame sum;
    double weights = 0.0;
    const int span = 2 * half_;
    for (int j = 0; j < span; ++j) {
        const double w = Weight(fraction + (half_ - 1 - j));
        sum.left += frames[j].left * w;
        sum.right += frames[j].right * w;
        weights += w;
    }
    if (weights > 0.0) {
        sum.left /= weights;
        sum.right /= weights;
    }
    return sum;
}

void StreamResampler::Render(FrameSource& source, Frame* out, int frames) {
    for (int k = 0; k < frames; ++k) {
        if (idle_) {
            const uint32_t rate = source.NextRate();
            if (rate == 0) {
                out[k] = Frame{};
                continue;
            }
            Configure(rate);
            if (!bypass_) TakeNext(source);  // frame 0, the newest of a silent window
        }
        if (bypass_) {
            if (source.NextRate() == inRate_) {
                out[k] = source.Take();
            } else {
                out[k] = Frame{};
                idle_ = true;
            }
            continue;
        }
        out[k] = Filtered();
        phase_ += inRate_;
        while (phase_ >= outRate_) {
            phase_ -= outRate_;
            TakeNext(source);
        }
        if (silentRun_ >= 2 * half_) idle_ = true;  // the window holds silence only
    }
}

}  // namespace platform::sdl
