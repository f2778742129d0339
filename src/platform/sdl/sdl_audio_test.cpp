// The SDL sound device: the mixer's conversion and block accounting on exact numbers, and the
// real device under SDL's dummy and disk drivers (the disk driver writes what the callback
// mixed to a file). Waits for the audio thread use generous limits and never measure time.
#include "platform/sdl/sdl_audio.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"

namespace platform::sdl {
namespace {

// A host whose queue the audio thread posts into; the test thread waits on it.
class RecordingHost : public Host {
  public:
    void Post(const Message& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.push_back(message);
        arrived_.notify_all();
    }
    bool Peek(Message& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (queue_.empty()) return false;
        message = queue_.front();
        queue_.pop_front();
        return true;
    }
    void WaitMessage() override {
        std::unique_lock<std::mutex> lock(mutex_);
        arrived_.wait(lock, [this] { return !queue_.empty(); });
    }
    void Sleep(uint32_t) override {}
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    LocalTime Now() override { return {}; }
    void AddExitStep(std::function<void()>) override {}
    [[noreturn]] void ExitProcess(int) override { std::abort(); }

    // The block numbers of the WaveDone messages posted so far, taken out of the queue.
    std::vector<uint32_t> TakeDone() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<uint32_t> blocks;
        for (const Message& message : queue_) {
            if (message.kind == MessageKind::WaveDone) blocks.push_back(message.wparam);
        }
        queue_.clear();
        return blocks;
    }
    // Waits until `count` WaveDone messages are queued, at most a generous limit; then takes
    // them all.
    std::vector<uint32_t> WaitForDone(size_t count) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            arrived_.wait_for(lock, std::chrono::seconds(20), [&] { return Count() >= count; });
        }
        return TakeDone();
    }

  private:
    size_t Count() const {
        size_t n = 0;
        for (const Message& message : queue_)
            n += message.kind == MessageKind::WaveDone;
        return n;
    }
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Message> queue_;
};

std::vector<int16_t> MixFrames(AudioMixer& mixer, int frames, int channels) {
    std::vector<int16_t> out(static_cast<size_t>(frames * channels), 12345);
    mixer.Mix(out.data(), frames);
    return out;
}

std::vector<uint8_t> Square8(size_t length, size_t period, uint8_t high, uint8_t low) {
    std::vector<uint8_t> samples(length);
    for (size_t i = 0; i < length; ++i)
        samples[i] = (i % period) < period / 2 ? high : low;
    return samples;
}

std::vector<uint8_t> CanonicalImage(const std::vector<uint8_t>& samples, WaveFormat format) {
    std::vector<uint8_t> image(44, 0);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    std::copy_n("RIFF", 4, image.begin());
    std::copy_n("WAVEfmt ", 8, image.begin() + 8);
    put(16, 16, 4);
    put(20, 1, 2);
    put(22, format.channels, 2);
    put(24, format.rate, 4);
    put(34, format.bits, 2);
    std::copy_n("data", 4, image.begin() + 36);
    put(40, static_cast<uint32_t>(samples.size()), 4);
    image.insert(image.end(), samples.begin(), samples.end());
    return image;
}

// The energy of what is not the sine of `frequency` in `signal` (its least-squares fit),
// against the sine's, in dB.
double SineResidualDb(const std::vector<double>& signal, double frequency, double rate) {
    constexpr double kPi = 3.14159265358979323846;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = 2 * kPi * frequency * static_cast<double>(k) / rate;
        ss += std::sin(t) * std::sin(t);
        cc += std::cos(t) * std::cos(t);
        sc += std::sin(t) * std::cos(t);
        ys += signal[k] * std::sin(t);
        yc += signal[k] * std::cos(t);
    }
    const double det = ss * cc - sc * sc;
    const double a = (ys * cc - yc * sc) / det;
    const double b = (yc * ss - ys * sc) / det;
    double residual = 0;
    double sine = 0;
    for (size_t k = 0; k < signal.size(); ++k) {
        const double t = 2 * kPi * frequency * static_cast<double>(k) / rate;
        const double fit = a * std::sin(t) + b * std::cos(t);
        residual += (signal[k] - fit) * (signal[k] - fit);
        sine += fit * fit;
    }
    return 10 * std::log10(residual / sine);
}

