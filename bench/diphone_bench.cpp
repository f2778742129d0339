// The diphone voice's figures over a corpus of utterances (MBROLA lines, one utterance ended by
// a "#" line) and the sentences they were made from (one a line, UTF-8):
//
//   diphone_bench VOICE CORPUS SENTENCES
//
// Rendering speed in seconds of sound per second of CPU, against espeak-ng's synthesis of the
// sentences in the same run; pitch accuracy at every pitch target that falls on voiced sound;
// duration accuracy of every utterance; the largest sample step at diphone joins against the
// steps inside the diphones.
#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "mbrola/diphone_renderer.h"
#include "mbrola/pho_line.h"

namespace {

// std::clock gives the whole process's CPU time, unlike the thread clock in bench_support.cpp.
double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

struct Utterance {
    std::string text;                    // the MBROLA lines
    std::vector<mbrola::PhoLine> lines;  // its phonemes
};

// The corpus starts with one empty utterance. A flush line closes it only when it holds phonemes,
// so a leading "#" or several "#" lines in a row make no empty utterance. Lines that parse as
// something other than a phoneme, or do not parse at all, still go into the text the renderer
// gets.
std::vector<Utterance> ReadCorpus(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<Utterance> corpus(1);
    std::string line;
    while (std::getline(in, line)) {
        const mbrola::PhoLineResult parsed = mbrola::ParsePhoLine(line);
        if (parsed.ok() && parsed.line.kind == mbrola::PhoLine::Kind::kFlush) {
            if (!corpus.back().lines.empty()) corpus.emplace_back();
            continue;
        }
        corpus.back().text += line + "\n";
        if (parsed.ok() && parsed.line.kind == mbrola::PhoLine::Kind::kPhoneme)
            corpus.back().lines.push_back(parsed.line);
    }
    // Drops the open utterance left after a final "#", so an empty file yields an empty corpus.
    if (corpus.back().lines.empty()) corpus.pop_back();
    return corpus;
}

// Reset then Flush makes each render stand alone and complete. Reading stops at 0 or at a negative
// count, keeping whatever came before.
std::vector<int16_t> Render(mbrola::DiphoneRenderer& renderer, const std::string& text) {
    renderer.Reset();
    renderer.Write(text);
    renderer.Flush();
    std::vector<int16_t> all;
    int16_t piece[16000];
    while (const int got = renderer.Read(piece, 16000)) {
        if (got < 0) break;
        all.insert(all.end(), piece, piece + got);
    }
    return all;
}

// The pitch around `centre` by normalised autocorrelation, or 0 where the sound is not voiced.
double PitchAround(const std::vector<int16_t>& x, long centre, int rate) {
    // Lags cover pitches from 450 Hz down to 70 Hz; at 16 000 Hz that is lags 35 to 228 over a
    // 456-sample window. Lags reach longest + 1 past the window, so a centre too near either end
    // of the sound gives 0 instead.
    const int shortest = rate / 450, longest = rate / 70, span = 2 * longest;
    const long from = centre - span / 2;
    if (from < 0 || from + span + longest >= static_cast<long>(x.size())) return 0;
    // Sized longest + 2 so that lags shortest - 1 and longest + 1 fit, giving every lag tested
    // below a neighbour on each side.
    std::vector<double> r(static_cast<size_t>(longest + 2), 0);
    double best = 0;
    for (int lag = shortest - 1; lag <= longest + 1; ++lag) {
        double c = 0, a = 0, b = 0;
        for (long i = from; i < from + span; ++i) {
            const double u = x[static_cast<size_t>(i)], v = x[static_cast<size_t>(i + lag)];
            c += u * v;
            a += u * u;
            b += v * v;
        }
        r[static_cast<size_t>(lag)] = a > 0 && b > 0 ? c / std::sqrt(a * b) : 0;
        if (lag >= shortest && lag <= longest) best = std::max(best, r[static_cast<size_t>(lag)]);
    }
    // A best normalised correlation under 0.75 is taken as unvoiced sound.
    if (best < 0.75) return 0;
    // Takes the shortest lag that is a local peak within 95 % of the best, so a multiple of the
    // period cannot win. A parabola through the three points refines it: r of 0.8, 0.9, 0.85 at
    // lags 99 to 101 gives d = -0.15, lag 100.17, and 159.7 Hz at 16 000 Hz.
    for (int lag = shortest; lag <= longest; ++lag) {
        const size_t l = static_cast<size_t>(lag);
        if (r[l] >= 0.95 * best && r[l] >= r[l - 1] && r[l] >= r[l + 1]) {
            const double d = r[l - 1] - 2 * r[l] + r[l + 1];
            return rate / (lag + (d != 0 ? 0.5 * (r[l - 1] - r[l + 1]) / d : 0));
        }
    }
    return 0;
}

// Takes a copy to sort. The index is share times the count, rounded down and capped at the last
// value: share 1.0 gives the largest, and 0.5 over four values gives the third. An empty list
// gives 0.
double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, static_cast<size_t>(share * values.size()))];
}

