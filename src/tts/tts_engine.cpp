/*
 * Drives one voice through MBROLA. TtsStart binds the library, opens the voice database named in
 * the registry (or by the voice itself), loads the five data files and, when an output file is
 * set, opens it with a provisional wave header. TtsSpeak runs the pipeline on the text, and
 * TtsSpeakLines sends each line to MBROLA and drains the samples after every line. In file mode
 * the samples go straight to the file; otherwise they collect after a header space reserved in
 * playBuffer_ and are played in pieces. CloseOutputFile writes the real length into the header,
 * and TtsClose releases the tables, MBROLA and the binding.
 */
#include "tts/tts_engine.h"

#include <cstring>

namespace tts {
namespace {

// playBuffer_ reserves this many bytes ahead of the samples, so the header and the samples form
// one wave image.
constexpr size_t kHeaderSize = 44;
constexpr size_t kStartErrorSize = 256;
// The voice name and a trailing backslash are appended to this key.
constexpr std::string_view kDatabasesKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\";

void PutLe16(uint8_t* p, uint16_t value) {
    p[0] = static_cast<uint8_t>(value & 0xFF);
    p[1] = static_cast<uint8_t>(value >> 8);
}

void PutLe32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

bool IsBlankOrControl(char c) {
    return static_cast<uint8_t>(c) <= 32;
}

std::string_view OrDefault(std::string_view value, std::string_view fallback) {
    return value.empty() ? fallback : value;
}

}  // namespace

void BuildWaveHeader(uint8_t* header, uint32_t rate, uint16_t bits, uint32_t data_length,
                     uint16_t channels) {
    // For mono 16-bit, align is 2, and the byte rate at 16000 Hz is 32000.
    const uint16_t align = static_cast<uint16_t>(channels * (bits / 8));
    std::memcpy(header, "RIFF", 4);
    // The RIFF size counts everything after its own eight bytes: the data plus 36 header bytes.
    PutLe32(header + 4, data_length + 36);
    std::memcpy(header + 8, "WAVEfmt ", 8);
    // The fmt chunk is 16 bytes long, and format 1 is PCM.
    PutLe32(header + 16, 16);
    PutLe16(header + 20, 1);
    PutLe16(header + 22, channels);
    PutLe32(header + 24, rate);
    PutLe32(header + 28, static_cast<uint32_t>(align) * rate);
    PutLe16(header + 32, align);
    PutLe16(header + 34, bits);
    std::memcpy(header + 36, "data", 4);
    PutLe32(header + 40, data_length);
}

TtsEngine::TtsEngine(EngineParts parts) : parts_(std::move(parts)) {}

TtsEngine::~TtsEngine() {
    CloseOutputFile();
}

void TtsEngine::TtsSetFactors(double pitch_factor, double speed_factor) {
    pitchFactor_ = pitch_factor;
    speedFactor_ = speed_factor;
}

bool TtsEngine::FailStart(std::string text) {
    // The text is cut to 255 bytes at most.
    if (text.size() >= kStartErrorSize) text.resize(kStartErrorSize - 1);
    startError_ = std::move(text);
    return false;
}

bool TtsEngine::TtsStart(std::string_view voice, std::string_view nrl, std::string_view exc,
                         std::string_view abr, std::string_view pro, std::string_view dfn) {
    // A binding failure returns false without setting a start error.
    if (!parts_.binding.BindMbrola()) return false;
    const MbrolaFunctions& mbrola = parts_.binding.Functions();
    voice = OrDefault(voice, "br4");
    std::string database;
    // If the registry read fails, the voice name itself is used as the database.
    if (!parts_.registry.ReadRegistryString("HKEY_LOCAL_MACHINE",
                                            std::string(kDatabasesKey) + std::string(voice) + "\\",
                                            database)) {
        database = voice;
    }
    if (database.empty()) database = "c:\\tarvel\\irematts\\br4";
    std::string native = NativePath(parts_.paths, database);
    // If init fails, the library is unbound and started_ stays false.
    if (mbrola.init_MBR(native.data()) < 0) {
        parts_.binding.UnbindMbrola();
        return false;
    }
    mbrola.setNoError_MBR(1);
    // This is set before the tables load, so a later TtsClose still calls close_MBR when the
    // tables fail to load.
    started_ = true;

    const DataFiles files = {
        NativePath(parts_.paths, std::string(OrDefault(nrl, "portug.nrl"))),
        NativePath(parts_.paths, std::string(OrDefault(exc, "portug.exc"))),
        NativePath(parts_.paths, std::string(OrDefault(abr, "portug.abr"))),
        NativePath(parts_.paths, std::string(OrDefault(pro, "portug.pro"))),
        NativePath(parts_.paths, std::string(OrDefault(dfn, "portug.dfn"))),
    };
    std::string error;
    if (!LoadVoiceTables(tables_, files, parts_.show, error)) return FailStart(error);

    // Any earlier output file is closed, with its header completed, before a new one is opened.
    CloseOutputFile();
    fileMode_ = false;
    if (outputFile_.empty()) return true;
    outputNative_ = NativePath(parts_.paths, outputFile_);
    // An empty native path or a failed fopen returns false without a start error.
    output_.reset(outputNative_.empty() ? nullptr : std::fopen(outputNative_.c_str(), "wb"));
    if (!output_) return false;
    uint8_t header[kHeaderSize];
    // The data length is written as 0 for now; CloseOutputFile rewrites it once the size is known.
    BuildWaveHeader(header, kSampleRate, 16, 0, 1);
    if (std::fwrite(header, 1, kHeaderSize, output_.get()) != kHeaderSize) {
        output_.reset();
        return FailStart(Cp1252("Arquivo de saída não pode ser criado"));
    }
    fileMode_ = true;
    return true;
}

bool TtsEngine::TtsSpeak(std::string_view text) {
    std::string_view trimmed = text;
    // The trim only decides whether there is anything to say; the pipeline gets the untrimmed
    // text. A blank text returns true even when MBROLA is unbound.
    while (!trimmed.empty() && IsBlankOrControl(trimmed.front()))
        trimmed.remove_prefix(1);
    while (!trimmed.empty() && IsBlankOrControl(trimmed.back()))
        trimmed.remove_suffix(1);
    if (trimmed.empty()) return true;
    if (!parts_.binding.Bound()) return false;

    Utterance utterance;
    utterance.text = std::string(text);
    pipeline_.Run(utterance, Stage::Pho, speedFactor_, pitchFactor_);
    return TtsSpeakLines(utterance.lines);
}

bool TtsEngine::TtsSpeakLines(const Lines& lines) {
    if (!parts_.binding.Bound()) return false;
    bool result = true;
    wave::WavePlayer& player = parts_.player;
    // Both player flags are off during the utterance and are restored afterwards. After this point
    // no path returns early, so they are restored on failure as well.
    const bool rateBoost = player.rateBoost;
    const bool periodDrop = player.periodDrop;
    player.rateBoost = false;
    player.periodDrop = false;

    const MbrolaFunctions& mbrola = parts_.binding.Functions();
    mbrola.reset_MBR();
    pending_ = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        // The last line is always sent, even when it is empty, because sending it flushes MBROLA.
        if (lines[i].empty() && !last) continue;
        // A failed line marks the result as failed, but the remaining lines are still sent.
        if (!SendLine(lines[i], last)) result = false;
        Drain(result);
    }
    if (!fileMode_ && pending_ > 0) {
        // For example, with 100 bytes pending, 156 zero bytes are appended and 256 bytes are
        // played.
        if (pending_ < kShortestPlay) {
            std::memset(playBuffer_.data() + kHeaderSize + pending_, 0, kShortestPlay - pending_);
            pending_ = kShortestPlay;
        }
        PlayPending();
    }
    player.rateBoost = rateBoost;
    player.periodDrop = periodDrop;
    return result;
}

