#include "diphonekit/diphone_cutter.h"

#include <algorithm>
#include <cmath>

namespace diphonekit {
namespace {

// espeak-ng reports pauses ("_", "_:", "_!") and a few marks of its own (";" after a palatal
// vowel) as phonemes; they are not phonemes of the carrier.
bool IsCarrierPhoneme(const std::string& name) {
    return !name.empty() && name[0] != '_' && name != ";" && name != "||" && name != "|";
}

double Level(std::span<const float> x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// The start of the silent closure before the burst at `burst`, searched back towards `limit`:
// the earliest point from which every 2 ms frame up to the burst is quiet next to the sound
// before it.
size_t FindClosure(std::span<const float> x, size_t limit, size_t burst, uint32_t rate) {
    const size_t frame = rate / 500;
    double loudest = 0;
    for (size_t at = limit; at + frame <= burst; at += frame)
        loudest = std::max(loudest, Level(x, at, at + frame));
    size_t closure = burst;
    while (closure >= limit + frame && Level(x, closure - frame, closure) < 0.1 * loudest)
        closure -= frame;
    return closure;
}

// Where the sound that ends at the pause event `from` has died away: the first 5 ms frame
// after it below 1 % of the loudest frame before it, looked for up to 80 ms on.
size_t FindSilence(std::span<const float> x, size_t from, uint32_t rate) {
    const size_t frame = rate / 200;
    double loudest = 0;
    for (size_t at = 0; at + frame <= from; at += frame)
        loudest = std::max(loudest, Level(x, at, at + frame));
    const size_t limit = std::min(x.size(), from + static_cast<size_t>(0.08 * rate));
    size_t at = from;
    while (at + frame <= limit && Level(x, at, at + frame) >= 0.01 * loudest)
        at += frame;
    return std::min(at, x.size());
}

}  // namespace

std::vector<size_t> FindPhonemeStarts(const Recording& recording, const Carrier& carrier,
                                      uint32_t rate, const CutSettings& settings,
                                      std::string& error) {
    std::vector<size_t> starts;
    size_t sound_end = recording.samples.size();
    for (const PhonemeEvent& mark : recording.events) {
        if (IsCarrierPhoneme(mark.name)) {
            starts.push_back(mark.sample);
        } else if (!starts.empty() && mark.name[0] == '_' &&
                   starts.size() == carrier.phonemes.size()) {
            sound_end = std::min(sound_end, mark.sample);
        }
    }
    if (starts.size() != carrier.phonemes.size()) {
        error = "espeak-ng spoke " + std::to_string(starts.size()) + " phonemes of \"" +
                carrier.Text() + "\"";
        return {};
    }
    // A voiceless stop begins with its closure, which espeak-ng counts in the phoneme before.
    for (size_t i = 0; i < starts.size(); ++i) {
        if (carrier.kinds[i] != PhonemeKind::kStop) continue;
        const size_t reach = static_cast<size_t>(settings.longest_closure_ms * rate / 1000);
        if (i == 0) {
            starts[0] -=
                std::min(starts[0], static_cast<size_t>(settings.closure_ms * rate / 1000));
        } else {
            const size_t limit = std::max(starts[i - 1], starts[i] > reach ? starts[i] - reach : 0);
            const size_t middle = limit + (starts[i] - limit) / 3;
            starts[i] = std::max(middle, FindClosure(recording.samples, limit, starts[i], rate));
        }
    }
    starts.push_back(std::max(sound_end, starts.back() + 1));
    return starts;
}

std::vector<size_t> FindVoicingOnsets(const Recording& recording, const Carrier& carrier) {
    std::vector<size_t> starts;
    for (const PhonemeEvent& event : recording.events)
        if (IsCarrierPhoneme(event.name)) starts.push_back(event.sample);
    if (starts.size() != carrier.phonemes.size()) return {};
    auto voiced = [&](size_t i) {
        const PhonemeKind kind = carrier.kinds[i];
        return kind == PhonemeKind::kVowel || kind == PhonemeKind::kGlide ||
               kind == PhonemeKind::kVoiced;
    };
    std::vector<size_t> onsets;
    for (size_t i = 0; i < starts.size(); ++i)
        if (voiced(i) && (i == 0 || !voiced(i - 1))) onsets.push_back(starts[i]);
    return onsets;
}

CutResult FindCut(const Recording& recording, const Carrier& carrier, uint32_t rate,
                  CutSettings settings) {
    CutResult result;
    const std::vector<size_t> starts =
        FindPhonemeStarts(recording, carrier, rate, settings, result.error);
    if (starts.empty()) return result;
    const size_t pause = static_cast<size_t>(settings.pause_ms * rate / 1000);
    auto middle = [&](size_t i) { return (starts[i] + starts[i + 1]) / 2; };
    CutPoints& p = result.points;
    if (!carrier.left) {
        p.border = starts[*carrier.right];
        p.start = p.border - std::min(p.border, pause);
        p.end = middle(*carrier.right);
    } else if (!carrier.right) {
        p.start = middle(*carrier.left);
        p.border = FindSilence(recording.samples, starts[*carrier.left + 1], rate);
        p.end = std::min(recording.samples.size(), p.border + pause);
    } else {
        p.start = middle(*carrier.left);
        p.border = starts[*carrier.right];
        p.end = middle(*carrier.right);
    }
    if (!(p.start <= p.border && p.border <= p.end && p.end <= recording.samples.size()) ||
        p.end == p.start) {
        result.error = "the events of \"" + carrier.Text() + "\" give no diphone";
    }
    return result;
}

}  // namespace diphonekit