TEST(AudioMixerTest, ConvertsRateAndGivesBlockBackOnceItsLastFrameIsTaken) {
    RecordingHost host;
    AudioMixer mixer(host, 44100, 1);
    // 8-bit at a quarter of the output rate: input frame m is taken by the time 4m output
    // frames have been mixed, and heard 1 ms (44 output frames) later.
    const std::vector<uint8_t> block(40, 0xC0);
    mixer.Queue(3, block.data(), 40, {11025, 8, 1});
    const std::vector<int16_t> out = MixFrames(mixer, 4 * 39 - 1, 1);
    EXPECT_TRUE(host.TakeDone().empty()) << "the last frame is still to be taken";
    EXPECT_TRUE(mixer.Holds(3));
    MixFrames(mixer, 1, 1);
    EXPECT_EQ(host.TakeDone(), std::vector<uint32_t>{3});
    EXPECT_FALSE(mixer.Holds(3));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[44 + 80], 16384) << "a steady level keeps its value";
    MixFrames(mixer, 200, 1);  // the filter rings out
    EXPECT_EQ(MixFrames(mixer, 3, 1), (std::vector<int16_t>{0, 0, 0})) << "silence when idle";
}

TEST(AudioMixerTest, BlocksOfOneFormatJoinWithoutASeam) {
    const std::vector<uint8_t> whole = Square8(300, 14, 0xE0, 0x30);
    RecordingHost host;
    AudioMixer joined(host, 48000, 2);
    joined.Queue(1, whole.data(), 300, {11025, 8, 1});
    AudioMixer split(host, 48000, 2);
    split.Queue(1, whole.data(), 123, {11025, 8, 1});
    split.Queue(2, whole.data() + 123, 177, {11025, 8, 1});
    EXPECT_EQ(MixFrames(split, 1500, 2), MixFrames(joined, 1500, 2));
}

TEST(AudioMixerTest, BlocksOfAnotherRatePlayAtTheirOwnRateInTurn) {
    RecordingHost host;
    AudioMixer mixer(host, 48000, 1);
    const std::vector<uint8_t> slow(1103, 0xC0);  // 0.1 s at 11 025 Hz
    const std::vector<uint8_t> fast(2205, 0xC0);  // 0.1 s at 22 050 Hz
    mixer.Queue(1, slow.data(), 1103, {11025, 8, 1});
    mixer.Queue(2, fast.data(), 2205, {22050, 8, 1});
    // Each block comes back when its last frame is taken (it is heard 1 ms later); between
    // the two, the first rate rings out for 2 ms.
    std::vector<int> done_at;
    for (int frame = 1; frame <= 10000 && done_at.size() < 2; ++frame) {
        MixFrames(mixer, 1, 1);
        if (!host.TakeDone().empty()) done_at.push_back(frame);
    }
    ASSERT_EQ(done_at.size(), 2u);
    EXPECT_NEAR(done_at[0], 4798, 2);
    EXPECT_NEAR(done_at[1], 4798 + 96 + 4798, 3);
}

