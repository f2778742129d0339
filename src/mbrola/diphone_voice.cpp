// The diphone voice file. All numbers are little-endian and unsigned unless said otherwise; the
// sections follow each other without gaps and the file ends with the last sample.
//
//   offset        size    content
//   0             8       "DPLRDIF1"
//   8             4       sample rate in Hz (16000)
//   12            2       pitch of the recordings in Hz (50 to 500)
//   14            2       P, number of phonemes (1 to 256)
//   16            4       D, number of diphones
//   20            4       M, number of pitch marks
//   24            4       S, number of samples
//   28            2       I, length of the info text
//   30            I       info text
//   30+I          8 x P   phoneme names, 1 to 7 bytes, zero-padded to 8, all different
//   then          24 x D  diphones: left phoneme (2), right phoneme (2, both indexes into the
//                         names), first sample (4), sample count (4), border (4: samples from
//                         the diphone's start to its right phoneme), first mark (4), mark
//                         count (4); every pair of phonemes at most once
//   then          4 x M   pitch marks: bits 0-30 the sample inside the diphone, bit 31 set for
//                         voiced; strictly increasing inside one diphone
//   then          2 x S   samples, signed 16-bit
//
// Worked example: phonemes "_" and "a", the diphone "_-a" of the four samples 0, 0, 1000, -1000
// with "a" starting at its third sample and one voiced mark on its fourth, recorded at 112 Hz,
// info text "x" (83 bytes):
//
//   0   44 50 4C 52 44 49 46 31   "DPLRDIF1"
//   8   80 3E 00 00               16000 Hz
//   12  70 00                     112 Hz
//   14  02 00                     2 phonemes
//   16  01 00 00 00               1 diphone
//   20  01 00 00 00               1 mark
//   24  04 00 00 00               4 samples
//   28  01 00  78                 info "x"
//   31  5F 00 00 00 00 00 00 00   "_"
//   39  61 00 00 00 00 00 00 00   "a"
//   47  00 00 01 00               "_" to "a"
//   51  00 00 00 00 04 00 00 00   samples 0 to 3
//   59  02 00 00 00               "a" starts at sample 2
//   63  00 00 00 00 01 00 00 00   mark 0 only
//   71  03 00 00 80               sample 3, voiced
//   75  00 00 00 00 E8 03 18 FC   0, 0, 1000, -1000
#include "mbrola/diphone_voice.h"

#include <algorithm>
#include <cstdint>

#include "mbrola/regular_file.h"

namespace mbrola {
namespace {

// Byte sizes of the fixed header, one name slot and one diphone entry; the header is the 8-byte
// magic plus 22 bytes of counts (4+2+2+4+4+4+2).
constexpr size_t kHeaderSize = 30;
constexpr size_t kNameSize = 8;
constexpr size_t kDiphoneSize = 24;
// Bit 31 of a stored mark; the lower 31 bits hold its position.
constexpr uint32_t kVoicedBit = 0x80000000u;
constexpr size_t kMostPhonemes = 256;
constexpr uint16_t kLowestPitch = 50;
constexpr uint16_t kHighestPitch = 500;

// Key for a left-right pair. The zero byte between the names keeps apart pairs that plain joining
// would merge, such as "ab"+"c" and "a"+"bc"; names cannot hold a zero byte, so none can fake the
// separator.
std::string PairKey(std::string_view left, std::string_view right) {
    std::string key(left);
    key += '\0';
    key += right;
    return key;
}

// Low byte first, as the file is little-endian.
void Put16(std::string& out, uint16_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

// Four bytes, lowest first.
void Put32(std::string& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>((value >> shift) & 0xFF);
}

// Reads little-endian numbers from a span whose size the caller has already checked.
class ByteReader {
  public:
    // `at` is the start offset; no read checks bounds, so callers must first make sure the span
    // reaches far enough.
    explicit ByteReader(std::span<const uint8_t> bytes, size_t at = 0) : bytes_(bytes), at_(at) {}
    uint16_t Get16() {
        const uint16_t value = static_cast<uint16_t>(bytes_[at_] | bytes_[at_ + 1] << 8);
        at_ += 2;
        return value;
    }
    uint32_t Get32() {
        uint32_t value = 0;
        // Runs from the highest byte down so each shift moves the later bytes up; bytes 01 02 00
        // 00 give 0x0201 = 513.
        for (int i = 3; i >= 0; --i)
            value = value << 8 | bytes_[at_ + static_cast<size_t>(i)];
        at_ += 4;
        return value;
    }
    std::string GetText(size_t length) {
        // Copies exactly `length` bytes, zero bytes included.
        std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), length);
        at_ += length;
        return text;
    }
    size_t Position() const { return at_; }

