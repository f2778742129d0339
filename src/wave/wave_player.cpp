// The wave player: opens the wave-out device on demand, feeds it through four rotating blocks,
// returns them through the console's wave-done hook, and plays buffers, WAVE images and .wav
// files with the rateBoost and periodDrop speech-rate modes.
#include "wave/wave_player.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/data_file.h"
#include "wave/wave_image.h"

namespace wave {
namespace {

constexpr int kOpenAttempts = 100;
constexpr uint16_t kOpenRetryMs = 100;
constexpr int kBlockWaits = 40;
constexpr uint16_t kBlockWaitMs = 50;
constexpr uint16_t kPieceWaitMs = 10;
constexpr uint8_t kSilence8 = 0x80;

// File pieces: a remainder just above one block is split so that the last piece is not tiny.
constexpr uint32_t kShortenedPiece = 65278;
constexpr uint32_t kSplitLimit = 65790;

// The texts shown when the device refuses to release a block it gave back.
const char* UnprepareText(int result) {
    switch (result) {
        case platform::kMmInvalidHandle:
            return "Specified device handle is invalid.";
        case platform::kMmNoDriver:
            return "No device driver is present.";
        case platform::kMmNoMem:
            return "Unable to allocate or lock memory.";
        case platform::kWaveStillPlaying:
            return "The data block pointed to by the pwh parameter is still in queue";
        default:
            return nullptr;
    }
}

// Largest sample of the inclusive window [from, from + span], cut to the samples there are;
// the earliest position wins a tie.
int64_t Peak(const uint8_t* samples, int64_t count, int64_t from, int64_t span) {
    if (from >= count) return count - 1;
    const int64_t last = std::min(from + span, count - 1);
    int64_t best = from;
    for (int64_t i = from + 1; i <= last; ++i) {
        if (samples[i] > samples[best]) best = i;
    }
    return best;
}

bool ReadExactly(std::FILE* file, uint8_t* into, size_t count) {
    return std::fread(into, 1, count, file) == count;
}

// Reads past `count` bytes; false when the file ends first.
bool Skip(std::FILE* file, uint64_t count, std::vector<uint8_t>& scratch) {
    while (count > 0) {
        const size_t piece = static_cast<size_t>(std::min<uint64_t>(count, scratch.size()));
        if (!ReadExactly(file, scratch.data(), piece)) return false;
        count -= piece;
    }
    return true;
}

// A .wav file as it is read:
//
//   offset size field
//   0      4    "RIFF"            (case ignored)
//   4      4    RIFF size         not looked at
//   8      4    "WAVE"            not looked at
//   12     4    "fmt "            (case ignored)
//   16     4    format size N     at least 16
//   20     N    format body       channels at +2, rate at +4, bits per sample at +14
//   20+N   8    chunk name, size  repeated until the name is "data" (case ignored); other
//                                 chunks are read past, without alignment to even offsets
//   ...         data              signed size; 0 or less plays nothing
struct FileSound {
    uint32_t rate = 0;
    uint16_t bits = 0;
    uint16_t channels = 0;
    int64_t dataSize = 0;
};

// Reads the headers up to the body of the data chunk; false when the file is malformed or ends
// first. Chunks of any size pass through the scratch buffer without overrunning it.
bool ReadHeaders(std::FILE* file, std::vector<uint8_t>& scratch, FileSound& sound) {
    uint8_t header[12];
    if (!ReadExactly(file, header, 12) || !SameChunkName(header, "RIFF")) return false;
    if (!ReadExactly(file, header, 8) || !SameChunkName(header, "fmt ")) return false;
    const uint32_t format_size = ReadLe32(header + 4);
    if (format_size < 16) return false;
    const uint32_t kept = std::min<uint32_t>(format_size, static_cast<uint32_t>(scratch.size()));
    if (!ReadExactly(file, scratch.data(), kept)) return false;
    sound.channels = ReadLe16(scratch.data() + 2);
    sound.rate = ReadLe32(scratch.data() + 4);
    sound.bits = ReadLe16(scratch.data() + 14);
    if (!Skip(file, format_size - kept, scratch)) return false;
    while (ReadExactly(file, header, 8)) {
        const uint32_t size = ReadLe32(header + 4);
        if (SameChunkName(header, "data")) {
            sound.dataSize = static_cast<int32_t>(size);
            return true;
        }
        if (!Skip(file, size, scratch)) return false;
    }
    return false;
}

// The next piece of a data chunk with `left` bytes to go.
uint32_t FilePiece(uint32_t left) {
    if (left > kBlockSize && left < kSplitLimit) return kShortenedPiece;
    return std::min(left, kBlockSize);
}

}  // namespace

WavePlayer::WavePlayer(console::Console& console, platform::WaveOut& device,
                       const platform::Paths& paths)
    : console_(console), device_(device), paths_(paths) {
    for (auto& block : blocks_)
        block.assign(kBlockSize, 0);
    scratch_.assign(kBlockSize, 0);
    cutPiece_.assign(kBlockSize, 0);
}

WavePlayer::~WavePlayer() {
    // The device may still hold pointers into the blocks; take them back before they go.
    if (open_) {
        device_.Reset();
        device_.Close();
    }
    console_.SetWaveDoneHook([](uint32_t) {});
}

int WavePlayer::OpenDevice() {
    if (open_) return platform::kMmNoError;
    console_.SetWaveDoneHook([this](uint32_t block) { OnBlockDone(block); });
    int result = device_.Open(format_);
    for (int attempt = 1; result == platform::kMmAllocated && attempt < kOpenAttempts; ++attempt) {
        console_.DelayMs(kOpenRetryMs);
        result = device_.Open(format_);
    }
    open_ = result == platform::kMmNoError;
    return result;
}

int WavePlayer::SelectFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
    const platform::WaveFormat wanted{rate, bits, channels};
    if (!(wanted == format_)) {
        // Polling drains the queued sound of the old format and closes the device.
        while (IsPlaying())
            console_.WaitMessage();
        format_ = wanted;
    }
    return OpenDevice();
}

