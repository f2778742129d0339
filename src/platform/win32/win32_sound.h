// Sound on Windows: the wave-out device itself, and the looping tone played with
// sndPlaySoundA. The device's callback only posts WaveDone messages to the host; the blocks'
// headers are prepared, written and unprepared on the program's thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/sound.h"

namespace platform::win32 {

class Win32WaveOut : public WaveOut {
  public:
    explicit Win32WaveOut(Host& host);
    ~Win32WaveOut() override;
    Win32WaveOut(const Win32WaveOut&) = delete;
    Win32WaveOut& operator=(const Win32WaveOut&) = delete;

    int Open(const WaveFormat& format) override;
    int Write(uint32_t block, const uint8_t* data, uint32_t length) override;
    int Unprepare(uint32_t block) override;
    void Reset() override;
    void Close() override;

    // For the device's callback only: a block came back.
    void BlockDone(uint32_t block);

  private:
    struct Header;
    Host& host_;
    void* device_ = nullptr;  // HWAVEOUT
    // One header per block number, kept at a fixed address while the device holds it.
    std::map<uint32_t, std::unique_ptr<Header>> headers_;
    // Blocks written and not yet posted back by the callback.
    std::atomic<int> outstanding_{0};
};

class Win32TonePlayer : public TonePlayer {
  public:
    ~Win32TonePlayer() override;
    void PlayLoop(const uint8_t* image, size_t size) override;
    void Stop() override;

  private:
    // The image sndPlaySoundA plays from: it must stay until the sound is stopped.
    std::vector<uint8_t> image_;
};

}  // namespace platform::win32
