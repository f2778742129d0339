#include "diphonekit/pitch_marker.h"

#include <algorithm>
#include <cmath>

namespace diphonekit {
namespace {

// Two passes of a one-pole low-pass, about 900 Hz at 16 kHz: the first formant's swing stays.
std::vector<float> LowPass(std::span<const float> x) {
    constexpr float kAlpha = 0.3f;
    std::vector<float> y(x.begin(), x.end());
    for (int pass = 0; pass < 2; ++pass) {
        float state = 0;
        for (float& v : y)
            v = state += kAlpha * (v - state);
    }
    return y;
}

// The best normalized correlation of the period starting at `at` with the one after it, for
// lags within 15 % of `period`.
double PeriodLikeness(std::span<const float> x, size_t at, double period) {
    const int shortest = static_cast<int>(period * 0.85), longest = static_cast<int>(period * 1.15);
    const size_t span = static_cast<size_t>(period);
    if (at + span + static_cast<size_t>(longest) > x.size()) return 0;
    double best = 0;
    for (int lag = shortest; lag <= longest; ++lag) {
        double cross = 0, a = 0, b = 0;
        for (size_t i = at; i < at + span; ++i) {
            const double u = x[i], v = x[i + static_cast<size_t>(lag)];
            cross += u * v;
            a += u * u;
            b += v * v;
        }
        if (a > 0 && b > 0) best = std::max(best, cross / std::sqrt(a * b));
    }
    return best;
}

double Level(std::span<const float> x, size_t from, size_t to) {
    to = std::min(to, x.size());
    if (from >= to) return 0;
    double sum = 0;
    for (size_t i = from; i < to; ++i)
        sum += x[i] * x[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

size_t PeakIn(const std::vector<float>& y, size_t from, size_t to) {
    to = std::min(to, y.size());
    size_t best = from;
    for (size_t i = from; i < to; ++i)
        if (y[i] > y[best]) best = i;
    return best;
}

}  // namespace

std::vector<mbrola::PitchMark> MarkPeriods(std::span<const float> samples, double period,
                                           MarkSettings settings) {
    std::vector<mbrola::PitchMark> marks;
    if (samples.empty() || period < 2) return marks;
    const std::vector<float> low = LowPass(samples);
    const size_t n = samples.size();
    const size_t whole = static_cast<size_t>(std::lround(period));
    // A period is voiced when it is loud enough and repeats; near the end, where no period
    // follows, the periods before are compared instead.
    auto voiced_at = [&](size_t at) {
        const size_t needed = 2 * whole + whole / 2;
        const size_t from = at + needed <= n ? at : (n > needed ? n - needed : 0);
        return Level(samples, from, from + 2 * whole) >= settings.least_level &&
               PeriodLikeness(samples, from, period) >= settings.least_correlation;
    };
    while (true) {
        // Where the next pulse may lie: within the first period, close to one period after a
        // voiced mark, or anywhere in the period after the last voiceless one.
        size_t from = 0, to = whole;
        if (!marks.empty()) {
            const size_t last = marks.back().position;
            const bool steady = marks.back().voiced;
            from = last + (steady ? whole * 3 / 4 : whole / 2);
            to = last + (steady ? whole * 5 / 4 : whole * 3 / 2) + 1;
        }
        if (from >= n) break;
        if (voiced_at(from)) {
            marks.push_back({static_cast<uint32_t>(PeakIn(low, from, to)), true});
            continue;
        }
        const size_t at = marks.empty() ? whole / 2 : marks.back().position + whole;
        if (at >= n) break;
        marks.push_back({static_cast<uint32_t>(at), false});
    }
    return marks;
}

void SnapToPulses(std::vector<mbrola::PitchMark>& marks, const std::vector<PulseGrid>& grids,
                  size_t size) {
    std::vector<mbrola::PitchMark> snapped;
    for (const mbrola::PitchMark& mark : marks) {
        mbrola::PitchMark moved = mark;
        const PulseGrid* grid = nullptr;
        for (const PulseGrid& g : grids)
            if (g.period > 0 && g.first <= mark.position + g.period / 2) grid = &g;
        if (mark.voiced && grid != nullptr) {
            const double pulses =
                std::max(0.0, std::round((mark.position - grid->first) / grid->period));
            const long at = std::lround(grid->first + pulses * grid->period);
            if (at < 0 || at >= static_cast<long>(size)) continue;
            moved.position = static_cast<uint32_t>(at);
        }
        if (!snapped.empty() && moved.position <= snapped.back().position) continue;
        snapped.push_back(moved);
    }
    marks = std::move(snapped);
}

double MeasurePeriod(std::span<const float> samples, int shortest, int longest) {
    // The correlation of each lag summed over the stretches, then the shortest lag that comes
    // within 3 % of the best, so that a multiple of the period is never taken for it.
    const size_t span = static_cast<size_t>(2 * longest);
    std::vector<double> score(static_cast<size_t>(longest + 2), 0.0);
    size_t stretches = 0;
    for (size_t at = 0; at + span + static_cast<size_t>(longest) + 1 <= samples.size();
         at += span) {
        ++stretches;
        for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
            double cross = 0, a = 0, b = 0;
            for (size_t i = at; i < at + span; ++i) {
                const double u = samples[i], v = samples[i + static_cast<size_t>(lag)];
                cross += u * v;
                a += u * u;
                b += v * v;
            }
            score[static_cast<size_t>(lag)] += a > 0 && b > 0 ? cross / std::sqrt(a * b) : 0;
        }
    }
    if (stretches == 0) return 0;
    double best = 0;
    for (int lag = shortest; lag <= longest; ++lag)
        best = std::max(best, score[static_cast<size_t>(lag)]);
    if (best < 0.5 * static_cast<double>(stretches)) return 0;
    for (int lag = shortest; lag <= longest; ++lag) {
        const size_t l = static_cast<size_t>(lag);
        if (score[l] >= 0.97 * best && score[l] >= score[l - 1] && score[l] >= score[l + 1])
            return lag;
    }
    return 0;
}

}  // namespace diphonekit
