// The sound device on SDL: one SDL audio device opened once at a fixed 16-bit output format,
// whose callback mixes the wave-out stream (blocks in their own PCM format, converted on the fly)
// and the looping tone stream. Finished blocks go back to the program only as WaveDone messages
// posted to the host; no other program state is touched from the audio thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/stream_resampler.h"
#include "platform/sound.h"

namespace platform::sdl {

// The answer of WaveOut::Open for a format the device cannot play.
constexpr int kWaveBadFormat = 32;

// Mixes the three streams (wave-out, tone, speech engine) into interleaved 16-bit output frames,
// each converted from its own rate by a band-limited resampler. Not thread-safe: its owner
// serialises every call.
class AudioMixer {
  public:
    AudioMixer(Host& host, int out_rate, int out_channels);

    void SetOutput(int out_rate, int out_channels);
    int OutputRate() const { return outRate_; }
    int OutputChannels() const { return outChannels_; }

    // Appends a block to the wave-out stream; `data` must stay valid until the block is posted
    // back.
    void Queue(uint32_t block, const uint8_t* data, uint32_t length, const WaveFormat& format);
    bool Holds(uint32_t block) const;
    // Empties the wave-out stream, posting every block that was in it, in order; what was
    // already taken from them is silenced too.
    void ReturnAll();
    bool Idle() const { return waves_.blocks.empty(); }

    // The tone stream: `samples` (PCM in `format`) over and over until StopTone.
    void SetTone(std::vector<uint8_t> samples, const WaveFormat& format);
    void StopTone();

    // The engine stream: utterances opened, filled and ended; Clear drops them all.
    void EngineBegin(uint32_t utterance) { engineOpen_.insert(utterance); }
    void EngineWrite(uint32_t utterance, uint32_t rate, const int16_t* samples, size_t count);
    void EngineEnd(uint32_t utterance) { engineOpen_.erase(utterance); }
    void EngineClear(uint32_t cleared_through);
    // Every utterance has ended and all its samples have been taken.
    bool EngineIdle() const { return engineOpen_.empty() && engine_.chunks.empty(); }

    // Fills `frames` output frames, posting each block as soon as its last frame has been
    // taken into the resampler (about 1 ms before it is heard).
    void Mix(int16_t* out, int frames);

  private:
    struct Block {
        uint32_t number = 0;
        const uint8_t* data = nullptr;
        size_t frames = 0;
        WaveFormat format;
    };
    // The wave-out stream's blocks, frame by frame.
    class WaveSource : public FrameSource {
      public:
        explicit WaveSource(Host& host) : host_(host) {}
        uint32_t NextRate() override;
        Frame Take() override;
        void ReturnAll();

        std::deque<Block> blocks;

      private:
        Host& host_;
        size_t next_ = 0;  // the next frame of the front block
    };
    // The tone, looped.
    class ToneSource : public FrameSource {
      public:
        uint32_t NextRate() override { return frames == 0 ? 0 : format.rate; }
        Frame Take() override;

        std::vector<uint8_t> samples;
        WaveFormat format;
        size_t frames = 0;
        size_t next = 0;
    };

    // The engine's samples, chunk by chunk as the engine hands them over.
    class EngineSource : public FrameSource {
      public:
        uint32_t NextRate() override;
        Frame Take() override;
        struct Chunk {
            uint32_t rate = 0;
            std::vector<int16_t> samples;
        };
        std::deque<Chunk> chunks;
        size_t next = 0;
    };

    int outRate_;
    int outChannels_;
    WaveSource waves_;
    ToneSource tone_;
    EngineSource engine_;
    std::set<uint32_t> engineOpen_;
    uint32_t engineClearedThrough_ = 0;
    StreamResampler waveResampler_;
    StreamResampler toneResampler_;
    StreamResampler engineResampler_;
};

// The one SDL audio device of the program. It opens on first use: SDL's default driver first,
// and SDL's dummy driver when that fails, so a machine without sound runs silently at real speed.
class SdlAudioDevice {
  public:
    explicit SdlAudioDevice(Host& host);
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the device if it is not open; false when no driver at all would open it.
    bool Start();
    bool Started() const { return device_ != 0; }
    int OutputRate() const { return mixer_.OutputRate(); }
    int OutputChannels() const { return mixer_.OutputChannels(); }
    // The SDL driver in use ("pulseaudio", "alsa", "dummy", "disk", ...); empty before Start.
    const std::string& Driver() const { return driver_; }

    void Queue(uint32_t block, const uint8_t* data, uint32_t length, const WaveFormat& format);
    bool Holds(uint32_t block);
    void ReturnAll();
    void SetTone(std::vector<uint8_t> samples, const WaveFormat& format);
    void StopTone();

    // At the end of the program: a block counts as played once the callback has taken its
    // last sample, yet that sample is still in the buffers between the callback and the
    // speaker. Waits until it has left them (the device has asked for a few more buffers, and
    // a little longer on a real sound card), then closes the device. Sound still queued is cut.
    void Drain();

    // The engine stream (SdlEngineStream).
    uint32_t EngineBegin(uint32_t rate);
    void EngineWrite(uint32_t utterance, const int16_t* samples, size_t count);
    void EngineEnd(uint32_t utterance);
    void EngineClear();
    bool EngineWaitIdle(uint32_t milliseconds);

  private:
    bool OpenWithCurrentDriver();
    static void SDLCALL Fill(void* self, Uint8* stream, int length);

    std::mutex mutex_;  // between the audio callback and the program's thread
    AudioMixer mixer_;
    std::condition_variable engineIdle_;  // notified by the callback
    uint32_t lastUtterance_ = 0;
    std::vector<uint32_t> utteranceRates_;  // by utterance number - 1
    SDL_AudioDeviceID device_ = 0;
    std::atomic<uint64_t> fills_{0};  // callbacks so far
    bool failed_ = false;
    std::string driver_;
};

// The wave-out device on the shared SDL audio device. Every format is played as it comes:
// opening only checks it.
class SdlWaveOut : public WaveOut {
  public:
    explicit SdlWaveOut(SdlAudioDevice& device) : device_(device) {}
    int Open(const WaveFormat& format) override;
    int Write(uint32_t block, const uint8_t* data, uint32_t length) override;
    int Unprepare(uint32_t block) override;
    void Reset() override;
    void Close() override;

  private:
    SdlAudioDevice& device_;
    bool open_ = false;
    WaveFormat format_;
};

// The looping tone of the Braille mode changes, as the second stream of the same device.
class SdlTonePlayer : public TonePlayer {
  public:
    explicit SdlTonePlayer(SdlAudioDevice& device) : device_(device) {}
    void PlayLoop(const uint8_t* image, size_t size) override;
    void Stop() override;

  private:
    SdlAudioDevice& device_;
};

// A speech engine's own output, as the third stream of the same device.
class SdlEngineStream : public EngineStream {
  public:
    explicit SdlEngineStream(SdlAudioDevice& device) : device_(device) {}
    uint32_t Begin(uint32_t rate) override { return device_.EngineBegin(rate); }
    void Write(uint32_t utterance, const int16_t* samples, size_t count) override {
        device_.EngineWrite(utterance, samples, count);
    }
    void End(uint32_t utterance) override { device_.EngineEnd(utterance); }
    void Clear() override { device_.EngineClear(); }
    bool WaitIdle(uint32_t milliseconds) override { return device_.EngineWaitIdle(milliseconds); }

  private:
    SdlAudioDevice& device_;
};

}  // namespace platform::sdl