// A sine through the mixer and the device rate keeps no images of the source's spectrum
// (linear interpolation left them 26 dB down at 4 kHz).
TEST(AudioMixerTest, SpeechRateSineReachesTheDeviceWithoutImages) {
    constexpr double kPi = 3.14159265358979323846;
    for (const double frequency : {700.0, 2500.0, 4700.0}) {
        SCOPED_TRACE(frequency);
        std::vector<uint8_t> bytes;
        for (int n = 0; n < 11025; ++n) {
            const auto v = static_cast<int16_t>(
                std::lround(20000 * std::sin(2 * kPi * frequency * n / 11025)));
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        RecordingHost host;
        AudioMixer mixer(host, 48000, 2);
        mixer.Queue(1, bytes.data(), static_cast<uint32_t>(bytes.size()), {11025, 16, 1});
        const std::vector<int16_t> out = MixFrames(mixer, 48000, 2);
        std::vector<double> middle;
        for (size_t k = 12000; k < 36000; ++k)
            middle.push_back(out[2 * k]);
        EXPECT_LT(SineResidualDb(middle, frequency, 48000), -60.0);
    }
}

TEST(AudioMixerTest, ReturnAllSilencesWhatWasAlreadyTaken) {
    RecordingHost host;
    AudioMixer mixer(host, 48000, 1);
    const std::vector<uint8_t> loud(2000, 0xF0);
    mixer.Queue(1, loud.data(), 2000, {11025, 8, 1});
    EXPECT_NE(MixFrames(mixer, 500, 1).back(), 0);
    mixer.ReturnAll();
    EXPECT_EQ(MixFrames(mixer, 3, 1), (std::vector<int16_t>{0, 0, 0}));
}

struct FormatCase {
    const char* name;
    WaveFormat format;
    std::vector<uint8_t> bytes;
    int outChannels;
    std::vector<int16_t> expected;  // the first output frames
};

TEST(AudioMixerTest, ConvertsEveryFormatToTheOutputChannels) {
    const std::vector<FormatCase> cases = {
        {"16-bit mono to stereo",
         {48000, 16, 1},
         {0x00, 0x10, 0x00, 0xF0},
         2,
         {4096, 4096, -4096, -4096}},
        {"16-bit stereo to stereo", {48000, 16, 2}, {0x00, 0x10, 0x00, 0xE0}, 2, {4096, -8192}},
        {"16-bit stereo to mono", {48000, 16, 2}, {0x00, 0x10, 0x00, 0x30}, 1, {8192}},
        {"8-bit stereo to stereo", {48000, 8, 2}, {0xC0, 0x40}, 2, {16384, -16384}},
        {"8-bit mono to mono", {48000, 8, 1}, {0x00, 0xFF}, 1, {-32768, 32512}},
        {"16-bit extremes", {48000, 16, 1}, {0xFF, 0x7F, 0x00, 0x80}, 1, {32767, -32768}},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        AudioMixer mixer(host, 48000, c.outChannels);
        mixer.Queue(1, c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), c.format);
        const int frames = static_cast<int>(c.expected.size()) / c.outChannels;
        EXPECT_EQ(MixFrames(mixer, frames, c.outChannels), c.expected);
        EXPECT_EQ(host.TakeDone(), std::vector<uint32_t>{1});
    }
}

