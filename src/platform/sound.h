// Sound devices: the wave-out device the wave player feeds, and the looping tone player of the
// Braille mode changes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct WaveFormat {
    uint32_t rate = 11025;
    uint16_t bits = 8;
    uint16_t channels = 1;
    bool operator==(const WaveFormat&) const = default;
};

// Result codes of the wave-out functions.
constexpr int kMmNoError = 0;
constexpr int kMmAllocated = 4;
constexpr int kMmInvalidHandle = 5;
constexpr int kMmNoDriver = 6;
constexpr int kMmNoMem = 7;
constexpr int kWaveStillPlaying = 33;

class WaveOut {
  public:
    virtual ~WaveOut() = default;

    // Opens the device for one PCM format; 0, or a code such as kMmAllocated.
    virtual int Open(const WaveFormat& format) = 0;
    // Queues a block. The data must stay valid until the block comes back as a WaveDone
    // message carrying `block` (posted to the host, from whatever thread the device uses).
    virtual int Write(uint32_t block, const uint8_t* data, uint32_t length) = 0;
    // Releases a returned block; a nonzero result is reported by the wave player.
    virtual int Unprepare(uint32_t block) = 0;
    // Stops playback; every queued block comes back as a WaveDone message.
    virtual void Reset() = 0;
    virtual void Close() = 0;
};

class TonePlayer {
  public:
    virtual ~TonePlayer() = default;
    // Plays a WAVE image (canonical 44-byte header and PCM data) over and over until Stop.
    virtual void PlayLoop(const uint8_t* image, size_t size) = 0;
    virtual void Stop() = 0;
};

}  // namespace platform
