// The sound device on SDL: the mixer that converts and sums the wave-out and tone streams, the
// one SDL audio device that runs it from its callback, and the WaveOut and TonePlayer faces the
// program sees.
#include "platform/sdl/sdl_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace platform::sdl {
namespace {

// About 10 ms at 48 000 Hz: a key silences the sound within one such buffer.
constexpr Uint16 kDeviceSamples = 512;
constexpr int kPreferredRate = 48000;
constexpr int kPreferredChannels = 2;
// The end of the program waits for this many further buffers (about 30 ms), at most this long,
// and on a real sound card this much more for the server's and the card's own buffers.
constexpr uint64_t kDrainBuffers = 3;
constexpr Uint64 kDrainLimitMs = 500;
constexpr Uint32 kSpeakerLatencyMs = 150;

bool Playable(const WaveFormat& format) {
    return (format.bits == 8 || format.bits == 16) &&
           (format.channels == 1 || format.channels == 2) && format.rate > 0;
}

size_t FrameBytes(const WaveFormat& format) {
    return static_cast<size_t>(format.bits / 8) * format.channels;
}

size_t FramesIn(size_t length, const WaveFormat& format) {
    return Playable(format) ? length / FrameBytes(format) : 0;
}

// One sample as a 16-bit value: 8-bit sound is unsigned around 128, 16-bit is signed
// little-endian.
double SampleAt(const uint8_t* data, const WaveFormat& format, size_t frame, int channel) {
    const size_t at = frame * FrameBytes(format) + static_cast<size_t>(channel) * (format.bits / 8);
    if (format.bits == 8) return (data[at] - 128) * 256.0;
    return static_cast<int16_t>(static_cast<uint16_t>(data[at] | (data[at + 1] << 8)));
}

int16_t Clamp(double value) {
    return static_cast<int16_t>(std::lround(std::clamp(value, -32768.0, 32767.0)));
}

uint16_t Get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t Get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

AudioMixer::AudioMixer(Host& host, int out_rate, int out_channels)
    : outRate_(out_rate),
      outChannels_(out_channels),
      waves_(host),
      waveResampler_(static_cast<uint32_t>(out_rate)),
      toneResampler_(static_cast<uint32_t>(out_rate)),
      engineResampler_(static_cast<uint32_t>(out_rate)) {}

void AudioMixer::SetOutput(int out_rate, int out_channels) {
    outRate_ = out_rate;
    outChannels_ = out_channels;
    waveResampler_.SetOutputRate(static_cast<uint32_t>(out_rate));
    toneResampler_.SetOutputRate(static_cast<uint32_t>(out_rate));
    engineResampler_.SetOutputRate(static_cast<uint32_t>(out_rate));
}

void AudioMixer::Queue(uint32_t block, const uint8_t* data, uint32_t length,
                       const WaveFormat& format) {
    Block entry;
    entry.number = block;
    entry.data = data;
    entry.frames = data == nullptr ? 0 : FramesIn(length, format);
    entry.format = format;
    waves_.blocks.push_back(entry);
}

bool AudioMixer::Holds(uint32_t block) const {
    return std::any_of(waves_.blocks.begin(), waves_.blocks.end(),
                       [block](const Block& entry) { return entry.number == block; });
}

void AudioMixer::ReturnAll() {
    waves_.ReturnAll();
    waveResampler_.Reset();
}

void AudioMixer::SetTone(std::vector<uint8_t> samples, const WaveFormat& format) {
    tone_.frames = FramesIn(samples.size(), format);
    tone_.samples = std::move(samples);
    tone_.format = format;
    tone_.next = 0;
    toneResampler_.Reset();
}

void AudioMixer::StopTone() {
    tone_.samples.clear();
    tone_.frames = 0;
    tone_.next = 0;
    toneResampler_.Reset();
}

// Blocks without a whole frame come back as soon as they reach the front.
uint32_t AudioMixer::WaveSource::NextRate() {
    while (!blocks.empty() && blocks.front().frames == 0) {
        host_.Post({MessageKind::WaveDone, blocks.front().number});
        blocks.pop_front();
    }
    return blocks.empty() ? 0 : blocks.front().format.rate;
}

// The block goes back the moment its last frame is taken: nothing reads it afterwards.
Frame AudioMixer::WaveSource::Take() {
    const Block& block = blocks.front();
    const int right = block.format.channels == 2 ? 1 : 0;
    const Frame frame{SampleAt(block.data, block.format, next_, 0),
                      SampleAt(block.data, block.format, next_, right)};
    if (++next_ >= block.frames) {
        host_.Post({MessageKind::WaveDone, block.number});
        blocks.pop_front();
        next_ = 0;
    }
    return frame;
}

void AudioMixer::WaveSource::ReturnAll() {
    for (const Block& entry : blocks)
        host_.Post({MessageKind::WaveDone, entry.number});
    blocks.clear();
    next_ = 0;
}

Frame AudioMixer::ToneSource::Take() {
    const int right = format.channels == 2 ? 1 : 0;
    const Frame frame{SampleAt(samples.data(), format, next, 0),
                      SampleAt(samples.data(), format, next, right)};
    next = (next + 1) % frames;
    return frame;
}

void AudioMixer::EngineWrite(uint32_t utterance, uint32_t rate, const int16_t* samples,
                             size_t count) {
    if (utterance <= engineClearedThrough_ || count == 0 || rate == 0) return;
    engine_.chunks.push_back({rate, std::vector<int16_t>(samples, samples + count)});
}

void AudioMixer::EngineClear(uint32_t cleared_through) {
    engineClearedThrough_ = cleared_through;
    engineOpen_.clear();
    engine_.chunks.clear();
    engine_.next = 0;
    engineResampler_.Reset();
}

uint32_t AudioMixer::EngineSource::NextRate() {
    while (!chunks.empty() && next >= chunks.front().samples.size()) {
        chunks.pop_front();
        next = 0;
    }
    return chunks.empty() ? 0 : chunks.front().rate;
}

Frame AudioMixer::EngineSource::Take() {
    const double sample = chunks.front().samples[next++];
    return {sample, sample};
}

void AudioMixer::Mix(int16_t* out, int frames) {
    constexpr int kChunk = 256;
    Frame wave[kChunk];
    Frame tone[kChunk];
    Frame speech[kChunk];
    while (frames > 0) {
        const int n = std::min(frames, kChunk);
        waveResampler_.Render(waves_, wave, n);
        toneResampler_.Render(tone_, tone, n);
        engineResampler_.Render(engine_, speech, n);
        // A chunk taken to its last frame leaves the queue now, so that idle is seen at once.
        engine_.NextRate();
        for (int f = 0; f < n; ++f) {
            const double left = wave[f].left + tone[f].left + speech[f].left;
            const double right = wave[f].right + tone[f].right + speech[f].right;
            if (outChannels_ == 1) {
                out[0] = Clamp((left + right) / 2);
            } else {
                out[0] = Clamp(left);
                out[1] = Clamp(right);
                for (int c = 2; c < outChannels_; ++c)
                    out[c] = 0;
            }
            out += outChannels_;
        }
        frames -= n;
    }
}

SdlAudioDevice::SdlAudioDevice(Host& host) : mixer_(host, kPreferredRate, kPreferredChannels) {}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Drain() {
    if (device_ == 0) return;
    ReturnAll();
    StopTone();
    // Each further callback means the driver has taken the buffer before it. A device that
    // stopped asking is not waited for long.
    const uint64_t enough = fills_.load() + kDrainBuffers;
    const Uint64 give_up = SDL_GetTicks64() + kDrainLimitMs;
    while (fills_.load() < enough && SDL_GetTicks64() < give_up)
        SDL_Delay(2);
    // A sound server and the card hold some more; the dummy and disk drivers hold nothing.
    if (driver_ != "dummy" && driver_ != "disk") SDL_Delay(kSpeakerLatencyMs);
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device_ = 0;
}

bool SdlAudioDevice::Start() {
    if (device_ != 0) return true;
    if (failed_) return false;
    if (OpenWithCurrentDriver()) return true;
    // SDL never picks its dummy driver by itself; asking for it keeps the game's timing on a
    // machine without sound.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool opened = OpenWithCurrentDriver();
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    failed_ = !opened;
    return opened;
}

bool SdlAudioDevice::OpenWithCurrentDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want;
    SDL_zero(want);
    want.freq = kPreferredRate;
    want.format = AUDIO_S16SYS;
    want.channels = kPreferredChannels;
    want.samples = kDeviceSamples;
    want.callback = &SdlAudioDevice::Fill;
    want.userdata = this;
    SDL_AudioSpec have;
    SDL_zero(have);
    device_ =
        SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (device_ != 0 && (have.freq <= 0 || have.channels == 0)) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name != nullptr ? name : "";
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mixer_.SetOutput(have.freq, have.channels);
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SDLCALL SdlAudioDevice::Fill(void* self, Uint8* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    device->fills_.fetch_add(1);
    std::lock_guard<std::mutex> lock(device->mutex_);
    const int channels = device->mixer_.OutputChannels();
    const int frame_bytes = static_cast<int>(sizeof(int16_t)) * channels;
    // Mixed through a local buffer: SDL's stream carries no alignment promise for int16_t.
    int16_t mixed[2048];
    const int chunk_frames = static_cast<int>(std::size(mixed)) / channels;
    int done = 0;
    while (length - done >= frame_bytes) {
        const int frames = std::min(chunk_frames, (length - done) / frame_bytes);
        device->mixer_.Mix(mixed, frames);
        std::memcpy(stream + done, mixed, static_cast<size_t>(frames * frame_bytes));
        done += frames * frame_bytes;
    }
    if (done < length) std::memset(stream + done, 0, static_cast<size_t>(length - done));
    if (device->mixer_.EngineIdle()) device->engineIdle_.notify_all();
}

uint32_t SdlAudioDevice::EngineBegin(uint32_t rate) {
    const bool started = Start();
    std::lock_guard<std::mutex> lock(mutex_);
    utteranceRates_.push_back(rate);
    const uint32_t utterance = ++lastUtterance_;
    // Without any device the samples would never be taken: the utterance is dropped at once.
    if (started) mixer_.EngineBegin(utterance);
    return utterance;
}

void SdlAudioDevice::EngineWrite(uint32_t utterance, const int16_t* samples, size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (utterance == 0 || utterance > lastUtterance_ || device_ == 0) return;
    mixer_.EngineWrite(utterance, utteranceRates_[utterance - 1], samples, count);
}

void SdlAudioDevice::EngineEnd(uint32_t utterance) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mixer_.EngineEnd(utterance);
    }
    engineIdle_.notify_all();
}

