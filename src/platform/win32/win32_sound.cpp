#include "platform/win32/win32_sound.h"

#include <cstring>

#include "platform/win32/windows_api.h"

#include <mmsystem.h>

namespace platform::win32 {

struct Win32WaveOut::Header {
    WAVEHDR header{};
    bool prepared = false;
};

namespace {

// The device calls this on a thread of its own, where Windows allows hardly more than posting
// a message.
void CALLBACK DeviceCallback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR parameter,
                             DWORD_PTR) {
    if (message != WOM_DONE || instance == 0 || parameter == 0) return;
    const auto* header = reinterpret_cast<const WAVEHDR*>(parameter);
    reinterpret_cast<Win32WaveOut*>(instance)->BlockDone(static_cast<uint32_t>(header->dwUser));
}

// How long a reset waits for the device to hand its blocks back: they are all done at once,
// but their callbacks come on the device's thread.
constexpr int kResetWaitMs = 2000;

}  // namespace

Win32WaveOut::Win32WaveOut(Host& host) : host_(host) {}

Win32WaveOut::~Win32WaveOut() {
    Close();
}

int Win32WaveOut::Open(const WaveFormat& format) {
    if (device_ != nullptr) return kMmNoError;
    WAVEFORMATEX wanted{};
    wanted.wFormatTag = WAVE_FORMAT_PCM;
    wanted.nChannels = format.channels;
    wanted.nSamplesPerSec = format.rate;
    wanted.wBitsPerSample = format.bits;
    wanted.nBlockAlign = static_cast<WORD>(format.bits / 8 * format.channels);
    wanted.nAvgBytesPerSec = wanted.nBlockAlign * format.rate;
    HWAVEOUT device = nullptr;
    const MMRESULT result =
        waveOutOpen(&device, WAVE_MAPPER, &wanted, reinterpret_cast<DWORD_PTR>(DeviceCallback),
                    reinterpret_cast<DWORD_PTR>(this), CALLBACK_FUNCTION | WAVE_ALLOWSYNC);
    if (result != MMSYSERR_NOERROR) return static_cast<int>(result);
    device_ = device;
    return kMmNoError;
}

int Win32WaveOut::Write(uint32_t block, const uint8_t* data, uint32_t length) {
    if (device_ == nullptr) return kMmInvalidHandle;
    auto& slot = headers_[block];
    if (!slot) slot = std::make_unique<Header>();
    if (slot->prepared) return kWaveStillPlaying;
    WAVEHDR& header = slot->header;
    std::memset(&header, 0, sizeof header);
    header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(data));
    header.dwBufferLength = length;
    header.dwUser = block;
    auto* device = static_cast<HWAVEOUT>(device_);
    MMRESULT result = waveOutPrepareHeader(device, &header, sizeof header);
    if (result != MMSYSERR_NOERROR) return static_cast<int>(result);
    slot->prepared = true;
    ++outstanding_;
    result = waveOutWrite(device, &header, sizeof header);
    if (result != MMSYSERR_NOERROR) {
        --outstanding_;
        waveOutUnprepareHeader(device, &header, sizeof header);
        slot->prepared = false;
    }
    return static_cast<int>(result);
}

void Win32WaveOut::BlockDone(uint32_t block) {
    host_.Post(Message{MessageKind::WaveDone, block});
    --outstanding_;
}

// A block that a close already released has nothing left to release.
int Win32WaveOut::Unprepare(uint32_t block) {
    const auto found = headers_.find(block);
    if (found == headers_.end() || !found->second->prepared) return kMmNoError;
    if (device_ == nullptr) return kMmInvalidHandle;
    WAVEHDR& header = found->second->header;
    const MMRESULT result =
        waveOutUnprepareHeader(static_cast<HWAVEOUT>(device_), &header, sizeof header);
    if (result == MMSYSERR_NOERROR) found->second->prepared = false;
    return static_cast<int>(result);
}

// Every block comes back as a WaveDone message before the reset returns, as the program pumps
// its messages right after it.
void Win32WaveOut::Reset() {
    if (device_ == nullptr) return;
    waveOutReset(static_cast<HWAVEOUT>(device_));
    for (int waited = 0; outstanding_ > 0 && waited < kResetWaitMs; ++waited)
        ::Sleep(1);
}

// Blocks still prepared are released here, so that the device never keeps a pointer into
// blocks the program already counts as free; their WaveDone messages then find nothing to do.
void Win32WaveOut::Close() {
    if (device_ == nullptr) return;
    auto* device = static_cast<HWAVEOUT>(device_);
    bool held = false;
    for (auto& [number, slot] : headers_) {
        if (slot->prepared && (slot->header.dwFlags & WHDR_DONE) == 0) held = true;
    }
    if (held) Reset();
    for (auto& [number, slot] : headers_) {
        if (!slot->prepared) continue;
        waveOutUnprepareHeader(device, &slot->header, sizeof slot->header);
        slot->prepared = false;
    }
    waveOutClose(device);
    device_ = nullptr;
}

Win32TonePlayer::~Win32TonePlayer() {
    Stop();
}

void Win32TonePlayer::PlayLoop(const uint8_t* image, size_t size) {
    Stop();
    if (image == nullptr || size == 0) return;
    image_.assign(image, image + size);
    sndPlaySoundA(reinterpret_cast<LPCSTR>(image_.data()), SND_ASYNC | SND_MEMORY | SND_LOOP);
}

void Win32TonePlayer::Stop() {
    if (image_.empty()) return;
    sndPlaySoundA(nullptr, SND_ASYNC);
    image_.clear();
}

}  // namespace platform::win32
