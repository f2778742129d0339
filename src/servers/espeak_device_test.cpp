// espeak-ng on the real SDL sound device, as the player hears it: its samples go through the
// device's engine stream, and SDL's disk driver writes what the device mixed to a file. The
// speech reaches the file whole and at its own pitch; a purge silences it from the next buffer
// the device mixes. Waits for the engine and the audio thread have generous deadlines and never
// measure time.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "platform/message.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/testing/scratch_folder.h"
#include "servers/espeak_engine.h"
#include "servers/testing/real_time_host.h"
#include "wave/wave_image.h"

namespace servers {
namespace {

using testing::RealTimeHost;

constexpr const char* kSentence = "Bom dia. Vamos jogar o jogo da mem\xC3\xB3ria?";
constexpr const char* kLongText =
    "Esta frase \xC3\xA9 longa o bastante para ainda estar sendo falada quando a parada chega, "
    "porque tem muitas palavras, uma depois da outra, sem pressa nenhuma de acabar, e depois "
    "dela vem outra ainda maior, que conta a hist\xC3\xB3ria inteira do jogo da mem\xC3\xB3ria.";
constexpr int16_t kMarker = 12000;
constexpr int kLoud = 1500;  // a sample of speech, well above the filter's faint ringing

// The device's engine stream, telling the test when the engine has handed it samples.
class TappedStream : public platform::EngineStream {
  public:
    explicit TappedStream(platform::EngineStream& inner) : inner_(inner) {}
    uint32_t Begin(uint32_t rate) override { return inner_.Begin(rate); }
    void Write(uint32_t utterance, const int16_t* samples, size_t count) override {
        inner_.Write(utterance, samples, count);
        std::lock_guard<std::mutex> lock(mutex_);
        written_ += count;
        wrote_.notify_all();
    }
    void End(uint32_t utterance) override { inner_.End(utterance); }
    void Clear() override { inner_.Clear(); }
    bool WaitIdle(uint32_t milliseconds) override { return inner_.WaitIdle(milliseconds); }

    bool WaitForSamples() {
        std::unique_lock<std::mutex> lock(mutex_);
        return wrote_.wait_for(lock, std::chrono::seconds(30), [this] { return written_ > 0; });
    }

  private:
    platform::EngineStream& inner_;
    std::mutex mutex_;
    std::condition_variable wrote_;
    size_t written_ = 0;
};

class EspeakDeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    }
    void TearDown() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("SDL_DISKAUDIOFILE");
    }

    // Queues a block of the device's own format (mono 16-bit at its rate) and waits until the
    // device has taken its last sample.
    void PlayBlock(uint32_t block, const std::vector<int16_t>& samples) {
        const platform::WaveFormat format{static_cast<uint32_t>(device_.OutputRate()), 16, 1};
        ASSERT_EQ(waveOut_.Open(format), platform::kMmNoError);
        ASSERT_EQ(waveOut_.Write(block, reinterpret_cast<const uint8_t*>(samples.data()),
                                 static_cast<uint32_t>(samples.size() * 2)),
                  platform::kMmNoError);
        platform::Message message;
        for (;;) {
            host_.WaitMessage();
            while (host_.Peek(message)) {
                if (message.kind == platform::MessageKind::WaveDone && message.wparam == block)
                    return;
            }
        }
    }

    // What the device mixed, its first channel; the device is closed first.
    std::vector<int16_t> Mixed() {
        const int channels = device_.OutputChannels();
        device_.Drain();
        std::ifstream in(output_, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
        std::vector<int16_t> samples;
        const size_t frame = 2 * static_cast<size_t>(channels);
        for (size_t at = 0; at + frame <= bytes.size(); at += frame) {
            int16_t value;
            std::memcpy(&value, bytes.data() + at, sizeof value);
            samples.push_back(value);
        }
        return samples;
    }

    // The same text spoken by espeak-ng into a WAVE file: its samples at 22 050 Hz.
    std::vector<int16_t> Reference(const std::string& text) {
        EspeakEngine engine(stream_);
        const std::string file = scratch_.Path() + "/reference.wav";
        EXPECT_TRUE(engine.Create());
        EXPECT_TRUE(engine.SelectVoice(0));
        EXPECT_TRUE(engine.OpenOutputFile(file));
        engine.Speak(text);
        EXPECT_TRUE(engine.WaitDone(30000));
        engine.Release();
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
        const auto wave = wave::ParseWaveImage(image.data(), image.size());
        std::vector<int16_t> samples;
        if (!wave.has_value() || wave->rate != 22050) return samples;
        samples.resize(wave->length / 2);
        std::memcpy(samples.data(), wave->data, samples.size() * 2);
        return samples;
    }

    static size_t CountLoud(const int16_t* begin, const int16_t* end) {
        return static_cast<size_t>(
            std::count_if(begin, end, [](int16_t s) { return std::abs(s) > kLoud; }));
    }
    static double EnergyPerSecond(const std::vector<int16_t>& samples, double rate) {
        double sum = 0;
        for (int16_t s : samples)
            sum += static_cast<double>(s) * s;
        return sum / rate;
    }

    platform::testing::ScratchFolder scratch_;
    std::string output_ = scratch_.Path() + "/device.raw";
    RealTimeHost host_;
    platform::sdl::SdlAudioDevice device_{host_};
    platform::sdl::SdlWaveOut waveOut_{device_};
    platform::sdl::SdlEngineStream deviceStream_{device_};
    TappedStream stream_{deviceStream_};
};

