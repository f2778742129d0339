// Speech server type 5, espeak-ng inside the program, against the built-in voice: the whole
// program on the virtual backend with the real voice and the real espeak-ng.
//
// ServerSpeakToFirstSample: the CPU time of the process (espeak-ng synthesizes on a thread of
// its own) from ServerSpeak to the first samples handed to the engine stream, and from the
// built-in voice's Speak to its first block handed to the wave-out device, text by text on the
// same game lines in the same run.
//
// KeyToSilence: a long line spoken by espeak-ng and a key at a different moment of it each
// time; the time, on the program's clock, from the key to the engine stream's clear. The device
// then mixes silence from its next buffer (512 frames; the SDL device tests show it), so the
// key is silent within this time plus one device buffer.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "app/program.h"
#include "bench_support.h"
#include "device_probe.h"
#include "platform/message.h"
#include "platform/text_encoding.h"
#include "platform/virtual/virtual_backend.h"
#include "servers/espeak_engine.h"

namespace bench {
namespace {

// Game lines (UTF-8), short and long.
const char* const kLines[] = {
    "Selecione um tabuleiro para o jogo.",
    "Use as setas para conhecer o tabuleiro, ESC termina a revis\xC3\xA3o.",
    "Obrigado por jogar o Duplora.",
    "O objetivo do jogo \xC3\xA9 formar pares de dois objetos iguais.",
    "Cada coluna apresenta um objeto.",
    "Voc\xC3\xAA encontrou o par de mesa.",
    "Que bom, mais um par de colher!",
    "Na coluna 4 est\xC3\xA3o camisa, porta e lim\xC3\xA3o.",
    "Onde ficou janela, perto de trem?",
    "Aten\xC3\xA7\xC3\xA3o: uva e geladeira n\xC3\xA3o formam um par.",
    "A linha 8 come\xC3\xA7"
    "a com caf\xC3\xA9 e termina com caderno.",
    "Voc\xC3\xAA fez 70 tentativas at\xC3\xA9 agora.",
};

constexpr const char* kLongLine =
    "O objetivo do jogo \xC3\xA9 formar pares de dois objetos iguais. Use as setas para "
    "conhecer o tabuleiro, e quando encontrar dois objetos iguais, marque um e depois o outro "
    "com a tecla Enter. Cada coluna apresenta um objeto, e cada linha come\xC3\xA7"
    "a com um objeto diferente.";
constexpr int kKeys = 24;

double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Mean(const std::vector<double>& values) {
    if (values.empty()) return 0;
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

// espeak-ng as the type 5 engine; no other server can start.
class EspeakOnly : public servers::EngineSet {
  public:
    explicit EspeakOnly(platform::EngineStream& stream) : espeak_(stream) {}
    servers::Sapi5Engine& Sapi5() override { return espeak_; }
    servers::Sapi5Engine& Sapi54() override { return absent5_; }
    servers::Sapi4Engine& Sapi4() override { return absent4_; }

  private:
    servers::EspeakEngine espeak_;
    servers::AbsentSapi5Engine absent5_;
    servers::AbsentSapi4Engine absent4_;
};

// The process CPU time at the first sound after Arm, noted on whichever thread hands it over.
class FirstSound {
  public:
    void Arm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = true;
        at_ = -1;
    }
    void Note() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!armed_) return;
        armed_ = false;
        at_ = ProcessCpuSeconds();
        noted_.notify_all();
    }
    // The noted time, or -1 when nothing came within a generous deadline.
    double Wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        noted_.wait_for(lock, std::chrono::seconds(30), [this] { return at_ >= 0; });
        return at_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable noted_;
    bool armed_ = false;
    double at_ = -1;
};

// The program on the virtual backend with espeak-ng as server type 5 and the built-in voice
// both ready: speech started as KORVAL.INI says (no server), then type 5 started beside it.
struct ServerRig {
    platform::virt::VirtualBackend backend;
    ProbeWaveOut waveOut{backend.WaveOut()};
    ProbeEngineStream stream{backend.EngineStream()};
    std::unique_ptr<app::Program> program;

    ServerRig() {
        app::Backend parts{backend.Host(), backend.Window(), waveOut, backend.Tones()};
        parts.engines = [this](console::Console&) { return std::make_unique<EspeakOnly>(stream); };
        program = std::make_unique<app::Program>(parts, Drives());
    }
    ~ServerRig() {
        program.reset();  // the engine's thread ends before the probes go
    }