void SdlAudioDevice::EngineClear() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mixer_.EngineClear(lastUtterance_);
    }
    engineIdle_.notify_all();
}

bool SdlAudioDevice::EngineWaitIdle(uint32_t milliseconds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return engineIdle_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return mixer_.EngineIdle(); });
}

void SdlAudioDevice::Queue(uint32_t block, const uint8_t* data, uint32_t length,
                           const WaveFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.Queue(block, data, length, format);
}

bool SdlAudioDevice::Holds(uint32_t block) {
    std::lock_guard<std::mutex> lock(mutex_);
    return mixer_.Holds(block);
}

void SdlAudioDevice::ReturnAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.ReturnAll();
}

void SdlAudioDevice::SetTone(std::vector<uint8_t> samples, const WaveFormat& format) {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.SetTone(std::move(samples), format);
}

void SdlAudioDevice::StopTone() {
    std::lock_guard<std::mutex> lock(mutex_);
    mixer_.StopTone();
}

int SdlWaveOut::Open(const WaveFormat& format) {
    if (!Playable(format)) return kWaveBadFormat;
    if (!device_.Start()) return kMmNoDriver;
    open_ = true;
    format_ = format;
    return kMmNoError;
}

int SdlWaveOut::Write(uint32_t block, const uint8_t* data, uint32_t length) {
    if (!open_) return kMmInvalidHandle;
    device_.Queue(block, data, length, format_);
    return kMmNoError;
}