  private:
    std::span<const uint8_t> bytes_;
    size_t at_;
};

// The header fields in file order, read first so the file's full size can be checked before any
// table is touched.
struct Counts {
    uint32_t rate = 0;
    uint16_t pitch = 0;
    uint16_t phonemes = 0;
    uint32_t diphones = 0;
    uint32_t marks = 0;
    uint32_t samples = 0;
    uint16_t info_length = 0;
};

// Empty when the name can be written, otherwise the reason; a zero byte would end the name early
// when the slot is read back.
std::string CheckName(const std::string& name) {
    if (name.empty() || name.size() > kMostPhonemeName)
        return "phoneme name \"" + name + "\" is not 1 to 7 bytes long";
    if (name.find('\0') != std::string::npos) return "a phoneme name holds a zero byte";
    return {};
}

// Marks must lie inside the diphone's samples, leave bit 31 free for the voiced flag and strictly
// increase; positions 3 then 3 fail as not increasing.
std::string CheckMarks(const DiphoneRecord& d) {
    for (size_t i = 0; i < d.marks.size(); ++i) {
        if (d.marks[i].position >= d.samples.size() || d.marks[i].position >= kVoicedBit)
            return "mark outside the samples";
        if (i > 0 && d.marks[i].position <= d.marks[i - 1].position)
            return "marks not in increasing order";
    }
    return {};
}

// The phoneme table and every diphone's place in it, in order of first appearance.
std::string ListPhonemes(const DiphoneVoice& voice, std::vector<std::string>& names,
                         std::vector<std::pair<uint16_t, uint16_t>>& pairs) {
    // Name to its index in `names`; a name seen again reuses its first index, so the table holds
    // each name once.
    std::unordered_map<std::string, uint16_t> index;
    auto indexOf = [&](const std::string& name, uint16_t& out) -> std::string {
        if (std::string why = CheckName(name); !why.empty()) return why;
        const auto found = index.find(name);
        if (found != index.end()) {
            out = found->second;
            return {};
        }
        // Refuses a 257th different name, the most the header allows.
        if (names.size() == kMostPhonemes) return "more than 256 phonemes";
        out = static_cast<uint16_t>(names.size());
        index.emplace(name, out);
        names.push_back(name);
        return {};
    };
    // One pair per diphone, in diphone order, so `pairs[i]` belongs to `diphones[i]`.
    for (const DiphoneRecord& d : voice.diphones) {
        std::pair<uint16_t, uint16_t> pair;
        if (std::string why = indexOf(d.left, pair.first); !why.empty()) return why;
        if (std::string why = indexOf(d.right, pair.second); !why.empty()) return why;
        pairs.push_back(pair);
    }
    return {};
}

// Empty when the voice can be written, otherwise the first reason found.
std::string CheckVoice(const DiphoneVoice& voice) {
    if (voice.pitch_hz < kLowestPitch || voice.pitch_hz > kHighestPitch)
        return "pitch outside 50 to 500 Hz";
    // The info length has to fit the 16-bit header field.
    if (voice.info.size() > UINT16_MAX) return "info text longer than 65535 bytes";
    if (voice.diphones.empty()) return "no diphones";
    std::unordered_map<std::string, size_t> seen;
    // 64-bit totals, so the sums cannot wrap before they are compared with the 32-bit header
    // limits.
    uint64_t samples = 0, marks = 0;
    for (const DiphoneRecord& d : voice.diphones) {
        const std::string name = d.left + "-" + d.right;
        // Each left-right pair may appear only once in the file.
        if (!seen.emplace(PairKey(d.left, d.right), 0).second) return name + " twice";
        if (d.border > d.samples.size()) return name + ": border past its samples";
        if (std::string why = CheckMarks(d); !why.empty()) return name + ": " + why;
        samples += d.samples.size();
        marks += d.marks.size();
    }
    if (samples > UINT32_MAX || marks > UINT32_MAX) return "too many samples or marks";
    return {};
}

// Reads and checks the header, then requires the file to be exactly as long as its counts say,
// which lets every later `ByteReader` read run without bounds checks.
std::string ReadCounts(std::span<const uint8_t> bytes, Counts& counts) {
    if (bytes.size() < kHeaderSize) return "shorter than its header";
    if (!std::equal(kDiphoneVoiceMagic.begin(), kDiphoneVoiceMagic.end(), bytes.begin()))
        return "not a diphone voice (wrong magic)";
    ByteReader in(bytes, kDiphoneVoiceMagic.size());
    counts.rate = in.Get32();
    counts.pitch = in.Get16();
    counts.phonemes = in.Get16();
    counts.diphones = in.Get32();
    counts.marks = in.Get32();
    counts.samples = in.Get32();
    counts.info_length = in.Get16();
    if (counts.rate != 16000) return "sample rate is not 16000 Hz";
    if (counts.pitch < kLowestPitch || counts.pitch > kHighestPitch)
        return "pitch outside 50 to 500 Hz";
    if (counts.phonemes == 0 || counts.phonemes > kMostPhonemes)
        return "phoneme count outside 1 to 256";
    // Summed in 64 bits so large counts cannot wrap. For the worked example above: 30 + 1 + 16 +
    // 24 + 4 + 8 = 83.
    const uint64_t size = kHeaderSize + uint64_t{counts.info_length} +
                          uint64_t{kNameSize} * counts.phonemes +
                          uint64_t{kDiphoneSize} * counts.diphones + uint64_t{4} * counts.marks +
                          uint64_t{2} * counts.samples;
    if (size > bytes.size()) return "truncated: its tables reach past the end of the file";
    // Extra bytes are refused as well as missing ones.
    if (size < bytes.size()) return "bytes after the last sample";
    return {};
}

// Each name is an 8-byte slot ending at its first zero; a slot that starts with zero or holds no
// zero at all is refused, as is a name already read.
std::string ReadNames(ByteReader& in, size_t count, std::vector<std::string>& names) {
    for (size_t i = 0; i < count; ++i) {
        std::string field = in.GetText(kNameSize);
        const size_t end = field.find('\0');
        if (end == 0 || end == std::string::npos)
            return "phoneme name " + std::to_string(i) + " is empty or has no terminating zero";
        field.resize(end);
        if (std::find(names.begin(), names.end(), field) != names.end())
            return "phoneme \"" + field + "\" twice";
        names.push_back(std::move(field));
    }
    return {};
}

}  // namespace

