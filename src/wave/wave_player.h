// The wave player: PCM sound to the wave-out device in four rotating blocks, polled by the
// callers' waits, abandoned at once when a key waits, with the two speech-rate modes
// (rateBoost: the device runs half again as fast; periodDrop: alternate pitch periods cut).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/paths.h"
#include "platform/sound.h"

namespace wave {

constexpr int kBlockCount = 4;
constexpr uint32_t kBlockSize = 65534;
// The device is always handed at least this many bytes per block.
constexpr uint32_t kMinBlockLength = 256;

class WavePlayer {
  public:
    WavePlayer(console::Console& console, platform::WaveOut& device, const platform::Paths& paths);
    ~WavePlayer();
    WavePlayer(const WavePlayer&) = delete;
    WavePlayer& operator=(const WavePlayer&) = delete;

    // Plays `length` bytes of PCM. 0, or the nonzero result of opening the device. Returns once
    // the last block is queued. The caller's bytes are never changed: periodDrop works on a
    // copy of each piece.
    int PlayBuffer(const uint8_t* data, uint32_t length, uint32_t rate, uint16_t bits,
                   uint16_t channels);
    // Plays a WAVE image held in memory (`size` bounds every read of it).
    void PlayWaveImage(const uint8_t* image, size_t size);
    // Plays a .wav file named by a Windows path. 0 played (or abandoned by a key); -1 missing,
    // malformed or short; otherwise the device-open result. Returns when playback has ended.
    int PlayWaveFile(std::string_view file_name);
    bool IsPlaying();
    void StopPlayback();
    // The wave-done hook: `block` is the number (1..4) the device gave back.
    void OnBlockDone(uint32_t block);

    // Drops alternate pitch periods in place; returns the new length in bytes. 16-bit input
    // comes out as 8-bit unsigned samples.
    static uint32_t CutPeriods(uint8_t* piece, uint32_t length, int bits, uint32_t rate);

    bool stopOnKey = true;
    bool rateBoost = false;
    bool periodDrop = false;

    int QueuedBlocks() const { return queued_; }
    bool DeviceOpen() const { return open_; }

  private:
    int OpenDevice();
    int SelectFormat(uint32_t rate, uint16_t bits, uint16_t channels);
    bool SubmitBlock(const uint8_t* data, uint32_t length);
    bool WaitForFreeBlock();
    int TakeBlock();
    bool StopIfKeyWaiting();

    console::Console& console_;
    platform::WaveOut& device_;
    const platform::Paths& paths_;
    bool open_ = false;
    platform::WaveFormat format_;
    int nextBlock_ = 0;
    int queued_ = 0;
    std::array<bool, kBlockCount> busy_{};
    std::array<std::vector<uint8_t>, kBlockCount> blocks_;
    std::vector<uint8_t> scratch_;
    std::vector<uint8_t> cutPiece_;
};

}  // namespace wave
