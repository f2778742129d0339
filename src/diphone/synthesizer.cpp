// The default voice's program: opens the unit database, cuts phonetic strings into tokens and
// segments, names their units and joins the recorded samples into the output buffer, which is
// played whenever it fills and at the end of each string.
#include "diphone/synthesizer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "wave/wave_image.h"

namespace diphone {
namespace {

constexpr int32_t kHeaderSize = 44;
// Making room flushes when the write position + n reaches the buffer size, so an empty buffer
// takes at most this many samples at once.
constexpr int32_t kMostAtOnce = kOutputBufferSize - 1 - kHeaderSize;
constexpr uint32_t kSampleRate = 11025;
constexpr size_t kRecordSize = 15;
constexpr size_t kRecordNameCapacity = 8;
constexpr size_t kNameCapacity = 12;
constexpr size_t kTokenCapacity = 40;
constexpr size_t kTokenSplitAfter = 8;  // a "/" ends a token that holds more than this
constexpr int32_t kMissingNoise = 300;
constexpr int kConfigBuffer = 80;
constexpr uint8_t kSilenceSample = 128;

const char kConfigFile[] = "KORVAL.INI";
const char kDefaultLetters[] = "c:\\tarvel\\som\\letras";
const char kDefaultUnits[] = "c:\\tarvel\\som\\difones";

// C: the consonants a unit can end in; V: what ends a vowel unit.
bool IsC(char c) {
    return c != 0 && std::strchr("bcdfgjklmnpqrstvxz", c) != nullptr;
}
bool IsV(char c) {
    return c != 0 && std::strchr("AEIOUaeiouwy", c) != nullptr;
}
bool IsUpperVowel(char c) {
    return c != 0 && std::strchr("AEIOU", c) != nullptr;
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
}

std::string CapName(std::string name) {
    if (name.size() > kNameCapacity) name.resize(kNameCapacity);
    return name;
}

std::string WithBackslash(std::string folder) {
    if (folder.empty() || folder.back() != '\\') folder += '\\';
    return folder;
}

// Unit names compare as unsigned bytes, a name before any longer name that begins with it.
int CompareNames(const uint8_t* a, size_t a_size, std::string_view b) {
    const size_t common = std::min(a_size, b.size());
    for (size_t i = 0; i < common; ++i) {
        const auto y = static_cast<uint8_t>(b[i]);
        if (a[i] != y) return a[i] < y ? -1 : 1;
    }
    if (a_size == b.size()) return 0;
    return a_size < b.size() ? -1 : 1;
}

// A unit name for a message: bytes outside printable ASCII written as \xNN.
std::string ShownName(const std::string& name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte >= 32 && byte < 127) {
            shown += c;
        } else {
            shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        }
    }
    return shown;
}

// The pause that a punctuation token stands for, 0 for any other token.
int32_t PunctuationPause(const std::string& token) {
    if (token.size() != 2 || token[0] != '_') return 0;
    switch (token[1]) {
        case ',':
            return 4000;
        case '.':
        case ':':
            return 8000;
        case ';':
            return 6000;
        default:
            return 0;
    }
}

}  // namespace

Synthesizer::Synthesizer(platform::Paths& paths, const platform::Profile& profile, SoundSink& sink)
    : paths_(paths), profile_(profile), sink_(sink) {}

Synthesizer::~Synthesizer() {
    CloseSynthesizer();
}

