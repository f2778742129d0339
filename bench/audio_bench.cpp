// The SDL sound device's rate conversion, measured on the mixer that its callback runs: the
// images it leaves above the speech band and the CPU it takes per second of sound. The speech
// is the game's own: every card word of the drive's object list, spoken by the default voice
// (8-bit, 11 025 Hz) and mixed to 48 000 Hz stereo in the callback's 512-frame steps. Linear
// interpolation, which the device used before, is measured beside it for comparison.
//
//   build/bench/audio_bench        (DUPLORA_DRIVE_DIR in the environment picks another drive)
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <deque>
#include <numbers>
#include <string>
#include <vector>

#include "bench_support.h"
#include "game/object_list.h"
#include "korval/command_line.h"
#include "korval/voice_session.h"
#include "platform/sdl/sdl_audio.h"

namespace {

constexpr int kOutRate = 48000;
constexpr int kCallbackFrames = 512;

class SilentHost : public platform::Host {
  public:
    void Post(const platform::Message&) override {}
    bool Peek(platform::Message&) override { return false; }
    void WaitMessage() override {}
    void Sleep(uint32_t) override {}
    uint32_t TickCount() override { return 0; }
    uint64_t PerformanceCounter() override { return 0; }
    platform::LocalTime Now() override { return {}; }
    void AddExitStep(std::function<void()>) override {}
    [[noreturn]] void ExitProcess(int) override { std::abort(); }
};

// The 8-bit samples of every card word, one after the other, as the device receives them.
std::vector<uint8_t> CardSpeech(std::string& problem) {
    korval::VoiceSession session(bench::Drives());
    if (!session.Start(problem)) return {};
    std::string bytes;
    if (!korval::ReadFileBytes(bench::DriveDir() + "/tarvel/duplora.mem", bytes)) {
        problem = "no object list in " + bench::DriveDir();
        return {};
    }
    for (const std::string& word : game::ReadObjectLines(bytes)) {
        if (!word.empty()) session.Speak(word);
    }
    std::vector<uint8_t> speech;
    for (const auto& block : session.DeviceBlocks()) {
        if (block.format.rate == 11025 && block.format.bits == 8 && block.format.channels == 1)
            speech.insert(speech.end(), block.data.begin(), block.data.end());
    }
    return speech;
}

// The mixer's output (left channel) for `bytes` in `format`, and the CPU seconds its Mix calls
// took.
std::vector<double> MixAll(const std::vector<uint8_t>& bytes, platform::WaveFormat format,
                           double& cpu_seconds) {
    SilentHost host;
    platform::sdl::AudioMixer mixer(host, kOutRate, 2);
    mixer.Queue(1, bytes.data(), static_cast<uint32_t>(bytes.size()), format);
    const size_t frames_in = bytes.size() / (format.bits / 8);
    const size_t frames_out = frames_in * kOutRate / format.rate + kOutRate / 100;
    std::vector<int16_t> out(2 * (frames_out + kCallbackFrames));
    const double start = bench::CpuSeconds();
    for (size_t at = 0; at < frames_out; at += kCallbackFrames)
        mixer.Mix(out.data() + 2 * at, kCallbackFrames);
    cpu_seconds = bench::CpuSeconds() - start;
    std::vector<double> left(frames_out);
    for (size_t k = 0; k < frames_out; ++k)
        left[k] = out[2 * k];
    return left;
}

// The device's former conversion: straight lines between the 8-bit samples.
std::vector<double> LinearlyInterpolated(const std::vector<uint8_t>& bytes) {
    const double step = 11025.0 / kOutRate;
    std::vector<double> out;
    for (double position = 0; position + 1 < static_cast<double>(bytes.size()); position += step) {
        const auto i = static_cast<size_t>(position);
        const double f = position - static_cast<double>(i);
        out.push_back(((bytes[i] - 128) * (1 - f) + (bytes[i + 1] - 128) * f) * 256.0);
    }
    return out;
}

void Fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t length = 2; length <= n; length <<= 1) {
        const double angle = -2 * std::numbers::pi / static_cast<double>(length);
        const std::complex<double> unit(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += length) {
            std::complex<double> w(1);
            for (size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> u = a[i + k];
                const std::complex<double> v = a[i + k + length / 2] * w;
                a[i + k] = u + v;
                a[i + k + length / 2] = u - v;
                w *= unit;
            }
        }
    }
}

