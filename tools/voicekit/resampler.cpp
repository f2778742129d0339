// Windowed-sinc resampling. Output sample m lies at input position m x from / to; its value is
// the sum of the input samples within half a kernel of that position, each weighted by the
// windowed sinc at its distance. The weights of every position are scaled to sum to one, so a
// constant signal keeps its level whatever the fractional position.
#include "voicekit/resampler.h"

#include <cmath>
#include <numbers>
#include <numeric>

namespace voicekit {
namespace {

// Rate pairs with few distinct fractional positions (22 050 -> 11 025 has one) get their
// kernels computed once; other pairs compute each kernel as they go.
constexpr uint64_t kMostCachedPhases = 1024;

class Kernel {
  public:
    Kernel(double cutoff, int taps) : cutoff_(cutoff), half_(taps / 2) {}

    int Half() const { return half_; }

    // The weights of input samples floor(position) - half .. floor(position) + half, for a
    // position whose fractional part is `fraction`.
    std::vector<float> WeightsAt(double fraction) const {
        std::vector<float> weights(static_cast<size_t>(2 * half_ + 1));
        double sum = 0.0;
        for (int i = -half_; i <= half_; ++i) {
            const double distance = i - fraction;
            const double value = Sinc(distance) * Blackman(distance);
            weights[static_cast<size_t>(i + half_)] = static_cast<float>(value);
            sum += value;
        }
        if (sum != 0.0) {
            for (float& w : weights)
                w = static_cast<float>(w / sum);
        }
        return weights;
    }

  private:
    double Sinc(double x) const {
        const double a = 2.0 * cutoff_ * x;
        if (std::abs(a) < 1e-12) return 2.0 * cutoff_;
        return std::sin(std::numbers::pi * a) / (std::numbers::pi * x);
    }

    // Zero at and beyond half + 1 samples from the centre.
    double Blackman(double x) const {
        const double span = half_ + 1.0;
        if (std::abs(x) >= span) return 0.0;
        const double t = std::numbers::pi * x / span;
        return 0.42 + 0.5 * std::cos(t) + 0.08 * std::cos(2.0 * t);
    }

    double cutoff_;  // cycles per input sample
    int half_;
};

float Convolve(std::span<const float> input, int64_t centre, const std::vector<float>& weights,
               int half) {
    double sum = 0.0;
    const auto count = static_cast<int64_t>(input.size());
    for (int i = -half; i <= half; ++i) {
        const int64_t k = centre + i;
        if (k >= 0 && k < count) {
            sum += input[static_cast<size_t>(k)] * weights[static_cast<size_t>(i + half)];
        }
    }
    return static_cast<float>(sum);
}

}  // namespace

std::vector<float> Resample(std::span<const float> input, uint32_t from_rate, uint32_t to_rate,
                            ResampleSettings settings) {
    if (from_rate == 0 || to_rate == 0) return {};
    const uint64_t from = from_rate;
    const uint64_t to = to_rate;
    const double lower_nyquist = 0.5 * static_cast<double>(std::min(from, to)) / from;
    const Kernel kernel(lower_nyquist * settings.passband, std::max(settings.taps, 3));

    const uint64_t phases = to / std::gcd(from, to);
    std::vector<std::vector<float>> cache(phases <= kMostCachedPhases ? phases : 0);

    const uint64_t out_count = input.size() * to / from;
    std::vector<float> output(out_count);
    for (uint64_t m = 0; m < out_count; ++m) {
        const uint64_t scaled = m * from;
        const auto centre = static_cast<int64_t>(scaled / to);
        const uint64_t remainder = scaled % to;
        const double fraction = static_cast<double>(remainder) / static_cast<double>(to);
        if (cache.empty()) {
            output[m] = Convolve(input, centre, kernel.WeightsAt(fraction), kernel.Half());
            continue;
        }
        std::vector<float>& weights = cache[remainder * phases / to];
        if (weights.empty()) weights = kernel.WeightsAt(fraction);
        output[m] = Convolve(input, centre, weights, kernel.Half());
    }
    return output;
}

}  // namespace voicekit
