// Settling a unit's cut on its sound.
#include "voicekit/unit_cutter.h"

#include <algorithm>
#include <cmath>

namespace voicekit {
namespace {

// The loudest sample of [from, to) as an absolute value; 0 for an empty stretch.
float Loudest(std::span<const float> signal, size_t from, size_t to) {
    float peak = 0.0f;
    for (size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(signal[i]));
    return peak;
}

// The quietest sample of [from, to), the earliest on ties.
size_t Quietest(std::span<const float> signal, size_t from, size_t to) {
    size_t best = from;
    for (size_t i = from; i < to; ++i) {
        if (std::abs(signal[i]) < std::abs(signal[best])) best = i;
    }
    return best;
}

}  // namespace

std::vector<float> CutUnit(std::span<const float> signal, CutMarks marks, CutSettings settings,
                           size_t* cut_start) {
    const size_t n = signal.size();
    size_t start = std::min(marks.start, n);
    size_t end = std::min(std::max(marks.end, start) + settings.end_slack, n);
    const float limit = Loudest(signal, start, end) * settings.silence;
    if (limit <= 0.0f) return {};
    const size_t w = std::max<size_t>(settings.window, 1);
    const auto silent_before = [&](size_t at) {
        return Loudest(signal, at >= w ? at - w : 0, at) <= limit;
    };
    const auto silent_after = [&](size_t at) {
        return Loudest(signal, at, std::min(n, at + w)) <= limit;
    };

    // The end: back over the silence after the last sound.
    while (end > start && silent_before(end))
        --end;
    if (end <= start) return {};
    if (marks.after_sound) {
        // A stop's closure: the silence between the carrier's vowel and the burst belongs to
        // the stop, so when it lies just before the mark (espeak-ng marks a stop at or a
        // little after its burst) the start moves back to where the vowel fell silent.
        const size_t lowest = start > settings.burst_lead ? start - settings.burst_lead : 0;
        size_t closure_end = start;
        while (closure_end > lowest && !silent_before(closure_end))
            --closure_end;
        if (silent_before(closure_end)) {
            const size_t earliest =
                closure_end > settings.most_closure ? closure_end - settings.most_closure : 0;
            start = closure_end;
            while (start > earliest && silent_before(start))
                --start;
        }
    } else {
        while (start < end && silent_after(start))
            ++start;
        const float onset = Loudest(signal, start, end) * settings.onset_level;
        const size_t ow = std::max<size_t>(settings.onset_window, 1);
        while (onset > 0.0f && start + ow < end && Loudest(signal, start, start + ow) < onset)
            ++start;
    }

    start = Quietest(signal, start, std::min(end, start + settings.zero_search));
    const size_t from = end > start + settings.zero_search ? end - settings.zero_search : start;
    end = Quietest(signal, from, end) + 1;
    if (cut_start != nullptr) *cut_start = start;
    std::vector<float> unit(signal.begin() + static_cast<std::ptrdiff_t>(start),
                            signal.begin() + static_cast<std::ptrdiff_t>(end));
    const size_t fade = std::min(settings.fade, unit.size() / 2);
    for (size_t i = 0; i < fade; ++i) {
        const float gain = static_cast<float>(i) / static_cast<float>(fade);
        unit[i] *= gain;
        unit[unit.size() - 1 - i] *= gain;
    }
    return unit;
}

}  // namespace voicekit