bool TtsEngine::SendLine(const std::string& line, bool last) {
    const MbrolaFunctions& mbrola = parts_.binding.Functions();
    std::string text = line + "\r\n";
    bool good = true;
    mbrola.write_MBR(text.data());
    if (mbrola.lastError_MBR() != 0) {
        mbrola.reset_MBR();
        good = false;
    }
    if (last) mbrola.flush_MBR();
    return good;
}

void TtsEngine::Drain(bool& result) {
    const MbrolaFunctions& mbrola = parts_.binding.Functions();
    for (;;) {
        // Each read takes up to 16000 samples, that is 32000 bytes, the size of the play area.
        const int samples = mbrola.read_MBR(readBuffer_.data(), static_cast<int>(kReadSamples));
        if (samples < 0) {
            // A read that fails is an error of this utterance, not the end of the program.
            if (mbrola.lastError_MBR() != 0) mbrola.reset_MBR();
            result = false;
            return;
        }
        if (samples == 0) return;
        // A library that claims more than it was asked for is held to the buffer's size.
        Deliver(2 * std::min<size_t>(static_cast<size_t>(samples), kReadSamples), result);
    }
}

void TtsEngine::Deliver(size_t bytes, bool& result) {
    const auto* data = reinterpret_cast<const uint8_t*>(readBuffer_.data());
    if (fileMode_) {
        if (std::fwrite(data, 1, bytes, output_.get()) != bytes) result = false;
        return;
    }
    // Playing before the copy keeps the buffer from overflowing. Either pending_ was 0 and at most
    // 32000 bytes arrive, or the sum stays below 16000. For example, with 12000 bytes pending and
    // 8000 arriving, the 12000 are played and 8000 stay pending.
    if (pending_ + bytes >= kPlayThreshold && pending_ > 0) PlayPending();
    std::memcpy(playBuffer_.data() + kHeaderSize + pending_, data, bytes);
    pending_ += bytes;
}