int SdlWaveOut::Unprepare(uint32_t block) {
    return device_.Holds(block) ? kWaveStillPlaying : kMmNoError;
}

void SdlWaveOut::Reset() {
    device_.ReturnAll();
}

// Blocks still queued come back as on a reset, so that the device never keeps a pointer into
// blocks the program already counts as free.
void SdlWaveOut::Close() {
    device_.ReturnAll();
    open_ = false;
}

// The tone image as it is read (the canonical header):
//
//   offset size field
//   0      4    "RIFF"
//   22     2    channels          1 or 2
//   24     4    sample rate
//   34     2    bits per sample   8 or 16
//   40     4    data size         cut to what the image holds
//   44          samples
void SdlTonePlayer::PlayLoop(const uint8_t* image, size_t size) {
    constexpr size_t kHeader = 44;
    if (image == nullptr || size < kHeader || std::memcmp(image, "RIFF", 4) != 0) {
        device_.StopTone();
        return;
    }
    const WaveFormat format{Get32(image + 24), Get16(image + 34), Get16(image + 22)};
    const size_t length = std::min<size_t>(Get32(image + 40), size - kHeader);
    if (!Playable(format) || !device_.Start()) {
        device_.StopTone();
        return;
    }
    device_.SetTone(std::vector<uint8_t>(image + kHeader, image + kHeader + length), format);
}

void SdlTonePlayer::Stop() {
    device_.StopTone();
}

}  // namespace platform::sdl