// Where the renderer joins the diphone into a phoneme to the one out of it (see
// diphone_renderer.cpp: the phoneme's halves in proportion to the recorded halves).
struct Join {
    long at = 0;
    bool voiced = false;  // both diphones voiced where they meet
};

// Each phoneme's span is split in proportion to the two recorded halves: with a span of 1600
// samples, 300 samples after the incoming diphone's border and 500 before the outgoing one's, the
// join falls 600 samples into the span. "_" stands in at both ends of the utterance. Silences and
// phonemes lacking either diphone give no join, yet their span still moves the start along.
std::vector<Join> JoinsOf(const mbrola::DiphoneVoice& voice, const Utterance& u, int rate) {
    std::vector<Join> joins;
    double start = 0;
    for (size_t i = 0; i < u.lines.size(); ++i) {
        const std::string before = i == 0 ? "_" : u.lines[i - 1].phoneme;
        const std::string after = i + 1 < u.lines.size() ? u.lines[i + 1].phoneme : "_";
        const double length = u.lines[i].duration_ms * rate / 1000;
        const mbrola::DiphoneRecord* in = voice.Find(before, u.lines[i].phoneme);
        const mbrola::DiphoneRecord* out = voice.Find(u.lines[i].phoneme, after);
        if (in != nullptr && out != nullptr && u.lines[i].phoneme != "_") {
            const double first = static_cast<double>(in->samples.size() - in->border);
            const double second = out->border;
            const bool voiced = !in->marks.empty() && in->marks.back().voiced &&
                                !out->marks.empty() && out->marks.front().voiced;
            if (first + second > 0)
                joins.push_back({std::lround(start + length * first / (first + second)), voiced});
        }
        start += length;
    }
    return joins;
}

struct EspeakFigure {
    double sound_seconds = 0;
    double cpu_seconds = 0;
};

// user_data is the long passed to espeak_Synth. Adding each callback's sample count there, and
// returning 0, lets synthesis go on.
int CountSamples(short*, int count, espeak_EVENT* events) {
    if (events != nullptr && events->user_data != nullptr)
        *static_cast<long*>(events->user_data) += count;
    return 0;
}