// Rebuilds both lookups from `diphones`, holding indexes into it, so it must run again whenever
// `diphones` changes.
void DiphoneVoice::Index() {
    by_pair_.clear();
    phonemes_.clear();
    for (size_t i = 0; i < diphones.size(); ++i) {
        by_pair_.emplace(PairKey(diphones[i].left, diphones[i].right), i);
        phonemes_.emplace(diphones[i].left, i);
        phonemes_.emplace(diphones[i].right, i);
    }
}

// Null when the voice has no diphone from `left` to `right`; otherwise a pointer into `diphones`.
const DiphoneRecord* DiphoneVoice::Find(std::string_view left, std::string_view right) const {
    const auto found = by_pair_.find(PairKey(left, right));
    return found == by_pair_.end() ? nullptr : &diphones[found->second];
}

bool DiphoneVoice::HasPhoneme(std::string_view phoneme) const {
    return phonemes_.contains(std::string(phoneme));
}

// Lists the names and checks the voice first, returning with only `error` set when that fails.
// Otherwise it writes header, names, diphone entries, marks and samples in the layout above.
DiphoneVoiceBytes EncodeDiphoneVoice(const DiphoneVoice& voice) {
    DiphoneVoiceBytes out;
    std::vector<std::string> names;
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    out.error = ListPhonemes(voice, names, pairs);
    if (out.error.empty()) out.error = CheckVoice(voice);
    // Only 16000 Hz voices are written, the one rate the decoder accepts.
    if (voice.sample_rate != 16000) out.error = "sample rate is not 16000 Hz";
    if (!out.error.empty()) return out;

    // The totals fit in 32 bits, since `CheckVoice` refused larger ones.
    uint32_t samples = 0, marks = 0;
    for (const DiphoneRecord& d : voice.diphones) {
        samples += static_cast<uint32_t>(d.samples.size());
        marks += static_cast<uint32_t>(d.marks.size());
    }
    std::string& b = out.bytes;
    b.append(kDiphoneVoiceMagic);
    Put32(b, voice.sample_rate);
    Put16(b, voice.pitch_hz);
    Put16(b, static_cast<uint16_t>(names.size()));
    Put32(b, static_cast<uint32_t>(voice.diphones.size()));
    Put32(b, marks);
    Put32(b, samples);
    Put16(b, static_cast<uint16_t>(voice.info.size()));
    b += voice.info;
    // Each name padded with zeros to its 8-byte slot.
    for (const std::string& name : names) {
        b += name;
        b.append(kNameSize - name.size(), '\0');
    }
    // Running offsets: each diphone's samples and marks start where the previous diphone's end.
    // Diphones of 4 and 6 samples get first samples 0 and 4.
    uint32_t first_sample = 0, first_mark = 0;
    for (size_t i = 0; i < voice.diphones.size(); ++i) {
        const DiphoneRecord& d = voice.diphones[i];
        Put16(b, pairs[i].first);
        Put16(b, pairs[i].second);
        Put32(b, first_sample);
        Put32(b, static_cast<uint32_t>(d.samples.size()));
        Put32(b, d.border);
        Put32(b, first_mark);
        Put32(b, static_cast<uint32_t>(d.marks.size()));
        first_sample += static_cast<uint32_t>(d.samples.size());
        first_mark += static_cast<uint32_t>(d.marks.size());
    }
    for (const DiphoneRecord& d : voice.diphones)
        for (const PitchMark& m : d.marks)
            Put32(b, m.position | (m.voiced ? kVoicedBit : 0));
    for (const DiphoneRecord& d : voice.diphones)
        for (const int16_t s : d.samples)
            Put16(b, static_cast<uint16_t>(s));
    return out;
}

