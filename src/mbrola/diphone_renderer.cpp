// Pitch-synchronous overlap-add over the diphone voice. Output periods ("grains") are placed one
// after the other on a timeline in samples: at each place the phoneme under it says which
// diphone and which point of its recording to take (the phoneme's two halves are mapped in
// proportion onto the two diphone halves), the nearest pitch mark there gives the grain, and the
// pitch contour says how far the next grain lies. A grain is the recording around its mark under
// a Hann window reaching to the neighbouring marks, so grains of one diphone add back up to the
// recording when they are placed at its own spacing.
#include "mbrola/diphone_renderer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "mbrola/mbrola_api.h"

namespace mbrola {
namespace detail {

struct Phone {
    std::string name;
    double start = 0;                   // in samples from the utterance's start
    double length = 0;                  // in samples
    const DiphoneRecord* in = nullptr;  // from the phoneme before; null is silence
};

struct Utterance {
    std::vector<Phone> phones;
    std::vector<std::pair<double, double>> pitch;  // (sample, Hz), times never decreasing
    const DiphoneRecord* out = nullptr;            // from the last phoneme into silence
    bool flushed = false;
    double end = 0;

    // Rendering: the place of the next grain, the phoneme and pitch target under it, the sound
    // made so far from sample `sound_at` on, and how much of it has been handed out.
    double next_grain = 0;
    size_t phone_at = 0;
    size_t pitch_at = 0;
    std::vector<float> sound;
    int64_t sound_at = 0;
    int64_t handed_out = 0;
    const DiphoneRecord* last_diphone = nullptr;
    size_t last_target = 0;
    size_t last_played = 0;
    uint32_t noise = 1;