// The folders come from section TRADUTOR of KORVAL.INI in the Windows folder:
//   dirLetras    letters folder, one "_<code>.wav" per character  (c:\tarvel\som\letras)
//   DIRDIFONES   units folder: index, data, rule and exception files  (c:\tarvel\som\difones)
// Both folders are made current to prove they exist; the current folders of the current drive
// and of the letters folder's drive are put back whatever happens.
int Synthesizer::LoadSynthesizer() {
    CloseSynthesizer();
    missingPath_.clear();
    lettersFolder_ = WithBackslash(
        profile_.GetString(kConfigFile, "TRADUTOR", "dirLetras", kDefaultLetters, kConfigBuffer));
    const std::string saved = paths_.CurrentDirectory();
    const std::string letters_absolute = paths_.Absolute(lettersFolder_);
    const char letters_drive = letters_absolute.empty() ? saved[0] : letters_absolute[0];
    const std::string saved_letters_drive = paths_.CurrentDirectoryOf(letters_drive);

    const int opened = OpenDatabase();
    paths_.SetCurrentDirectory(saved_letters_drive);
    paths_.SetCurrentDirectory(saved);
    if (opened != 0) return opened;

    const std::string rules = diphoneFolder_ + "regras.rgr";
    if (!tables_.LoadTranslatorRules(paths_.ToNative(rules))) return Missing(rules, 2);
    const std::string exceptions = diphoneFolder_ + "portug.exc";
    if (!tables_.LoadTranslatorExceptions(paths_.ToNative(exceptions))) {
        return Missing(exceptions, 2);
    }
    output_.assign(kOutputBufferSize, 0);
    writePos_ = kHeaderSize;
    loaded_ = true;
    return 0;
}

// Index file `baseName`.IND, read whole; 15-byte records sorted by name (unsigned bytes, the
// shorter name first); a trailing part shorter than a record is not counted:
//
//   offset size field
//   0      1    name length, 0 to 8
//   1      8    name, upper case ("$KA"); bytes past the length are ignored
//   9      2    unit length in samples, little-endian
//   11     4    offset of the unit's first sample in the data file, little-endian
//
// Data file `baseName`.DIF: the units' samples one after another, no header.
int Synthesizer::OpenDatabase() {
    if (!paths_.SetCurrentDirectory(lettersFolder_)) return Missing(lettersFolder_, 1);
    diphoneFolder_ = WithBackslash(
        profile_.GetString(kConfigFile, "TRADUTOR", "DIRDIFONES", kDefaultUnits, kConfigBuffer));
    if (!paths_.SetCurrentDirectory(diphoneFolder_)) return Missing(diphoneFolder_, 1);

    const std::string index = diphoneFolder_ + baseName + ".IND";
    if (!platform::ReadDataFile(paths_.ToNative(index), index_)) return Missing(index, 1);
    const size_t records = index_.size() / kRecordSize;
    recordCount_ = static_cast<int32_t>(std::min<size_t>(records, INT32_MAX));

    const std::string data = diphoneFolder_ + baseName + ".DIF";
    data_ = platform::OpenDataFile(paths_.ToNative(data));
    if (!data_) return Missing(data, 1);
    if (std::fseek(data_.get(), 0, SEEK_END) == 0) {
        const long size = std::ftell(data_.get());
        dataSize_ = size > 0 ? static_cast<uint64_t>(size) : 0;
    }
    return 0;
}

int Synthesizer::Missing(const std::string& path, int code) {
    // Named as it was asked for when its drive is not mapped, so the name is never lost.
    const std::string absolute = paths_.Absolute(path);
    missingPath_ = absolute.empty() ? path : absolute;
    return code;
}

std::string Synthesizer::DatabaseFault() const {
    if (!loaded_) return "the voice is not loaded";
    const std::string index = paths_.Absolute(diphoneFolder_ + baseName + ".IND");
    if (recordCount_ == 0) return index + " holds no units";
    if (const size_t rest = index_.size() % kRecordSize; rest != 0) {
        return index + " ends in a part of " + std::to_string(rest) + " bytes, not a whole record";
    }
    std::string previous;
    for (int32_t i = 0; i < recordCount_; ++i) {
        const uint8_t* r = index_.data() + static_cast<size_t>(i) * kRecordSize;
        const std::string where = index + ", record " + std::to_string(i + 1);
        if (r[0] == 0 || r[0] > kRecordNameCapacity) {
            return where + ": a name of " + std::to_string(r[0]) + " characters (1 to 8)";
        }
        const std::string name(reinterpret_cast<const char*>(r + 1), r[0]);
        if (i > 0 && CompareNames(r + 1, r[0], previous) <= 0) {
            return where + " (" + ShownName(name) + ") does not come after " + ShownName(previous) +
                   ": the index is not sorted by name";
        }
        const uint32_t length = wave::ReadLe16(r + 9);
        const uint32_t offset = wave::ReadLe32(r + 11);
        if (length == 0) return where + " (" + ShownName(name) + ") holds no samples";
        if (offset > dataSize_ || length > dataSize_ - offset) {
            return where + " (" + ShownName(name) + ") reaches past the end of the data file (" +
                   std::to_string(dataSize_) + " bytes)";
        }
        previous = name;
    }
    return {};
}