TEST_F(EspeakDeviceTest, SpeechReachesTheDeviceWhole) {
    const std::vector<int16_t> reference = Reference(kSentence);
    ASSERT_GT(reference.size(), 22050u) << "over a second of speech";
    ASSERT_TRUE(device_.Start());
    ASSERT_EQ(device_.Driver(), "disk");
    const double rate = device_.OutputRate();
    {
        EspeakEngine engine(stream_);
        ASSERT_TRUE(engine.Create());
        ASSERT_TRUE(engine.SelectVoice(0));
        ASSERT_TRUE(engine.Speak(kSentence));
        EXPECT_FALSE(engine.WaitDone(0)) << "busy while it speaks";
        EXPECT_TRUE(engine.WaitDone(30000));
    }
    const std::vector<int16_t> mixed = Mixed();
    // As much speech, as loud, as the engine made: every chunk played once, at its own rate
    // (a gap while the engine was slow only adds silence).
    const double loud_seconds = CountLoud(mixed.data(), mixed.data() + mixed.size()) / rate;
    const double reference_loud =
        CountLoud(reference.data(), reference.data() + reference.size()) / 22050.0;
    EXPECT_NEAR(loud_seconds, reference_loud, reference_loud * 0.03);
    EXPECT_NEAR(EnergyPerSecond(mixed, rate), EnergyPerSecond(reference, 22050),
                EnergyPerSecond(reference, 22050) * 0.03);
}

// After the purge the device mixes a steady marker block: every sample of it, and everything
// after it, is the marker or silence, never speech. The clear itself silences the stream from
// the next frame it mixes (AudioMixerTest), so only the buffer already mixed is still heard.
TEST_F(EspeakDeviceTest, APurgeSilencesTheSpeechFromTheNextDeviceBuffer) {
    ASSERT_TRUE(device_.Start());
    const size_t rate = static_cast<size_t>(device_.OutputRate());
    EspeakEngine engine(stream_);
    ASSERT_TRUE(engine.Create());
    ASSERT_TRUE(engine.SelectVoice(0));
    ASSERT_TRUE(engine.Speak(kLongText));
    ASSERT_TRUE(stream_.WaitForSamples());
    PlayBlock(1, std::vector<int16_t>(rate / 2, 0));  // the speech sounds for half a second
    engine.Purge();
    EXPECT_TRUE(engine.WaitDone(0)) << "quiet once the purge returns";
    PlayBlock(2, std::vector<int16_t>(rate / 5, kMarker));
    const std::vector<int16_t> mixed = Mixed();

    const auto marker = std::search_n(mixed.begin(), mixed.end(), 64, kMarker);
    ASSERT_NE(marker, mixed.end()) << "the marker was not mixed unchanged";
    const auto from = static_cast<size_t>(marker - mixed.begin());
    EXPECT_GE(CountLoud(mixed.data(), mixed.data() + from), rate / 10)
        << "the speech sounded before the purge";
    ASSERT_GE(mixed.size(), from + rate / 5);
    for (size_t i = from; i < mixed.size(); ++i) {
        const int16_t expected = i < from + rate / 5 ? kMarker : 0;
        if (std::abs(mixed[i] - expected) > 1) {
            FAIL() << "speech at " << (i - from)
                   << " samples after the marker starts: " << mixed[i];
        }
    }
}

}  // namespace
}  // namespace servers