    int64_t Length() const { return std::llround(end); }
    bool Done() const { return flushed && handed_out >= Length(); }
};

}  // namespace detail

namespace {

using detail::Phone;
using detail::Utterance;

constexpr double kLowestHz = 30;
constexpr double kHighestHz = 800;
constexpr size_t kLongestLine = 65536;
// Periods on each side of a join over which the two diphones are cross-faded.
constexpr double kJoinPeriods = 1.5;
// Samples placed per step of rendering, so that a long phoneme is made as it is read.
constexpr double kRenderStep = 4096;

// What the voice's one pitch makes of the grain sizes.
struct Periods {
    double natural = 0;  // samples per period of the recordings
    int widest = 0;      // the most a grain reaches to either side of its mark
};

Periods PeriodsOf(const DiphoneVoice& voice) {
    const double natural =
        voice.sample_rate / static_cast<double>(std::max<int>(voice.pitch_hz, 1));
    return {natural, static_cast<int>(std::ceil(2 * natural))};
}

size_t NearestMark(const DiphoneRecord& diphone, double position) {
    const auto& marks = diphone.marks;
    const auto after =
        std::lower_bound(marks.begin(), marks.end(), position,
                         [](const PitchMark& mark, double at) { return mark.position < at; });
    if (after == marks.begin()) return 0;
    if (after == marks.end()) return marks.size() - 1;
    const auto before = after - 1;
    return position - before->position <= after->position - position
               ? static_cast<size_t>(before - marks.begin())
               : static_cast<size_t>(after - marks.begin());
}

// How far the grain of mark `m` reaches to its left and right.
std::pair<int, int> GrainReach(const DiphoneRecord& diphone, size_t m, const Periods& periods) {
    const auto& marks = diphone.marks;
    const int at = static_cast<int>(marks[m].position);
    int left = m > 0 ? at - static_cast<int>(marks[m - 1].position) : 0;
    int right = m + 1 < marks.size() ? static_cast<int>(marks[m + 1].position) - at : 0;
    if (left == 0) left = right;
    if (right == 0) right = left;
    if (left == 0) left = right = static_cast<int>(periods.natural);
    return {std::clamp(left, 4, periods.widest), std::clamp(right, 4, periods.widest)};
}

// Adds the grain of mark `m`, scaled by `weight`, centred on `centre`; a reversed grain plays
// its recording backwards.
void AddGrain(Utterance& u, int64_t centre, const DiphoneRecord& diphone, size_t m, float weight,
              bool reversed, const Periods& periods) {
    const auto [left, right] = GrainReach(diphone, m, periods);
    const int64_t source = diphone.marks[m].position;
    const int64_t size = static_cast<int64_t>(diphone.samples.size());
    const int64_t last = centre + right - u.sound_at;
    if (last >= static_cast<int64_t>(u.sound.size())) u.sound.resize(static_cast<size_t>(last + 1));
    for (int k = -left + 1; k < right; ++k) {
        const int64_t from = reversed ? source - k : source + k;
        const int64_t to = centre + k - u.sound_at;
        if (from < 0 || from >= size || to < 0) continue;
        const double window = 0.5 + 0.5 * std::cos(std::numbers::pi * k / (k < 0 ? left : right));
        u.sound[static_cast<size_t>(to)] +=
            weight * static_cast<float>(window) * diphone.samples[static_cast<size_t>(from)];
    }
}

double PitchAt(Utterance& u, double t, const DiphoneVoice& voice) {
    const auto& points = u.pitch;
    if (points.empty()) return voice.pitch_hz;
    while (u.pitch_at + 1 < points.size() && points[u.pitch_at + 1].first <= t)
        ++u.pitch_at;
    const auto& [t0, f0] = points[u.pitch_at];
    if (t <= t0 || u.pitch_at + 1 == points.size()) return f0;
    const auto& [t1, f1] = points[u.pitch_at + 1];
    return t1 > t0 ? f0 + (f1 - f0) * (t - t0) / (t1 - t0) : f1;
}

// Places the grain at `t` and returns the distance to the next one.
double PlaceGrain(Utterance& u, double t, const DiphoneVoice& voice, const Periods& periods) {
    while (u.phone_at + 1 < u.phones.size() &&
           t >= u.phones[u.phone_at].start + u.phones[u.phone_at].length) {
        ++u.phone_at;
    }
    const Phone& p = u.phones[u.phone_at];
    // A pause is silence; the sound before it dies away in the grains of the phoneme before.
    if (p.name == "_") return periods.natural;
    const DiphoneRecord* in = p.in;
    const DiphoneRecord* out =
        u.phone_at + 1 < u.phones.size() ? u.phones[u.phone_at + 1].in : u.out;
    if (in != nullptr && in->marks.empty()) in = nullptr;
    if (out != nullptr && out->marks.empty()) out = nullptr;
    // The phoneme's two halves as recorded, and where the join falls in the phoneme as heard.
    // A missing diphone is silence as long as the half that is there (or half the phoneme).
    double first = in ? static_cast<double>(in->samples.size() - in->border) : -1;
    double second = out ? static_cast<double>(out->border) : -1;
    if (first < 0) first = std::max(second, 0.0);
    if (second < 0) second = first;
    if (first + second <= 0) first = second = 1;
    const double end = p.start + p.length;
    const double join = p.start + p.length * first / (first + second);
    const double fade = std::min({kJoinPeriods * periods.natural, join - p.start, end - join});
    const double to_out =
        fade > 0 ? std::clamp((t - (join - fade)) / (2 * fade), 0.0, 1.0) : (t < join ? 0 : 1);

    size_t in_mark = 0, out_mark = 0;
    if (in) {
        const double along = join > p.start ? (t - p.start) / (join - p.start) : 1;
        in_mark = NearestMark(*in, in->border + std::min(along, 1.0) * first);
    }
    if (out) {
        const double along = end > join ? (t - join) / (end - join) : 0;
        out_mark = NearestMark(*out, std::max(along, 0.0) * second);
    }
    const bool lead_is_in = to_out < 0.5;
    const DiphoneRecord* lead = lead_is_in ? in : out;
    size_t& lead_mark = lead_is_in ? in_mark : out_mark;
    const bool voiced = lead != nullptr && lead->marks[lead_mark].voiced;
    const bool repeated = lead != nullptr && lead == u.last_diphone && lead_mark == u.last_target;
    u.last_diphone = lead;
    u.last_target = lead_mark;
    bool reversed = false;
    if (repeated && !voiced) {
        // Noise lengthened by playing one grain over and over would buzz at the grain rate:
        // take a neighbouring grain of the same noise instead, forwards or backwards at random.
        u.noise = u.noise * 1664525u + 1013904223u;
        const size_t lowest = lead_mark >= 2 ? lead_mark - 2 : 0;
        const size_t highest = std::min(lead_mark + 2, lead->marks.size() - 1);
        const size_t pick = lowest + (u.noise >> 8) % (highest - lowest + 1);
        // The neighbour stays in the same phoneme, so that no piece of the sound next to a
        // pause comes back inside it.
        const bool same_side = (lead->marks[pick].position < lead->border) ==
                               (lead->marks[lead_mark].position < lead->border);
        if (!lead->marks[pick].voiced && pick != u.last_played && same_side) lead_mark = pick;
        reversed = (u.noise >> 20) & 1;
    }
    u.last_played = lead_mark;

    // Voiced grains follow the pitch. Voiceless ones keep to it too, so that the pitch runs on
    // through a voiced fricative whose periods are drowned in noise, but never step further
    // than their window reaches (the noise would come in bursts), and are scaled by how much
    // their windows overlap, so that the noise keeps its level.
    const double period =
        voice.sample_rate / std::clamp(PitchAt(u, t, voice), kLowestHz, kHighestHz);
    double step = period;
    float scale = 1;
    if (lead != nullptr && !voiced) {
        const double reach = GrainReach(*lead, lead_mark, periods).second;
        step = std::min(period, reach);
        scale = static_cast<float>(step / reach);
    }
    const int64_t centre = std::llround(t);
    if (in && to_out < 1) {
        AddGrain(u, centre, *in, in_mark, scale * static_cast<float>(1 - to_out),
                 reversed && lead_is_in, periods);
    }
    if (out && to_out > 0) {
        AddGrain(u, centre, *out, out_mark, scale * static_cast<float>(to_out),
                 reversed && !lead_is_in, periods);
    }
    return step;
}

// Where the grains of `u` are decided: up to the end once flushed, otherwise up to the start of
// its last phoneme (whose diphone out is not known yet) and its last pitch target (after which
// the pitch may still change).
double DecidedUntil(const Utterance& u) {
    if (u.flushed) return u.end;
    if (u.phones.empty() || u.pitch.empty()) return 0;
    return std::min(u.phones.back().start, u.pitch.back().first);
}

int16_t ToSample(float value, float volume) {
    return static_cast<int16_t>(std::lrint(std::clamp(value * volume, -32768.0f, 32767.0f)));
}

}  // namespace

std::unique_ptr<DiphoneRenderer> DiphoneRenderer::Open(const std::string& database,
                                                       const RenderSettings& settings,
                                                       std::string& error) {
    DiphoneVoiceResult loaded = LoadDiphoneVoice(database);
    if (!loaded.ok()) {
        error = loaded.error;
        return nullptr;
    }
    auto voice = std::make_shared<DiphoneVoice>(std::move(loaded.voice));
    return std::make_unique<DiphoneRenderer>(std::move(voice), settings);
}

DiphoneRenderer::DiphoneRenderer(std::shared_ptr<const DiphoneVoice> voice,
                                 const RenderSettings& settings)
    : voice_(std::move(voice)), settings_(settings) {}

DiphoneRenderer::~DiphoneRenderer() = default;

std::vector<std::string> DiphoneRenderer::DatabaseInfo() const {
    return {voice_->info, std::to_string(voice_->diphones.size()) + " diphones, recorded at " +
                              std::to_string(voice_->pitch_hz) + " Hz, " +
                              std::to_string(voice_->sample_rate) + " samples a second"};
}

bool DiphoneRenderer::Write(std::string_view text) {
    failed_ = false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (end == std::string_view::npos) {
            partial_line_.append(text);
            if (partial_line_.size() > kLongestLine) {
                Fail("line longer than 65536 bytes");
                partial_line_.clear();
            }
            return !failed_;
        }
        partial_line_.append(text.substr(0, end));
        const std::string line = std::move(partial_line_);
        partial_line_.clear();
        TakeLine(line);
        text.remove_prefix(end + 1);
    }
    return !failed_;
}