void Synthesizer::CloseSynthesizer() {
    output_.clear();
    output_.shrink_to_fit();
    tables_.FreeTranslatorRules();
    data_.reset();
    dataSize_ = 0;
    index_.clear();
    recordCount_ = 0;
    loaded_ = false;
}

void Synthesizer::SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal) {
    cortefon_ = cortefon;
    sobrafon_ = sobrafon;
    interpal_ = interpal;
}

void Synthesizer::SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) {
    if (!loaded_) return;
    writePos_ = kHeaderSize;
    stressState_ = 1;
    size_t pos = 0;
    std::string token;
    while (pos < phonetic.size()) {
        pos = ReadToken(phonetic, pos, token, spell_punctuation);
        SynthesizeToken(token, 1.0);
        // A token ended by "]" or "/" closes a word or a part of one; a space does not.
        if (pos < phonetic.size() && phonetic[pos - 1] != ' ') AddSilence(interpal_);
    }
    Flush();
}

// Tokens of the phonetic string (see translator.h): a "[" starts a word and resets the stress;
// a token runs to a space, a "]" or the end; a "/" inside it is skipped while the token is
// short and ends it once it holds more than 8 characters; "_" takes the next character with it.
//   "[ka/sa]" -> casa      "[ /_b]" -> (empty), _b      "[ /_,]" -> a 4000-sample pause
size_t Synthesizer::ReadToken(std::string_view phonetic, size_t pos, std::string& token,
                              bool spell_punctuation) {
    token.clear();
    const auto add = [&token](char c) {
        if (token.size() < kTokenCapacity) token += c;
    };
    if (pos < phonetic.size() && phonetic[pos] == '[') {
        stressState_ = 1;
        ++pos;
    }
    while (pos < phonetic.size()) {
        const char c = phonetic[pos];
        if (c == ' ' || c == ']') break;
        if (c == '/') {
            if (token.size() > kTokenSplitAfter) break;
            ++pos;
            continue;
        }
        add(c);
        ++pos;
        if (c == '_' && pos < phonetic.size()) add(phonetic[pos++]);
    }
    if (pos < phonetic.size()) ++pos;
    if (!spell_punctuation) {
        if (const int32_t pause = PunctuationPause(token)) {
            token.clear();
            AddSilence(pause);
        }
    }
    return pos;
}

// Cuts a token into segments, taking consonant clusters, final consonants and glides apart
// from the syllable they stand beside.
void Synthesizer::SynthesizeToken(const std::string& token, double scale) {
    const size_t n = token.size();
    if (n == 0) return;
    if (n == 1) {
        PlaySegment(token, scale);
        return;
    }
    const std::string_view t = token;
    const bool joined_cluster = t.starts_with("dj") || t.starts_with("nh") || t.starts_with("rr") ||
                                t.starts_with("ks") || t.starts_with("tch");
    if (n >= 3 && IsC(t[0]) && IsC(t[1]) && !joined_cluster) {
        PlaySegment(token.substr(0, 1), 1.0);
        SynthesizeToken(token.substr(1), scale);
        return;
    }
    if (n >= 3 && t.ends_with("rr")) {
        SynthesizeToken(token.substr(0, n - 2), scale);
        PlaySegment("rr", scale);
        return;
    }
    if (n >= 3 && IsC(t[n - 1])) {
        SynthesizeToken(token.substr(0, n - 1), scale);
        PlaySegment(token.substr(n - 1), scale);
        return;
    }
    const char last = t[n - 1];
    const char before = t[n - 2];
    if ((last == 'w' || last == 'y') && n >= 3) {
        if (IsV(before)) {
            SynthesizeToken(token.substr(0, n - 1), 0.6);
            PlaySegment(token.substr(n - 2), scale);
            return;
        }
        if (before == '^' || before == '~') {
            // The vowel is heard with its mark, then the glide: "ka~w" -> $KACIRC, $AWTIL.
            if (n >= 4) {
                std::string head = token.substr(0, n - 1);
                head.back() = '^';
                SynthesizeToken(head, 0.6);
            }
            PlaySegment(std::string{t[n - 3], last, before}, scale);
            return;
        }
    }
    if (last == 's' && token != "_s") {
        SynthesizeToken(token.substr(0, 1), 0.7);
        PlaySegment("s", scale);
        return;
    }
    PlaySegment(token, scale);
}