// In synchronous mode the callback runs inside espeak_Synth, so the count is complete once the
// loop ends. The size includes the terminating NUL. If espeak-ng or the pt-br voice fails to
// start, both figures stay zero.
EspeakFigure TimeEspeak(const std::vector<std::string>& sentences) {
    EspeakFigure figure;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 500, nullptr, 0);
    if (rate <= 0 || espeak_SetVoiceByName("pt-br") != EE_OK) return figure;
    espeak_SetSynthCallback(CountSamples);
    long samples = 0;
    const double began = CpuSeconds();
    for (const std::string& s : sentences) {
        espeak_Synth(s.c_str(), s.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &samples);
        espeak_Synchronize();
    }
    figure.cpu_seconds = CpuSeconds() - began;
    figure.sound_seconds = static_cast<double>(samples) / rate;
    espeak_Terminate();
    return figure;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: diphone_bench VOICE CORPUS SENTENCES\n");
        return 2;
    }
    mbrola::DiphoneVoiceResult loaded = mbrola::LoadDiphoneVoice(argv[1]);
    if (!loaded.ok()) {
        std::fprintf(stderr, "diphone_bench: %s\n", loaded.error.c_str());
        return 1;
    }
    // Shared because the renderer is constructed from a shared voice.
    auto voice = std::make_shared<mbrola::DiphoneVoice>(std::move(loaded.voice));
    const int rate = static_cast<int>(voice->sample_rate);
    const std::vector<Utterance> corpus = ReadCorpus(argv[2]);
    std::vector<std::string> sentences;
    {
        std::ifstream in(argv[3], std::ios::binary);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) sentences.push_back(line);
    }
    mbrola::RenderSettings settings;
    settings.noError = true;
    mbrola::DiphoneRenderer renderer(voice, settings);

    // Speed: every utterance rendered three times, the fastest round counted.
    std::vector<std::vector<int16_t>> sounds(corpus.size());
    // Each round overwrites sounds, so the lengths summed below come from the last round. Only CPU
    // time keeps its minimum over the rounds.
    double best_cpu = 1e9, sound_seconds = 0;
    for (int round = 0; round < 3; ++round) {
        const double began = CpuSeconds();
        for (size_t i = 0; i < corpus.size(); ++i)
            sounds[i] = Render(renderer, corpus[i].text);
        best_cpu = std::min(best_cpu, CpuSeconds() - began);
    }
    for (const auto& s : sounds)
        sound_seconds += static_cast<double>(s.size()) / rate;
    const EspeakFigure espeak = TimeEspeak(sentences);
    // The floor of 1e-9 seconds keeps a near-zero CPU time from dividing by zero.
    const double ours = sound_seconds / std::max(best_cpu, 1e-9);
    const double theirs = espeak.sound_seconds / std::max(espeak.cpu_seconds, 1e-9);
    std::printf(
        "speed:     %zu utterances, %.1f s of sound: %.0f s of sound per CPU second; "
        "espeak-ng on the %zu sentences: %.0f (%.1f times faster)\n",
        corpus.size(), sound_seconds, ours, sentences.size(), theirs, ours / theirs);

    // Pitch at every target on voiced sound; durations; joins.
    std::vector<double> pitch_errors, duration_errors, inside_steps;
    size_t targets = 0, missing = renderer.MissingCount();
    double largest_join = 0;
    std::vector<double> join_steps, local_ratios;
    // Join steps are searched 1.5 voice periods to each side; at 16 000 Hz with a 100 Hz voice
    // pitch, that is 240 samples.
    const long reach = std::lround(1.5 * rate / voice->pitch_hz);
    for (size_t i = 0; i < corpus.size(); ++i) {
        const std::vector<int16_t>& x = sounds[i];
        double start = 0;
        for (const mbrola::PhoLine& line : corpus[i].lines) {
            const double length = line.duration_ms * rate / 1000;
            // Pitch positions are percentages of the phoneme's span. Targets on unvoiced sound
            // give 0 and are only counted, which is why fewer errors than targets may print.
            for (const mbrola::PitchPoint& point : line.pitch) {
                ++targets;
                const double hz =
                    PitchAround(x, std::lround(start + length * point.position / 100), rate);
                if (hz > 0) pitch_errors.push_back(100 * std::abs(hz - point.hertz) / point.hertz);
            }
            start += length;
        }
        // The sound's length against the sum of its phoneme spans, in milliseconds.
        duration_errors.push_back(1000.0 * std::abs(static_cast<double>(x.size()) - start) / rate);
        // Marks every sample within reach of a join, so the steps inside the diphones leave them
        // out.
        std::vector<char> near_join(x.size(), 0);
        const auto largest_step = [&x](long from, long to) {
            double step = 0;
            // Starting at sample 1 or later keeps a previous sample for every step.
            from = std::max(1L, from);
            to = std::min<long>(static_cast<long>(x.size()), to);
            for (long n = from; n < to; ++n) {
                step = std::max(step, std::abs(static_cast<double>(x[static_cast<size_t>(n)]) -
                                               x[static_cast<size_t>(n - 1)]));
            }
            return step;
        };
        for (const Join& join : JoinsOf(*voice, corpus[i], rate)) {
            const long j = join.at;
            // A voiced join against the periods around it: a click would stand out of them.
            const long period = std::lround(static_cast<double>(rate) / voice->pitch_hz);
            // The periods between one and three periods away on each side, skipping the period
            // nearest the join. The step within half a period of the join is then measured against
            // them, and a ratio above 1.5 is later counted as a click.
            const double around = std::max(largest_step(j - 3 * period, j - period),
                                           largest_step(j + period, j + 3 * period));
            if (join.voiced && around > 0)
                local_ratios.push_back(largest_step(j - period / 2, j + period / 2) / around);
            double step = 0;
            for (long n = std::max(1L, j - reach);
                 n < std::min<long>(static_cast<long>(x.size()), j + reach); ++n) {
                step = std::max(step, std::abs(static_cast<double>(x[static_cast<size_t>(n)]) -
                                               x[static_cast<size_t>(n - 1)]));
                near_join[static_cast<size_t>(n)] = 1;
            }
            join_steps.push_back(step);
            largest_join = std::max(largest_join, step);
        }
        for (size_t n = 1; n < x.size(); ++n)
            if (!near_join[n])
                inside_steps.push_back(std::abs(static_cast<double>(x[n]) - x[n - 1]));
    }
    std::printf(
        "pitch:     %zu of %zu targets on voiced sound: error median %.1f %%, 95th "
        "percentile %.1f %%\n",
        pitch_errors.size(), targets, Percentile(pitch_errors, 0.5),
        Percentile(pitch_errors, 0.95));
    std::printf("duration:  %zu utterances: error median %.2f ms, largest %.2f ms\n",
                duration_errors.size(), Percentile(duration_errors, 0.5),
                Percentile(duration_errors, 1.0));
    // Joins whose step exceeds the 99.9th percentile of the steps inside the diphones are counted
    // as standing out.
    const double threshold = Percentile(inside_steps, 0.999);
    const double above = static_cast<double>(std::count_if(
        join_steps.begin(), join_steps.end(), [&](double s) { return s > threshold; }));
    std::printf(
        "joins:     %zu joins: largest step %.0f (of 65535), inside the diphones %.0f "
        "(99.9 %% of steps below %.0f); joins above that: %.2f %%\n",
        join_steps.size(), largest_join, Percentile(inside_steps, 1.0), threshold,
        join_steps.empty() ? 0.0 : 100 * above / static_cast<double>(join_steps.size()));
    const double clicks = static_cast<double>(
        std::count_if(local_ratios.begin(), local_ratios.end(), [](double r) { return r > 1.5; }));
    std::printf(
        "           voiced joins against the periods around them: largest %.2f times their "
        "largest step, 99th percentile %.2f; joins above 1.5 times: %.2f %%\n",
        Percentile(local_ratios, 1.0), Percentile(local_ratios, 0.99),
        local_ratios.empty() ? 0.0 : 100 * clicks / static_cast<double>(local_ratios.size()));
    // The count is read once all three rendering rounds have run.
    std::printf("missing:   %zu diphones asked for and missing\n", missing);
    return 0;
}
