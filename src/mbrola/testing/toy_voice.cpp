/*
 * Builds the toy diphone voice and the helpers that check what a renderer makes of it. Each
 * diphone is 2 x kToyHalf samples, first of its left phoneme and then of its right one. A vowel is
 * a sum of decaying two-formant pulses every kToyPeriod samples, "s" is noise from a linear
 * congruential generator, and anything else is silence. Marks sit 4 samples after each period
 * start. MakeToyVoice indexes the voice once every diphone is in. RenderAll drains a renderer in
 * chunks, and MeasurePitch finds the period of the result by normalised autocorrelation.
 */
#include "mbrola/testing/toy_voice.h"

#include <cmath>
#include <numbers>

namespace mbrola::testing {
namespace {

// One glottal period's response: two decaying formants.
double Pulse(int n, double formant1, double formant2) {
    // Radians per sample for one hertz at 16000 samples a second. The first formant decays by a
    // factor e every 40 samples and the second every 30.
    const double w = 2 * std::numbers::pi / 16000;
    return 6000 * std::exp(-n / 40.0) * std::sin(w * formant1 * n) +
           3000 * std::exp(-n / 30.0) * std::sin(w * formant2 * n);
}

// Sample `n` of the phoneme `name` when its periods start at 0, 128, 256 ...
double PhonemeSample(const std::string& name, int n, uint32_t& noise) {
    if (name == "a" || name == "i") {
        const double f1 = name == "a" ? 700 : 300, f2 = name == "a" ? 1200 : 2200;
        double sum = 0;
        // Sums the pulses begun at earlier period starts, up to four periods back, where k is the
        // distance from each start. At n = 300 the terms are k = 44, 172 and 300; k <= n drops any
        // start before sample 0.
        for (int k = n % kToyPeriod; k < 4 * kToyPeriod && k <= n; k += kToyPeriod)
            sum += Pulse(k, f1, f2);
        return sum;
    }
    if (name == "s") {
        // The 32-bit state wraps modulo 2^32. Read as signed and divided by 65536 and then by 16,
        // it stays within about plus or minus 2048.
        noise = noise * 1664525u + 1013904223u;
        return static_cast<int32_t>(noise) / 65536.0 / 16;
    }
    return 0;
}

DiphoneRecord MakeDiphone(const std::string& left, const std::string& right) {
    DiphoneRecord d{left, right, kToyHalf, {}, {}};
    // A fixed seed for each diphone makes the noise the same on every run.
    uint32_t noise = 12345;
    for (int n = 0; n < 2 * kToyHalf; ++n) {
        // The right half keeps n counting from the diphone's start. Since kToyHalf is 8 periods,
        // its pulses still fall on multiples of kToyPeriod.
        const std::string& name = n < kToyHalf ? left : right;
        d.samples.push_back(static_cast<int16_t>(std::lrint(PhonemeSample(name, n, noise))));
    }
    // Marks on the period starts, plus a few samples so that the pulse peak is centred.
    for (int at = 4; at < 2 * kToyHalf; at += kToyPeriod) {
        const std::string& name = at < kToyHalf ? left : right;
        // The flag is true only for marks in an "a" or "i" half.
        d.marks.push_back({static_cast<uint32_t>(at), name == "a" || name == "i"});
    }
    return d;
}

}  // namespace

std::shared_ptr<const DiphoneVoice> MakeToyVoice(const std::set<std::string>& left_out) {
    auto voice = std::make_shared<DiphoneVoice>();
    voice->pitch_hz = 125;
    voice->info = "toy";
    const char* names[] = {"_", "a", "i", "s"};
    for (const char* left : names) {
        for (const char* right : names) {
            const std::string name = std::string(left) + "-" + right;
            // "_-_" is never made, so a voice with nothing left out holds 15 of the 16 pairs.
            if (left_out.contains(name) || name == "_-_") continue;
            voice->diphones.push_back(MakeDiphone(left, right));
        }
    }
    voice->Index();
    return voice;
}

std::vector<int16_t> RenderAll(DiphoneRenderer& renderer, const std::string& text, size_t chunk) {
    renderer.Write(text);
    renderer.Flush();
    std::vector<int16_t> all, piece(chunk);
    // Reads until Read returns 0. Only the first `got` samples of the piece are kept each time.
    while (const int got = renderer.Read(piece.data(), static_cast<int>(piece.size())))
        all.insert(all.end(), piece.begin(), piece.begin() + static_cast<long>(got));
    return all;
}

double MeasurePitch(std::span<const int16_t> samples, int rate) {
    // At 16000 Hz the lags run from 40 (400 Hz) to 266 (about 60 Hz), so fewer than 532 samples
    // give 0.
    const int shortest = rate / 400, longest = rate / 60;
    if (samples.size() < static_cast<size_t>(2 * longest)) return 0;
    // Every lag compares the same stretch of samples, the size minus the longest lag. No index
    // passes the end, and all lags are measured over equal lengths.
    const size_t span = samples.size() - static_cast<size_t>(longest);
    auto correlation = [&](int lag) {
        double cross = 0, a = 0, b = 0;
        for (size_t i = 0; i < span; ++i) {
            const double x = samples[i], y = samples[i + static_cast<size_t>(lag)];
            cross += x * y;
            a += x * x;
            b += y * y;
        }
        return a > 0 && b > 0 ? cross / std::sqrt(a * b) : 0.0;
    };
    std::vector<double> r(static_cast<size_t>(longest + 2));
    // The lags one beyond each end are filled too, so the peak test and the shift below can read
    // r[l - 1] and r[l + 1] at both ends of the range.
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        r[static_cast<size_t>(lag)] = correlation(lag);
    // The first lag that comes within 10 % of the best, so that a multiple of the period is
    // never taken for it.
    double best = 0;
    for (int lag = shortest; lag <= longest; ++lag)
        best = std::max(best, r[static_cast<size_t>(lag)]);
    // A best normalised correlation below 0.3 counts as unpitched.
    if (best < 0.3) return 0;
    for (int lag = shortest; lag <= longest; ++lag) {
        const size_t l = static_cast<size_t>(lag);
        if (r[l] >= 0.9 * best && r[l] >= r[l - 1] && r[l] >= r[l + 1]) {
            const double denominator = r[l - 1] - 2 * r[l] + r[l + 1];
            // A parabola through the three neighbours refines the lag. For the toy period the peak
            // lies near 128, which gives about 16000 / 128 = 125 Hz.
            const double shift = denominator != 0 ? 0.5 * (r[l - 1] - r[l + 1]) / denominator : 0;
            return rate / (lag + shift);
        }
    }
    return 0;
}

}  // namespace mbrola::testing