// A segment names its units: "_x" the letter file of x's code, otherwise "$" and the letters,
// cut at "^" (the unit + "CIRC") and "~" (+ "TIL"). An upper-case vowel is the word's stress.
void Synthesizer::PlaySegment(const std::string& segment, double scale) {
    if (segment.empty()) return;
    if (segment[0] == '_') {
        if (segment.size() < 2) return;
        const auto code = static_cast<uint8_t>(segment[1]);
        PlayDiphone(CapName("_" + std::to_string(code)), stressState_, scale);
        return;
    }
    std::string name = "$";
    bool stressed = false;
    for (const char c : segment) {
        if (c == '^' || c == '~') {
            PlayDiphone(CapName(name + (c == '^' ? "CIRC" : "TIL")), stressState_, scale);
            name = "$";
            continue;
        }
        if (IsUpperVowel(c)) {
            stressState_ = 2;
            stressed = true;
        }
        if (name.size() < kNameCapacity) name += c;
    }
    if (name.size() > 1) PlayDiphone(name, stressState_, scale);
    if (stressed) stressState_ = 0;
}

// A missing unit is made of smaller ones: its consonant part and its vowel, or for a nasal
// vowel the marked vowel and a nasal tail; a missing short unit becomes a little noise.
bool Synthesizer::PlayDiphone(const std::string& name, int stress, double scale) {
    if (name.empty()) return false;
    const int64_t copied = name[0] == '_' ? PlayLetterFile(name) : CopyDiphone(name, stress, scale);
    if (unitEvents_ != nullptr) {
        unitEvents_->push_back(UnitEvent{
            UpperAscii(name), static_cast<int32_t>(std::max<int64_t>(copied, 0)), copied < 0});
    }
    if (copied >= 0) return true;
    const size_t n = name.size();
    if (n <= 2) {
        AddNoise(kMissingNoise);
        return false;
    }
    const std::string_view view = name;
    if (IsV(name.back())) {
        PlayDiphone(name.substr(0, n - 1), stress, 0.9 * scale);
        PlayDiphone(std::string("$") + name.back(), stress, scale);
    } else if (view.ends_with("CIRC") && n > 6) {
        PlayDiphone(name.substr(0, n - 5), stress, 0.9 * scale);
        PlayDiphone("$" + name.substr(n - 5), stress, scale);
    } else if (view.ends_with("TIL")) {
        const std::string vowel = name.substr(0, n - 3);
        if (!vowel.empty() && std::strchr("IUiu", vowel.back()) != nullptr) {
            PlayDiphone(vowel, stress, 0.9 * scale);
        } else {
            PlayDiphone(vowel + "CIRC", 2, 0.9 * scale);
        }
        PlayDiphone("$nn", 1, 0.9);
    }
    return false;
}

bool Synthesizer::FindRecord(const std::string& name, Record& record) const {
    int32_t low = 0;
    int32_t high = recordCount_ - 1;
    while (low <= high) {
        const int32_t middle = low + (high - low) / 2;
        const uint8_t* r = index_.data() + static_cast<size_t>(middle) * kRecordSize;
        const size_t size = std::min<size_t>(r[0], kRecordNameCapacity);
        const int order = CompareNames(r + 1, size, name);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle - 1;
        } else {
            record.length = wave::ReadLe16(r + 9);
            record.offset = wave::ReadLe32(r + 11);
            return true;
        }
    }
    return false;
}