void TtsEngine::PlayPending() {
    BuildWaveHeader(playBuffer_.data(), kSampleRate, 16, static_cast<uint32_t>(pending_), 1);
    parts_.player.PlayWaveImage(playBuffer_.data(), kHeaderSize + pending_);
    pending_ = 0;
}

bool TtsEngine::TtsIsBusy() {
    if (fileMode_) return false;
    return parts_.player.IsPlaying();
}

void TtsEngine::TtsStop() {
    if (fileMode_) return;
    parts_.player.StopPlayback();
}

void TtsEngine::CloseOutputFile() {
    if (!output_) return;
    // The header gets the length of what was written, now that it is known.
    std::fflush(output_.get());
    long size = 0;
    // If the seek fails, size stays 0 and the header is left as it was.
    if (std::fseek(output_.get(), 0, SEEK_END) == 0) size = std::ftell(output_.get());
    if (size >= static_cast<long>(kHeaderSize)) {
        uint8_t header[kHeaderSize];
        BuildWaveHeader(header, kSampleRate, 16, static_cast<uint32_t>(size - kHeaderSize), 1);
        if (std::fseek(output_.get(), 0, SEEK_SET) == 0) {
            std::fwrite(header, 1, kHeaderSize, output_.get());
        }
    }
    output_.reset();
}

void TtsEngine::TtsClose() {
    // This only closes the file in file mode.
    if (fileMode_) CloseOutputFile();
    fileMode_ = false;
    tables_.rules.ReleaseRules();
    tables_.diphones.ReleaseDiphones();
    // close_MBR is called only if init succeeded and the library is still bound; the unbind below
    // runs in every case.
    if (started_ && parts_.binding.Bound()) parts_.binding.Functions().close_MBR();
    started_ = false;
    parts_.binding.UnbindMbrola();
}

}  // namespace tts