bool DiphoneRenderer::Flush() {
    failed_ = false;
    if (!partial_line_.empty()) {
        const std::string line = std::move(partial_line_);
        partial_line_.clear();
        TakeLine(line);
    }
    EndUtterance();
    return !failed_;
}

void DiphoneRenderer::EndUtterance() {
    if (utterances_.empty() || utterances_.back()->flushed) return;
    Utterance& u = *utterances_.back();
    if (!u.phones.empty()) u.out = LookUp(u.phones.back().name, "_");
    u.flushed = true;
}

void DiphoneRenderer::TakeLine(std::string_view text) {
    const PhoLineResult parsed = ParsePhoLine(text);
    if (!parsed.ok()) {
        const std::string shown(text.substr(0, 80));
        Fail("bad line \"" + shown + "\": " + parsed.error);
        return;
    }
    if (parsed.line.kind == PhoLine::Kind::kFlush) EndUtterance();
    if (parsed.line.kind == PhoLine::Kind::kPhoneme) AddPhoneme(parsed.line);
}

DiphoneRenderer::Utterance& DiphoneRenderer::OpenUtterance() {
    if (utterances_.empty() || utterances_.back()->flushed)
        utterances_.push_back(std::make_unique<Utterance>());
    return *utterances_.back();
}

void DiphoneRenderer::AddPhoneme(const PhoLine& line) {
    Utterance& u = OpenUtterance();
    const std::string before = u.phones.empty() ? "_" : u.phones.back().name;
    Phone phone{line.phoneme, u.end, line.duration_ms * voice_->sample_rate / 1000.0,
                LookUp(before, line.phoneme)};
    for (const PitchPoint& point : line.pitch) {
        double at = phone.start + phone.length * point.position / 100;
        if (!u.pitch.empty()) at = std::max(at, u.pitch.back().first);
        u.pitch.emplace_back(at, point.hertz);
    }
    u.end += phone.length;
    u.phones.push_back(std::move(phone));
}