// The samples copied, or -1 when the unit is missing (a record that points past the end of the
// data file counts as missing). Unstressed units lose CORTEFON samples at their end but keep
// SOBRAFON; units named by one sound ("$A") are never cut.
int64_t Synthesizer::CopyDiphone(const std::string& name, int stress, double scale) {
    const std::string upper = UpperAscii(name);
    Record record;
    if (!FindRecord(upper, record)) return -1;
    if (record.offset > dataSize_ || record.length > dataSize_ - record.offset) return -1;
    int64_t length = record.length;
    if (stress < 2 && upper.size() > 2) {
        length -= cortefon_;
        if (length < sobrafon_) length = std::min<int64_t>(record.length, sobrafon_);
    }
    int64_t count = static_cast<int64_t>(static_cast<double>(length) * scale);
    count = std::clamp<int64_t>(count, 0, static_cast<int64_t>(dataSize_ - record.offset));
    if (count == 0) return 0;
    if (std::fseek(data_.get(), static_cast<long>(record.offset), SEEK_SET) != 0) return 0;
    return AppendFromFile(data_.get(), count);
}

// Letter file: letters folder + name + ".wav", 11 025 Hz 8-bit mono, found as the wave player
// finds it: "RIFF" at 0, "fmt " and its body, then chunks walked by their sizes until "data".
// The samples copied, or -1 for a missing or malformed file or an empty data chunk.
int64_t Synthesizer::PlayLetterFile(const std::string& name) {
    const platform::DataFile letter =
        platform::OpenDataFile(paths_.ToNative(lettersFolder_ + name + ".wav"));
    if (!letter) return -1;
    std::FILE* file = letter.get();
    int64_t copied = -1;
    uint8_t head[12];
    bool ok = std::fread(head, 1, 12, file) == 12 && wave::SameChunkName(head, "RIFF") &&
              std::fread(head, 1, 8, file) == 8 && wave::SameChunkName(head, "FMT ");
    while (ok) {
        const uint32_t size = wave::ReadLe32(head + 4);
        if (wave::SameChunkName(head, "DATA")) {
            if (size > 0) copied = AppendFromFile(file, size);
            break;
        }
        ok = std::fseek(file, static_cast<long>(size), SEEK_CUR) == 0 &&
             std::fread(head, 1, 8, file) == 8;
    }
    return copied > 0 ? copied : -1;
}

// Copies up to `count` samples from the file's position, in pieces an empty buffer can hold,
// so a recording longer than the buffer is played whole across several buffers.
int64_t Synthesizer::AppendFromFile(std::FILE* file, int64_t count) {
    int64_t copied = 0;
    while (count > 0) {
        const auto piece = static_cast<int32_t>(std::min<int64_t>(count, kMostAtOnce));
        MakeRoom(piece);
        const size_t got =
            std::fread(output_.data() + writePos_, 1, static_cast<size_t>(piece), file);
        writePos_ += static_cast<int32_t>(got);
        copied += static_cast<int64_t>(got);
        count -= piece;
        if (got < static_cast<size_t>(piece)) break;
    }
    return copied;
}

// Silence comes in whole blocks of 100 samples; less than 100 adds nothing.
void Synthesizer::AddSilence(int32_t samples) {
    for (int32_t blocks = samples / 100; blocks > 0; --blocks) {
        MakeRoom(100);
        std::memset(output_.data() + writePos_, kSilenceSample, 100);
        writePos_ += 100;
    }
}

void Synthesizer::AddNoise(int32_t samples) {
    MakeRoom(samples);
    for (int32_t i = 0; i < samples; ++i) {
        output_[static_cast<size_t>(writePos_++)] = static_cast<uint8_t>(88 + noise_.Draw(80));
    }
}

void Synthesizer::MakeRoom(int32_t samples) {
    if (writePos_ + samples < kOutputBufferSize) return;
    Flush();
    while (sink_.SpeechBusy())
        sink_.WaitMessage();
}

void Synthesizer::Flush() {
    if (writePos_ <= kHeaderSize) return;
    wave::MakeWaveHeader(output_.data(), static_cast<uint32_t>(writePos_ - kHeaderSize),
                         kSampleRate, 8, 1);
    sink_.PlayImageAndWait(output_.data(), static_cast<size_t>(writePos_));
    writePos_ = kHeaderSize;
}

}  // namespace diphone