DiphoneVoiceResult DecodeDiphoneVoice(std::span<const uint8_t> bytes) {
    DiphoneVoiceResult result;
    Counts counts;
    if (result.error = ReadCounts(bytes, counts); !result.error.empty()) return result;
    DiphoneVoice& voice = result.voice;
    voice.sample_rate = counts.rate;
    voice.pitch_hz = counts.pitch;
    ByteReader in(bytes, kHeaderSize);
    voice.info = in.GetText(counts.info_length);
    std::vector<std::string> names;
    if (result.error = ReadNames(in, counts.phonemes, names); !result.error.empty()) return result;

    // The mark and sample tables start right after the diphone entries, and entries may point
    // anywhere inside them.
    const size_t marks_at = in.Position() + size_t{kDiphoneSize} * counts.diphones;
    const size_t samples_at = marks_at + size_t{4} * counts.marks;
    voice.diphones.resize(counts.diphones);
    std::unordered_map<std::string, size_t> seen;
    for (uint32_t i = 0; i < counts.diphones; ++i) {
        DiphoneRecord& d = voice.diphones[i];
        const uint16_t left = in.Get16(), right = in.Get16();
        // Widened to 64 bits so that first plus count cannot wrap past the 32-bit table sizes.
        const uint64_t first_sample = in.Get32(), sample_count = in.Get32();
        d.border = in.Get32();
        const uint64_t first_mark = in.Get32(), mark_count = in.Get32();
        const std::string where = "diphone " + std::to_string(i) + ": ";
        if (left >= names.size() || right >= names.size())
            return {{}, where + "phoneme index outside the name table"};
        d.left = names[left];
        d.right = names[right];
        if (first_sample + sample_count > counts.samples)
            return {{}, where + "samples past the end of the sample table"};
        if (first_mark + mark_count > counts.marks)
            return {{}, where + "marks past the end of the mark table"};
        if (d.border > sample_count) return {{}, where + "border past its samples"};
        if (!seen.emplace(PairKey(d.left, d.right), i).second)
            return {{}, where + d.left + "-" + d.right + " twice"};
        // Separate readers at this diphone's own table offsets, so `in` stays on the diphone
        // entries.
        ByteReader marks(bytes, marks_at + 4 * first_mark);
        d.marks.resize(mark_count);
        for (PitchMark& m : d.marks) {
            const uint32_t raw = marks.Get32();
            // Bit 31 is the voiced flag and the rest the position; 0x80000003 becomes position 3,
            // voiced.
            m = {raw & ~kVoicedBit, (raw & kVoicedBit) != 0};
        }
        ByteReader samples(bytes, samples_at + 2 * first_sample);
        d.samples.resize(sample_count);
        for (int16_t& s : d.samples)
            s = static_cast<int16_t>(samples.Get16());
        // Run after the marks and samples are read, since it compares mark positions with the
        // sample count.
        if (std::string why = CheckMarks(d); !why.empty()) return {{}, where + why};
    }
    // The lookups are built only once every diphone has passed its checks.
    voice.Index();
    return result;
}

// Reads the file at the native path `native` whole and decodes it, putting the path before any
// error text.
DiphoneVoiceResult LoadDiphoneVoice(const std::string& native) {
    std::vector<uint8_t> bytes;
    if (!ReadRegularFile(native, SIZE_MAX, bytes)) return {{}, native + ": cannot be read"};
    DiphoneVoiceResult result = DecodeDiphoneVoice(bytes);
    if (!result.ok()) result.error = native + ": " + result.error;
    return result;
}

}  // namespace mbrola
