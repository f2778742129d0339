// Trimming, loudness and 8-bit conversion of the kit's recordings.
#include "voicekit/loudness.h"

#include <algorithm>
#include <cmath>

namespace voicekit {
namespace {

float Peak(std::span<const float> signal) {
    float peak = 0.0f;
    for (float s : signal)
        peak = std::max(peak, std::abs(s));
    return peak;
}

}  // namespace

std::vector<float> TrimSilence(std::span<const float> signal, TrimSettings settings) {
    const float peak = Peak(signal);
    if (peak == 0.0f) return {};
    const float limit = peak * settings.threshold;
    size_t first = 0;
    while (std::abs(signal[first]) <= limit)
        ++first;
    size_t last = signal.size() - 1;
    while (std::abs(signal[last]) <= limit)
        --last;
    const size_t begin = first > settings.margin ? first - settings.margin : 0;
    const size_t end = std::min(signal.size(), last + 1 + settings.margin);
    std::vector<float> kept(signal.begin() + static_cast<std::ptrdiff_t>(begin),
                            signal.begin() + static_cast<std::ptrdiff_t>(end));
    // The fades stay inside the margins, so no sample above the threshold is touched.
    const size_t fade_in = std::min(settings.fade, first - begin);
    for (size_t i = 0; i < fade_in; ++i)
        kept[i] *= static_cast<float>(i) / fade_in;
    const size_t fade_out = std::min(settings.fade, end - 1 - last);
    for (size_t i = 0; i < fade_out; ++i)
        kept[kept.size() - 1 - i] *= static_cast<float>(i) / fade_out;
    return kept;
}

float ActiveRms(std::span<const float> signal, const LoudnessTarget& target) {
    const size_t frame = std::max<size_t>(target.frame, 1);
    std::vector<double> energies;  // mean square of each frame
    for (size_t start = 0; start < signal.size(); start += frame) {
        const size_t end = std::min(signal.size(), start + frame);
        double sum = 0.0;
        for (size_t i = start; i < end; ++i)
            sum += double(signal[i]) * signal[i];
        energies.push_back(sum / static_cast<double>(end - start));
    }
    if (energies.empty()) return 0.0f;
    const double loudest = *std::max_element(energies.begin(), energies.end());
    const double gate = loudest * target.gate * target.gate;
    double sum = 0.0;
    size_t counted = 0;
    for (double e : energies) {
        if (e >= gate) sum += e, ++counted;
    }
    return counted == 0 ? 0.0f : static_cast<float>(std::sqrt(sum / static_cast<double>(counted)));
}

void LimitPeaks(std::vector<float>& signal, float limit, size_t reach) {
    if (limit <= 0.0f || Peak(signal) <= limit) return;
    const size_t n = signal.size();
    std::vector<float> needed(n);
    for (size_t i = 0; i < n; ++i) {
        const float level = std::abs(signal[i]);
        needed[i] = level > limit ? limit / level : 1.0f;
    }
    // The least gain within `reach` of each sample, then its average over the same reach: each
    // averaged value near a peak is at most the gain that peak needs, so the peak ends up at or
    // below the limit, and the gain changes gradually on both sides of it.
    std::vector<float> least(n);
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i > reach ? i - reach : 0;
        const size_t to = std::min(n, i + reach + 1);
        least[i] = *std::min_element(needed.begin() + static_cast<std::ptrdiff_t>(from),
                                     needed.begin() + static_cast<std::ptrdiff_t>(to));
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t from = i > reach ? i - reach : 0;
        const size_t to = std::min(n, i + reach + 1);
        double sum = 0.0;
        for (size_t k = from; k < to; ++k)
            sum += least[k];
        signal[i] *= static_cast<float>(sum / static_cast<double>(to - from));
    }
}

void NormaliseLoudness(std::vector<float>& signal, const LoudnessTarget& target) {
    const float rms = ActiveRms(signal, target);
    const float peak = Peak(signal);
    if (rms <= 0.0f || peak <= 0.0f) return;
    const float gain = std::min(target.rms / rms, target.peak * target.most_limiting / peak);
    for (float& s : signal)
        s *= gain;
    LimitPeaks(signal, target.peak, target.limiter_reach);
}

std::vector<uint8_t> ToUnsigned8(std::span<const float> signal) {
    std::vector<uint8_t> out(signal.size());
    // Rounded to 8 bits, the quiet tail of a vowel or a soft consonant turns into a buzz of
    // one step or into silence; the difference of two uniform numbers spreads that error into
    // a faint, even hiss. A fixed seed keeps every build's bytes the same.
    uint32_t seed = 12345;
    const auto uniform = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f;
    };
    for (size_t i = 0; i < signal.size(); ++i) {
        const float dither = signal[i] == 0.0f ? 0.0f : uniform() - uniform();
        const float value =
            std::clamp(std::round(128.0f + std::clamp(signal[i], -1.0f, 1.0f) * 127.0f + dither),
                       0.0f, 255.0f);
        out[i] = static_cast<uint8_t>(value);
    }
    return out;
}

}  // namespace voicekit
