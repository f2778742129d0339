#include "diphonekit/voice_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "diphonekit/carrier.h"
#include "diphonekit/diphone_cutter.h"
#include "diphonekit/pitch_marker.h"
#include "voicekit/resampler.h"

namespace diphonekit {
namespace {

constexpr uint32_t kRate = 16000;
constexpr size_t kResampleMargin = 64;  // input samples beyond the cut, for the filter's reach

// A diphone as recorded, with the phonemes it was recorded for.
struct Piece {
    const PhonemeEntry* left_entry = nullptr;
    const PhonemeEntry* right_entry = nullptr;
    std::vector<float> samples;
    size_t border = 0;
    std::vector<mbrola::PitchMark> marks;
};

// espeak-ng's voice source at the recording rate: its period, and how far after the start of
// voicing its pulses strike the wave (the first formant's swing after each pulse).
struct Source {
    double period = 0;
    double offset = 0;
};

// espeak-ng starts a word that opens with a vowel on its first sample and stops soon after
// the last phoneme; a diphone from or into the pause needs silence there.
void PadWithSilence(Recording& recording, size_t count) {
    recording.samples.insert(recording.samples.begin(), count, 0.0f);
    recording.samples.insert(recording.samples.end(), count, 0.0f);
    for (PhonemeEvent& mark : recording.events)
        mark.sample += count;
}

// A pause side of a diphone is silence. espeak-ng starts a word at once and stops it at full
// loudness, so the sound fades in over `attack` samples after the pause and dies away over
// `decay` samples (at most half of what is there) before it, along half a cosine.
void SilencePause(Piece& piece, const PhonemeEntry& left, const PhonemeEntry& right, size_t attack,
                  size_t decay) {
    std::vector<float>& x = piece.samples;
    const size_t border = std::min(piece.border, x.size());
    auto fade = [](size_t step, size_t steps) {
        return static_cast<float>(0.5 -
                                  0.5 * std::cos(std::numbers::pi * static_cast<double>(step) /
                                                 static_cast<double>(steps)));
    };
    if (left.kind == PhonemeKind::kPause) {
        const size_t to = std::min(x.size(), border + attack);
        for (size_t i = 0; i < border; ++i)
            x[i] = 0;
        for (size_t i = border; i < to; ++i)
            x[i] *= fade(i - border, to - border);
    }
    if (right.kind == PhonemeKind::kPause) {
        const size_t from = border - std::min(decay, border / 2);
        for (size_t i = from; i < border; ++i)
            x[i] *= fade(border - i, border - from);
        for (size_t i = border; i < x.size(); ++i)
            x[i] = 0;
    }
}

std::string Name(const DiphoneName& d) {
    return d.first + "-" + d.second;
}

std::string RecordPiece(EspeakRecorder& recorder, const PhonemeEntry& left,
                        const PhonemeEntry& right, const Source& source, Piece& piece) {
    const Carrier carrier = MakeCarrier(left, right);
    auto recording = recorder.RecordPhonemes(carrier.Text());
    if (!recording) return "espeak-ng could not speak \"" + carrier.Text() + "\"";
    const uint32_t rate = recorder.SampleRate();
    PadWithSilence(*recording, rate / 10);
    const CutResult cut = FindCut(*recording, carrier, rate);
    if (!cut.ok()) return cut.error;
    const size_t from = cut.points.start > kResampleMargin ? cut.points.start - kResampleMargin : 0;
    const size_t to = std::min(recording->samples.size(), cut.points.end + kResampleMargin);
    const std::span<const float> part(recording->samples.data() + from, to - from);
    const std::vector<float> resampled = voicekit::Resample(part, rate, kRate);
    auto place = [&](size_t at) {
        return std::min(
            resampled.size(),
            static_cast<size_t>(std::lround((static_cast<double>(at) - from) * kRate / rate)));
    };
    const size_t start = place(cut.points.start), border = place(cut.points.border),
                 end = place(cut.points.end);
    piece.left_entry = &left;
    piece.right_entry = &right;
    piece.samples.assign(resampled.begin() + static_cast<long>(start),
                         resampled.begin() + static_cast<long>(end));
    piece.border = border - start;
    SilencePause(piece, left, right, kRate / 200, kRate / 40);
    const double scale = static_cast<double>(kRate) / rate;
    piece.marks = MarkPeriods(piece.samples, source.period * scale);
    std::vector<PulseGrid> grids;
    for (const size_t onset : FindVoicingOnsets(*recording, carrier)) {
        const double first =
            (static_cast<double>(onset) + source.offset - static_cast<double>(from)) * scale -
            static_cast<double>(start);
        grids.push_back({first, source.period * scale});
    }
    SnapToPulses(piece.marks, grids, piece.samples.size());
    return {};
}

// The voice source, measured on a stressed a: the period from the slope of the marks of its
// voiced stretch, the offset as their median distance from the pulses of that slope.
Source MeasureSource(EspeakRecorder& recorder) {
    const Carrier carrier = MakeCarrier({"_", "_", "", PhonemeKind::kPause, ""},
                                        {"a", "a", "", PhonemeKind::kVowel, ""});
    const auto recording = recorder.RecordPhonemes(carrier.Text());
    if (!recording) return {};
    const int rate = static_cast<int>(recorder.SampleRate());
    const double guess = MeasurePeriod(recording->samples, rate / 400, rate / 90);
    const std::vector<size_t> onsets = FindVoicingOnsets(*recording, carrier);
    if (guess <= 0 || onsets.empty()) return {};
    std::vector<double> at;
    for (const mbrola::PitchMark& mark : MarkPeriods(recording->samples, guess)) {
        if (mark.position < onsets[0]) continue;
        if (!mark.voiced && !at.empty()) break;
        if (mark.voiced) at.push_back(mark.position);
    }
    if (at.size() < 8) return {};
    // Least squares over the middle of the stretch, where the vowel is steady.
    const size_t from = at.size() / 4, to = at.size() - at.size() / 4;
    double sk = 0, sx = 0, skk = 0, skx = 0;
    const double n = static_cast<double>(to - from);
    for (size_t k = from; k < to; ++k) {
        sk += static_cast<double>(k);
        sx += at[k];
        skk += static_cast<double>(k) * static_cast<double>(k);
        skx += static_cast<double>(k) * at[k];
    }
    Source source;
    source.period = (n * skx - sk * sx) / (n * skk - sk * sk);
    std::vector<double> offsets;
    for (size_t k = from; k < to; ++k) {
        const double since = at[k] - static_cast<double>(onsets[0]);
        offsets.push_back(since - std::floor(since / source.period) * source.period);
    }
    std::nth_element(offsets.begin(), offsets.begin() + static_cast<long>(offsets.size() / 2),
                     offsets.end());
    source.offset = offsets[offsets.size() / 2];
    return source;
}

double Level(std::span<const float> x) {
    if (x.empty()) return 0;
    double sum = 0;
    for (const float v : x)
        sum += v * v;
    return std::sqrt(sum / static_cast<double>(x.size()));
}

// Whether the level at a diphone's edge in this phoneme says how loud the phoneme is: not for
// the pause, nor in a stop's silent closure.
bool HasSteadyLevel(const PhonemeEntry& e) {
    return e.kind != PhonemeKind::kPause && e.kind != PhonemeKind::kStop;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Brings every phoneme to one level at every diphone edge, the gain moving in a straight line
// from one edge to the other, and the whole voice to `level`.
void MatchLoudness(std::vector<Piece>& pieces, double period, float level) {
    const size_t edge = static_cast<size_t>(2 * period);
    auto left_edge = [&](const Piece& p) {
        return Level(std::span(p.samples).first(std::min({edge, p.border, p.samples.size()})));
    };
    auto right_edge = [&](const Piece& p) {
        return Level(std::span(p.samples).last(std::min(edge, p.samples.size() - p.border)));
    };
    std::map<std::string, std::vector<double>> edges;
    for (const Piece& p : pieces) {
        if (HasSteadyLevel(*p.left_entry)) edges[p.left_entry->symbol].push_back(left_edge(p));
        if (HasSteadyLevel(*p.right_entry)) edges[p.right_entry->symbol].push_back(right_edge(p));
    }
    std::map<std::string, double> target;
    std::vector<double> vowels;
    for (const auto& [symbol, levels] : edges) {
        target[symbol] = Median(levels);
    }
    for (const Piece& p : pieces)
        if (p.left_entry->kind == PhonemeKind::kVowel)
            vowels.push_back(target[p.left_entry->symbol]);
    const double vowel_level = Median(vowels);
    const double scale = vowel_level > 0 ? level / vowel_level : 1;
    for (Piece& p : pieces) {
        auto gain = [&](const PhonemeEntry& e, double measured) -> double {
            if (!HasSteadyLevel(e) || measured < 1e-4) return -1;
            return std::clamp(target[e.symbol] / measured, 0.25, 4.0);
        };
        double from = gain(*p.left_entry, left_edge(p)), to = gain(*p.right_entry, right_edge(p));
        if (from < 0) from = to;
        if (to < 0) to = from;
        if (from < 0) from = to = 1;
        const size_t n = p.samples.size();
        for (size_t i = 0; i < n; ++i) {
            const double along = n > 1 ? static_cast<double>(i) / static_cast<double>(n - 1) : 0;
            p.samples[i] = static_cast<float>(p.samples[i] * (from + (to - from) * along) * scale);
        }
    }
}

mbrola::DiphoneRecord ToRecord(const Piece& p) {
    mbrola::DiphoneRecord record{
        p.left_entry->symbol, p.right_entry->symbol, static_cast<uint32_t>(p.border), {}, p.marks};
    record.samples.reserve(p.samples.size());
    for (const float v : p.samples)
        record.samples.push_back(
            static_cast<int16_t>(std::lrint(std::clamp(v * 32767.0f, -32768.0f, 32767.0f))));
    return record;
}

}  // namespace

VoiceBuildResult BuildVoice(EspeakRecorder& recorder, const PhonemeTable& table,
                            std::span<const DiphoneName> diphones, const VoiceSettings& settings) {
    VoiceBuildResult result;
    const Source source = MeasureSource(recorder);
    if (source.period <= 0) return {{}, "espeak-ng's voice has no steady pitch"};
    const double period = source.period * kRate / recorder.SampleRate();
    std::vector<Piece> pieces;
    pieces.reserve(diphones.size());
    for (const DiphoneName& name : diphones) {
        const PhonemeEntry* left = table.Find(name.first);
        const PhonemeEntry* right = table.Find(name.second);
        if (left == nullptr || right == nullptr)
            return {{}, Name(name) + ": a phoneme the phoneme table lacks"};
        if (left->kind == PhonemeKind::kPause && right->kind == PhonemeKind::kPause) continue;
        Piece piece;
        if (std::string why = RecordPiece(recorder, *left, *right, source, piece); !why.empty())
            return {{}, Name(name) + ": " + why};
        pieces.push_back(std::move(piece));
    }
    if (pieces.empty()) return {{}, "no diphones to record"};
    MatchLoudness(pieces, period, settings.level);
    mbrola::DiphoneVoice& voice = result.voice;
    voice.pitch_hz = static_cast<uint16_t>(std::lround(kRate / period));
    voice.info = "br4 diphone voice, recorded from espeak-ng pt-br at " +
                 std::to_string(voice.pitch_hz) + " Hz";
    for (const Piece& p : pieces)
        voice.diphones.push_back(ToRecord(p));
    voice.Index();
    return result;
}

}  // namespace diphonekit