// The energy above `from_hz` against the whole, in dB (Hann-windowed 4096-point frames).
double EnergyAboveDb(const std::vector<double>& signal, double from_hz) {
    constexpr size_t kSize = 4096;
    double above = 0;
    double all = 0;
    for (size_t at = 0; at + kSize <= signal.size(); at += kSize / 2) {
        std::vector<std::complex<double>> frame(kSize);
        for (size_t k = 0; k < kSize; ++k) {
            const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / kSize);
            frame[k] = signal[at + k] * hann;
        }
        Fft(frame);
        for (size_t bin = 1; bin < kSize / 2; ++bin) {
            const double power = std::norm(frame[bin]);
            all += power;
            if (bin * static_cast<double>(kOutRate) / kSize >= from_hz) above += power;
        }
    }
    return 10 * std::log10(above / all);
}

// The loudest image of a 16-bit sine, over sines from 100 Hz to `top_hz`: what is left when
// the best-fitting sine of the input's frequency is taken away, against that sine, in dB.
double WorstSineImageDb(double top_hz) {
    double worst = -200;
    for (double hz = 100; hz <= top_hz; hz += 100) {
        std::vector<uint8_t> bytes;
        for (int n = 0; n < 11025 / 2; ++n) {
            const auto v = static_cast<int16_t>(
                std::lround(20000 * std::sin(2 * std::numbers::pi * hz * n / 11025)));
            bytes.push_back(static_cast<uint8_t>(v & 0xFF));
            bytes.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        double cpu = 0;
        const std::vector<double> out = MixAll(bytes, {11025, 16, 1}, cpu);
        double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
        const size_t from = kOutRate / 16;
        const size_t to = kOutRate / 2 - kOutRate / 16;
        for (size_t k = from; k < to; ++k) {
            const double t = 2 * std::numbers::pi * hz * static_cast<double>(k) / kOutRate;
            ss += std::sin(t) * std::sin(t);
            cc += std::cos(t) * std::cos(t);
            sc += std::sin(t) * std::cos(t);
            ys += out[k] * std::sin(t);
            yc += out[k] * std::cos(t);
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det;
        const double b = (yc * ss - ys * sc) / det;
        double rest = 0;
        double sine = 0;
        for (size_t k = from; k < to; ++k) {
            const double t = 2 * std::numbers::pi * hz * static_cast<double>(k) / kOutRate;
            const double fit = a * std::sin(t) + b * std::cos(t);
            rest += (out[k] - fit) * (out[k] - fit);
            sine += fit * fit;
        }
        worst = std::max(worst, 10 * std::log10(rest / sine));
    }
    return worst;
}

}  // namespace

int main() {
    std::string problem;
    const std::vector<uint8_t> speech = CardSpeech(problem);
    if (speech.empty()) {
        std::fprintf(stderr, "audio_bench: %s\n", problem.c_str());
        return 1;
    }
    const double seconds = static_cast<double>(speech.size()) / 11025;
    double best_cpu = 1e9;
    std::vector<double> mixed;
    for (int run = 0; run < 5; ++run) {
        double cpu = 0;
        mixed = MixAll(speech, {11025, 8, 1}, cpu);
        best_cpu = std::min(best_cpu, cpu);
    }
    std::printf("device resampler, delay added: %.2f ms at 11 025 Hz (target at most 1 ms)\n",
                1000 * platform::sdl::StreamResampler(kOutRate).DelaySeconds(11025));
    std::printf(
        "device resampler, sine images from 100 Hz to 4 800 Hz, 11 025 -> 48 000 Hz: "
        "at most %.1f dB (target below -60 dB)\n",
        WorstSineImageDb(4800));
    std::printf(
        "device resampler, %.0f s of card words at 48 000 Hz: energy above 6 kHz %.1f dB "
        "of the whole (linear interpolation: %.1f dB)\n",
        seconds, EnergyAboveDb(mixed, 6000), EnergyAboveDb(LinearlyInterpolated(speech), 6000));
    std::printf("device callback CPU: %.2f ms per second of sound (%.2f %% of one core)\n",
                1000 * best_cpu / seconds, 100 * best_cpu / seconds);
    return 0;
}
