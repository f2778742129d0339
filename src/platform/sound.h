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

// The third stream of the sound device: 16-bit mono samples that a speech engine makes on a
// thread of its own. An utterance is opened on the program's thread, filled and ended from any
// thread; the stream is busy until every utterance has ended and its samples have been played.
class EngineStream {
  public:
    virtual ~EngineStream() = default;
    // Program's thread: opens an utterance of `rate` Hz samples; its number.
    virtual uint32_t Begin(uint32_t rate) = 0;
    // Any thread: appends samples to an utterance; ignored once the utterance was cleared.
    virtual void Write(uint32_t utterance, const int16_t* samples, size_t count) = 0;
    // Any thread: no more samples will come for the utterance.
    virtual void End(uint32_t utterance) = 0;
    // Program's thread: drops every utterance and what is queued; silent within one device
    // buffer.
    virtual void Clear() = 0;
    // Program's thread: waits at most `milliseconds` for the stream to be idle; whether it is.
    virtual bool WaitIdle(uint32_t milliseconds) = 0;
};

}  // namespace platform