    // Inside a run: true when both voices are ready.
    bool Start() {
        program->speech.StartSpeech(0, "");
        return program->server.ServerStart(1, 0, 0, "", 5);
    }
};

void ServerSpeakToFirstSample(benchmark::State& state) {
    if (const std::string problem = VoiceProblem(); !problem.empty()) {
        return state.SkipWithError(problem.c_str());
    }
    std::vector<std::string> lines;
    for (const char* line : kLines)
        lines.push_back(platform::Utf8ToCp1252(line));
    std::vector<double> espeak;
    std::vector<double> builtin;
    for (auto _ : state) {
        ServerRig rig;
        FirstSound first;
        rig.stream.onWrite = [&first] { first.Note(); };
        rig.waveOut.onWrite = [&first] { first.Note(); };
        bool started = false;
        rig.backend.Run(
            [&] {
                if (!(started = rig.Start())) return;
                for (const std::string& line : lines) {
                    first.Arm();
                    double start = ProcessCpuSeconds();
                    rig.program->server.ServerSpeak(line);
                    const double sounded = first.Wait();
                    rig.program->server.ServerStop();
                    if (sounded < 0) return;
                    espeak.push_back(sounded - start);

                    first.Arm();
                    start = ProcessCpuSeconds();
                    rig.program->speech.Speak(line);
                    builtin.push_back(first.Wait() - start);
                }
            },
            false);
        if (!started) return state.SkipWithError("espeak-ng did not start as server type 5");
        if (espeak.size() % std::size(kLines) != 0)
            return state.SkipWithError("espeak-ng gave no sound for a line");
    }
    state.counters["texts"] = static_cast<double>(espeak.size());
    state.counters["espeak_us"] = Mean(espeak) * 1e6;
    state.counters["espeak_max_us"] = *std::max_element(espeak.begin(), espeak.end()) * 1e6;
    state.counters["builtin_us"] = Mean(builtin) * 1e6;
    state.counters["builtin_max_us"] = *std::max_element(builtin.begin(), builtin.end()) * 1e6;
}

void KeyToSilence(benchmark::State& state) {
    if (const std::string problem = VoiceProblem(); !problem.empty()) {
        return state.SkipWithError(problem.c_str());
    }
    const std::string line = platform::Utf8ToCp1252(kLongLine);
    std::vector<double> latencies;
    for (auto _ : state) {
        ServerRig rig;
        bool started = false;
        rig.backend.Run(
            [&] {
                if (!(started = rig.Start())) return;
                // As StartSpeech makes it with SAPI=S and TIPOSAPI=5.
                rig.program->speech.State().serverActive = true;
                rig.program->speech.State().serverType = 5;
                console::Console& console = rig.program->console;
                for (int key = 0; key < kKeys; ++key) {
                    rig.program->speech.Speak(line);
                    uint64_t key_us = 0;
                    // Keys at moments spread over the engine's 20 ms polls and the line.
                    const uint64_t at = rig.backend.NowMs() + 300 + (key * 37) % 700;
                    rig.backend.ScheduleAt(at, [&] {
                        key_us = rig.backend.NowUs();
                        for (const auto& message : platform::virt::KeyPressMessages('X', 0))
                            rig.backend.Host().Post(message);
                        for (const auto& message : platform::virt::KeyReleaseMessages('X', 0))
                            rig.backend.Host().Post(message);
                    });
                    rig.program->speech.WaitServerSpeech();
                    while (console.KeyWaiting())
                        console.GetKey();
                    const auto utterances = rig.backend.EngineStream().Utterances();
                    if (key_us == 0 || utterances.empty() || !utterances.back().cut) return;
                    latencies.push_back(static_cast<double>(utterances.back().endUs - key_us) /
                                        1000.0);
                }
            },
            false);
        if (!started) return state.SkipWithError("espeak-ng did not start as server type 5");
        if (latencies.size() % kKeys != 0)
            return state.SkipWithError("a key did not cut the line it came in");
    }
    state.counters["keys"] = static_cast<double>(latencies.size());
    state.counters["key_to_clear_ms"] = Mean(latencies);
    state.counters["key_to_clear_max_ms"] = *std::max_element(latencies.begin(), latencies.end());
    state.counters["key_to_clear_min_ms"] = *std::min_element(latencies.begin(), latencies.end());
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::ServerSpeakToFirstSample)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(bench::KeyToSilence)->Iterations(1)->Unit(benchmark::kMillisecond);