bool WavePlayer::WaitForFreeBlock() {
    for (int waits = 0; queued_ >= kBlockCount; ++waits) {
        if (waits == kBlockWaits) return false;
        console_.PumpMessages();
        console_.DelayMs(kBlockWaitMs);
    }
    return true;
}

// The next block in rotation that the device does not hold; blocks normally come back in
// order, but one whose write failed leaves the rotation ahead of the device.
int WavePlayer::TakeBlock() {
    for (int i = 0; i < kBlockCount; ++i) {
        nextBlock_ = nextBlock_ % kBlockCount + 1;
        if (!busy_[nextBlock_ - 1]) break;
    }
    busy_[nextBlock_ - 1] = true;
    ++queued_;
    return nextBlock_;
}

bool WavePlayer::SubmitBlock(const uint8_t* data, uint32_t length) {
    if (!WaitForFreeBlock()) return false;
    length = std::min(length, kBlockSize);
    const int number = TakeBlock();
    std::vector<uint8_t>& block = blocks_[number - 1];
    const uint32_t device_length = std::max(length, kMinBlockLength);
    const bool mono8 = format_.bits == 8 && format_.channels == 1;
    // A short block is filled up with the silence of its format.
    if (length < kMinBlockLength) {
        const uint8_t silence = format_.bits == 8 ? kSilence8 : 0;
        std::fill(block.begin() + length, block.begin() + kMinBlockLength, silence);
    }
    if (length > 0) std::memcpy(block.data(), data, length);
    // Ends 8-bit mono sound on the centre line so that the device does not click, except
    // for a full block, which is taken to run on into the next one.
    if (mono8 && length > 0 && length != kBlockSize) block[length - 1] = kSilence8;
    if (device_.Write(static_cast<uint32_t>(number), block.data(), device_length) !=
        platform::kMmNoError) {
        busy_[number - 1] = false;
        --queued_;
        return false;
    }
    return true;
}

void WavePlayer::OnBlockDone(uint32_t block) {
    if (block < 1 || block > static_cast<uint32_t>(kBlockCount)) return;
    const int result = device_.Unprepare(block);
    if (result != platform::kMmNoError) {
        // The program stands until Enter is pressed, so that the message can be read.
        if (const char* text = UnprepareText(result)) console_.Out().Write(text);
        console_.ReadInputLine();
    }
    busy_[block - 1] = false;
    if (queued_ > 0) --queued_;
}

bool WavePlayer::IsPlaying() {
    console_.PumpMessages();
    const bool key = stopOnKey && console_.KeyWaiting();
    if (key || queued_ == 0) StopPlayback();
    return queued_ != 0;
}