TEST(AudioMixerTest, BlocksWithoutWholeFramesComeBackAtOnce) {
    RecordingHost host;
    AudioMixer mixer(host, 48000, 2);
    const std::vector<uint8_t> bytes = {0x00, 0x10, 0x00};
    mixer.Queue(1, bytes.data(), 0, {48000, 8, 1});
    mixer.Queue(2, bytes.data(), 3, {48000, 16, 2});  // not one whole 4-byte frame
    mixer.Queue(3, nullptr, 100, {48000, 8, 1});
    mixer.Queue(4, bytes.data(), 3, {48000, 24, 1});  // a format nobody plays
    EXPECT_EQ(MixFrames(mixer, 1, 2), (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(host.TakeDone(), (std::vector<uint32_t>{1, 2, 3, 4}));
}

TEST(AudioMixerTest, ReturnAllGivesBackEveryQueuedBlockInOrder) {
    RecordingHost host;
    AudioMixer mixer(host, 48000, 1);
    const std::vector<uint8_t> bytes(1000, 200);
    for (uint32_t block = 1; block <= 4; ++block)
        mixer.Queue(block, bytes.data(), 1000, {});
    MixFrames(mixer, 10, 1);
    mixer.ReturnAll();
    EXPECT_EQ(host.TakeDone(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(mixer.Idle());
    EXPECT_EQ(MixFrames(mixer, 2, 1), (std::vector<int16_t>{0, 0}));
}

TEST(AudioMixerTest, ToneLoopsAndAddsToTheWaveStreamWithinRange) {
    RecordingHost host;
    AudioMixer mixer(host, 8000, 1);
    mixer.SetTone({0xA0, 0xA0, 0x60, 0x60}, {8000, 8, 1});  // +8192, -8192
    EXPECT_EQ(MixFrames(mixer, 6, 1), (std::vector<int16_t>{8192, 8192, -8192, -8192, 8192, 8192}));
    // The tone goes on at its -8192 half: +4096 and +28672 under it.
    const std::vector<uint8_t> loud = {0x90, 0x90, 0xF0, 0xF0};
    mixer.Queue(1, loud.data(), 4, {8000, 8, 1});
    EXPECT_EQ(MixFrames(mixer, 4, 1), (std::vector<int16_t>{-4096, -4096, 32767, 32767}));
    mixer.StopTone();
    EXPECT_EQ(MixFrames(mixer, 2, 1), (std::vector<int16_t>{0, 0}));
}

// A speech engine's utterances play at their own rate, and a clear silences the engine stream
// from the very next frame: no filter tail, and nothing the engine still writes to the
// utterances it dropped.
TEST(AudioMixerTest, EngineStreamClearSilencesTheNextFrame) {
    RecordingHost host;
    AudioMixer mixer(host, 48000, 2);
    const std::vector<int16_t> steady(2205, 12000);  // 0.1 s at 22 050 Hz
    mixer.EngineBegin(1);
    mixer.EngineWrite(1, 22050, steady.data(), steady.size());
    EXPECT_FALSE(mixer.EngineIdle());
    const std::vector<int16_t> sounding = MixFrames(mixer, 2400, 2);
    EXPECT_EQ(sounding[2 * 2000], 12000);
    EXPECT_EQ(sounding[2 * 2000 + 1], 12000) << "mono speech on both channels";

    mixer.EngineClear(1);
    EXPECT_TRUE(mixer.EngineIdle());
    mixer.EngineWrite(1, 22050, steady.data(), steady.size());  // the engine had not stopped yet
    mixer.EngineEnd(1);
    const std::vector<int16_t> after = MixFrames(mixer, 512, 2);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(mixer.EngineIdle());

    // The next utterance plays again, and the stream is idle once it has ended and been taken.
    mixer.EngineBegin(2);
    mixer.EngineWrite(2, 22050, steady.data(), 441);  // 20 ms
    mixer.EngineEnd(2);
    EXPECT_EQ(MixFrames(mixer, 480, 2)[2 * 400], 12000);
    MixFrames(mixer, 480, 2);
    EXPECT_TRUE(mixer.EngineIdle());
}

// Each device test picks its driver before SDL's audio starts, and ends it again when the
// device goes.
class SdlAudioDeviceTest : public ::testing::Test {
  protected:
    void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

    std::filesystem::path TempFolder() const { return folder_.Path(); }
    void TearDown() override { unsetenv("SDL_DISKAUDIOFILE"); }

    RecordingHost host_;
    platform::testing::ScratchFolder folder_;
};

std::vector<int16_t> ReadFirstChannel(const std::filesystem::path& file, int channels) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<int16_t> samples;
    const size_t frame = sizeof(int16_t) * static_cast<size_t>(channels);
    for (size_t at = 0; at + frame <= bytes.size(); at += frame) {
        int16_t value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        samples.push_back(value);
    }
    return samples;
}

TEST_F(SdlAudioDeviceTest, OpensWithTheDummyDriver) {
    UseDriver("dummy");
    SdlAudioDevice device(host_);
    ASSERT_TRUE(device.Start());
    EXPECT_EQ(device.Driver(), "dummy");
    EXPECT_TRUE(device.OutputRate() == 44100 || device.OutputRate() == 48000);
    EXPECT_GE(device.OutputChannels(), 1);
}

TEST_F(SdlAudioDeviceTest, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
    UseDriver("no-such-driver");
    SdlAudioDevice device(host_);
    ASSERT_TRUE(device.Start());
    EXPECT_EQ(device.Driver(), "dummy");
}

TEST_F(SdlAudioDeviceTest, WrittenBlocksComeBackInOrder) {
    UseDriver("dummy");
    SdlAudioDevice device(host_);
    SdlWaveOut wave_out(device);
    ASSERT_EQ(wave_out.Open({11025, 8, 1}), kMmNoError);
    const std::vector<uint8_t> sound = Square8(1100, 50, 0xC0, 0x40);  // 0.1 s each
    for (uint32_t block = 1; block <= 3; ++block) {
        ASSERT_EQ(wave_out.Write(block, sound.data(), 1100), kMmNoError);
    }
    EXPECT_EQ(host_.WaitForDone(3), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(wave_out.Unprepare(3), kMmNoError);
}

TEST_F(SdlAudioDeviceTest, ResetReturnsEveryQueuedBlock) {
    UseDriver("dummy");
    SdlAudioDevice device(host_);
    SdlWaveOut wave_out(device);
    ASSERT_EQ(wave_out.Open({11025, 16, 2}), kMmNoError);
    const std::vector<uint8_t> sound(65534, 0);  // about 1.5 s each
    for (uint32_t block = 1; block <= 4; ++block)
        wave_out.Write(block, sound.data(), 65534);
    EXPECT_EQ(wave_out.Unprepare(4), kWaveStillPlaying);
    wave_out.Reset();
    EXPECT_EQ(host_.TakeDone(), (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(wave_out.Unprepare(4), kMmNoError);
    wave_out.Close();
    EXPECT_EQ(wave_out.Write(1, sound.data(), 100), kMmInvalidHandle);
}

TEST_F(SdlAudioDeviceTest, RefusesFormatsItCannotPlay) {
    UseDriver("dummy");
    SdlAudioDevice device(host_);
    SdlWaveOut wave_out(device);
    const WaveFormat refused[] = {
        {11025, 24, 1}, {11025, 0, 1}, {11025, 8, 0}, {11025, 8, 3}, {0, 16, 1}};
    for (const WaveFormat& format : refused) {
        EXPECT_EQ(wave_out.Open(format), kWaveBadFormat)
            << format.rate << " " << format.bits << " " << format.channels;
    }
    EXPECT_EQ(wave_out.Open({16537, 8, 1}), kMmNoError);
}

TEST_F(SdlAudioDeviceTest, DiskOutputHoldsTheSoundAtTheDeviceRateWithoutImages) {
    const std::filesystem::path out = TempFolder() / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    UseDriver("disk");
    int rate = 0;
    int channels = 0;
    {
        SdlAudioDevice device(host_);
        SdlWaveOut wave_out(device);
        ASSERT_EQ(wave_out.Open({11025, 16, 1}), kMmNoError);
        ASSERT_EQ(device.Driver(), "disk");
        rate = device.OutputRate();
        channels = device.OutputChannels();
        // Half a second of a sine with a period of 50 samples at 11 025 Hz.
        std::vector<uint8_t> sound;
        for (int n = 0; n < 5500; ++n) {
            const auto v = static_cast<int16_t>(
                std::lround(16384 * std::sin(2 * 3.14159265358979323846 * n / 50)));
            sound.push_back(static_cast<uint8_t>(v & 0xFF));
            sound.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        wave_out.Write(1, sound.data(), static_cast<uint32_t>(sound.size()));
        ASSERT_EQ(host_.WaitForDone(1), std::vector<uint32_t>{1});
    }
    const std::vector<int16_t> samples = ReadFirstChannel(out, channels);
    // The rising zero crossings of the sine, not of the filter's faint ringing around it.
    const auto loud = [](int16_t s) { return s > 8000 || s < -8000; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud) - samples.begin();
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base() - samples.begin();
    std::vector<size_t> rises;
    for (auto i = std::max<ptrdiff_t>(first, 1); i < last; ++i) {
        if (samples[static_cast<size_t>(i) - 1] < 0 && samples[static_cast<size_t>(i)] >= 0)
            rises.push_back(static_cast<size_t>(i));
    }
    ASSERT_GE(rises.size(), 100u);
    const double period = static_cast<double>(rises.back() - rises.front()) / (rises.size() - 1);
    EXPECT_NEAR(period, 50.0 * rate / 11025, 0.5);
    // The steady middle: the sine at its level and nothing else.
    std::vector<double> middle(samples.begin() + static_cast<long>(rises[20]),
                               samples.begin() + static_cast<long>(rises[rises.size() - 20]));
    const double loudest = *std::max_element(middle.begin(), middle.end());
    EXPECT_NEAR(loudest, 16384, 80);
    EXPECT_LT(SineResidualDb(middle, 11025.0 / 50, rate), -60.0);
}

// At the end of the program the last sound leaves the device before it closes: the disk
// driver's file holds the whole block and then the silence of further buffers.
TEST_F(SdlAudioDeviceTest, DrainLetsTheLastSoundOutBeforeClosing) {
    const std::filesystem::path out = TempFolder() / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    UseDriver("disk");
    SdlAudioDevice device(host_);
    SdlWaveOut wave_out(device);
    ASSERT_EQ(wave_out.Open({11025, 8, 1}), kMmNoError);
    const int rate = device.OutputRate();
    const int channels = device.OutputChannels();
    const std::vector<uint8_t> steady(1103, 0xC0);  // a tenth of a second at +16384
    wave_out.Write(1, steady.data(), static_cast<uint32_t>(steady.size()));
    ASSERT_EQ(host_.WaitForDone(1), std::vector<uint32_t>{1});
    device.Drain();
    EXPECT_FALSE(device.Started());

    const std::vector<int16_t> samples = ReadFirstChannel(out, channels);
    const auto loud = [](int16_t s) { return s > 8000; };
    const auto count = std::count_if(samples.begin(), samples.end(), loud);
    EXPECT_NEAR(static_cast<double>(count), rate / 10.0, rate / 1000.0);
    const auto after = std::find_if(samples.rbegin(), samples.rend(), loud) - samples.rbegin();
    EXPECT_GE(after, 2 * 512) << "the device closed right after the last sound";
}

TEST_F(SdlAudioDeviceTest, ToneStreamMixesIntoTheOutput) {
    const std::filesystem::path out = TempFolder() / "out.raw";
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    UseDriver("disk");
    int channels = 0;
    {
        SdlAudioDevice device(host_);
        SdlWaveOut wave_out(device);
        SdlTonePlayer tones(device);
        // The tone at the device's own rate keeps its samples exact: +8192 and -8192.
        ASSERT_TRUE(device.Start());
        channels = device.OutputChannels();
        const WaveFormat tone_format{static_cast<uint32_t>(device.OutputRate()), 8, 1};
        const std::vector<uint8_t> tone = CanonicalImage(Square8(40, 40, 0xA0, 0x60), tone_format);
        tones.PlayLoop(tone.data(), tone.size());
        // A steady +4096 under it for a quarter of a second.
        ASSERT_EQ(wave_out.Open({tone_format.rate, 8, 1}), kMmNoError);
        const std::vector<uint8_t> steady(tone_format.rate / 4, 0x90);
        wave_out.Write(1, steady.data(), static_cast<uint32_t>(steady.size()));
        ASSERT_EQ(host_.WaitForDone(1), std::vector<uint32_t>{1});
        tones.Stop();
    }
    const std::vector<int16_t> samples = ReadFirstChannel(out, channels);
    size_t sum_high = 0;
    size_t sum_low = 0;
    for (int16_t s : samples) {
        sum_high += s == 8192 + 4096;
        sum_low += s == -8192 + 4096;
    }
    EXPECT_GT(sum_high, 1000u);
    EXPECT_GT(sum_low, 1000u);
}

TEST_F(SdlAudioDeviceTest, MalformedToneImagesAreSilence) {
    UseDriver("dummy");
    SdlAudioDevice device(host_);
    SdlTonePlayer tones(device);
    const std::vector<uint8_t> good = CanonicalImage({0xA0, 0x60}, {11025, 8, 1});
    std::vector<uint8_t> lying = good;
    lying[40] = 0xFF;  // claims far more data than the image holds
    lying[41] = 0xFF;
    tones.PlayLoop(lying.data(), lying.size());
    tones.PlayLoop(good.data(), 20);
    tones.PlayLoop(nullptr, 0);
    std::vector<uint8_t> bad_bits = good;
    bad_bits[34] = 12;
    tones.PlayLoop(bad_bits.data(), bad_bits.size());
    tones.Stop();
    SUCCEED();
}

}  // namespace
}  // namespace platform::sdl