const DiphoneRecord* DiphoneRenderer::LookUp(std::string_view left, std::string_view right) {
    if (left == "_" && right == "_") return nullptr;
    if (const DiphoneRecord* found = voice_->Find(left, right)) return found;
    const std::string name = std::string(left) + "-" + std::string(right);
    ++missing_count_;
    missing_names_.insert(name);
    if (!settings_.noError) Fail("diphone " + name + " is missing");
    return nullptr;
}

void DiphoneRenderer::Fail(std::string text) {
    error_ = {MBR_ERROR_INPUT, std::move(text)};
    failed_ = true;
}

void DiphoneRenderer::RenderFront(size_t wanted) {
    Utterance& u = *utterances_.front();
    const Periods periods = PeriodsOf(*voice_);
    const double decided = DecidedUntil(u);
    const float volume = settings_.volumeRatio;
    while (ready_.size() - ready_at_ < wanted) {
        const double stop = std::min(decided, u.next_grain + kRenderStep);
        while (u.next_grain < stop) {
            const double step = PlaceGrain(u, u.next_grain, *voice_, periods);
            u.next_grain += std::max(step, 1.0);
        }
        // A later grain reaches back at most `widest` samples from its centre.
        int64_t final = u.flushed && u.next_grain >= u.end
                            ? u.Length()
                            : static_cast<int64_t>(u.next_grain) - periods.widest - 1;
        if (u.flushed) final = std::min(final, u.Length());
        if (final <= u.handed_out) return;
        const int64_t needed = final - u.sound_at;
        if (needed > static_cast<int64_t>(u.sound.size()))
            u.sound.resize(static_cast<size_t>(needed));
        for (int64_t i = u.handed_out; i < final; ++i)
            ready_.push_back(ToSample(u.sound[static_cast<size_t>(i - u.sound_at)], volume));
        u.handed_out = final;
        const int64_t spent = u.handed_out - u.sound_at;
        if (spent > 16384) {
            u.sound.erase(u.sound.begin(), u.sound.begin() + spent);
            u.sound_at = u.handed_out;
        }
    }
}

int DiphoneRenderer::Read(int16_t* out, int wanted) {
    if (out == nullptr || wanted <= 0) return 0;
    const size_t most = static_cast<size_t>(wanted);
    while (ready_.size() - ready_at_ < most && !utterances_.empty()) {
        const size_t before = ready_.size();
        RenderFront(most);
        if (utterances_.front()->Done()) {
            utterances_.pop_front();
            continue;
        }
        if (ready_.size() == before) break;
    }
    const size_t count = std::min(most, ready_.size() - ready_at_);
    std::copy_n(ready_.begin() + static_cast<long>(ready_at_), count, out);
    ready_at_ += count;
    if (ready_at_ == ready_.size()) {
        ready_.clear();
        ready_at_ = 0;
    } else if (ready_at_ > 65536) {
        ready_.erase(ready_.begin(), ready_.begin() + static_cast<long>(ready_at_));
        ready_at_ = 0;
    }
    return static_cast<int>(count);
}

void DiphoneRenderer::Reset() {
    utterances_.clear();
    partial_line_.clear();
    ready_.clear();
    ready_at_ = 0;
    error_ = {};
}

}  // namespace mbrola