void WavePlayer::StopPlayback() {
    if (!open_) return;
    if (queued_ > 0) device_.Reset();
    console_.PumpMessages();
    device_.Close();
    console_.PumpMessages();
    open_ = false;
}

bool WavePlayer::StopIfKeyWaiting() {
    if (!stopOnKey || !console_.KeyWaiting()) return false;
    StopPlayback();
    return true;
}

int WavePlayer::PlayBuffer(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t bits,
                           uint16_t channels) {
    if (rateBoost) {
        rate = static_cast<uint32_t>(std::min<uint64_t>(uint64_t{rate} * 3 / 2, UINT32_MAX));
    }
    const bool mono = channels == 1;
    const int opened = periodDrop && mono && bits == 16 ? SelectFormat(rate, 8, 1)
                                                        : SelectFormat(rate, bits, channels);
    if (opened != platform::kMmNoError) return opened & 0xFFFF;
    if (data == nullptr) return 0;
    uint32_t at = 0;
    while (at < length) {
        while (queued_ >= kBlockCount) {
            if (StopIfKeyWaiting()) return 0;
            console_.DelayMs(kPieceWaitMs);
        }
        if (StopIfKeyWaiting()) return 0;
        const uint32_t piece = std::min(length - at, kBlockSize);
        if (periodDrop && mono) {
            std::memcpy(cutPiece_.data(), data + at, piece);
            SubmitBlock(cutPiece_.data(), CutPeriods(cutPiece_.data(), piece, bits, rate));
        } else {
            SubmitBlock(data + at, piece);
        }
        at += piece;
    }
    return 0;
}

uint32_t WavePlayer::CutPeriods(uint8_t* piece, uint32_t length, int bits, uint32_t rate) {
    if (piece == nullptr) return 0;
    int64_t count = length;
    if (bits == 16) {
        count = length / 2;
        // The high byte of each little-endian sample, made unsigned.
        for (int64_t i = 0; i < count; ++i)
            piece[i] = piece[2 * i + 1] ^ 0x80;
    }
    if (count < 1000) return static_cast<uint32_t>(count);
    // Search windows in samples, sized for pitch periods of speech at 11 025 Hz or higher.
    const bool low = rate == 11025;
    const int64_t start = low ? 200 : 800;
    const int64_t step = low ? 80 : 320;
    const int64_t span = low ? 50 : 200;
    int64_t p = Peak(piece, count, start, step + span);
    int64_t w = p;
    while (p < count - 2 * (step + span)) {
        const int64_t q = Peak(piece, count, p + step, span);
        const int64_t r = Peak(piece, count, q + step, span);
        std::memmove(piece + w, piece + q, static_cast<size_t>(r - q + 1));
        w += r - q + 1;
        p = r;
    }
    // Carries on to the next near-silent sample so that the cut does not end in mid-swing.
    while (p < count && std::abs(piece[w] - 128) > 20)
        piece[w++] = piece[p++];
    return static_cast<uint32_t>(w);
}

void WavePlayer::PlayWaveImage(const uint8_t* image, size_t size) {
    const std::optional<WaveImageView> view = ParseWaveImage(image, size);
    if (!view) return;
    PlayBuffer(view->data, view->length, view->rate, view->bits, view->channels);
}

int WavePlayer::PlayWaveFile(std::string_view file_name) {
    if (stopOnKey && console_.KeyWaiting()) return 0;
    platform::DataFile file = platform::OpenDataFile(paths_.ToNative(file_name));
    if (!file) return -1;
    FileSound sound;
    int result = -1;
    if (ReadHeaders(file.get(), scratch_, sound)) {
        result = 0;
        int64_t left = sound.dataSize;
        while (left > 0) {
            const uint32_t piece = FilePiece(static_cast<uint32_t>(left));
            const size_t got = std::fread(scratch_.data(), 1, piece, file.get());
            if (got == 0) {
                result = -1;
                break;
            }
            result = PlayBuffer(scratch_.data(), static_cast<uint32_t>(got), sound.rate, sound.bits,
                                sound.channels);
            if (result != 0 || (stopOnKey && console_.KeyWaiting())) break;
            left -= static_cast<int64_t>(got);
        }
    }
    file.reset();
    while (IsPlaying())
        console_.WaitMessage();
    return result;
}

}  // namespace wave
