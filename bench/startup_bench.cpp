// Start-up to the first spoken line: the whole program built on the virtual backend with the
// real voice, speech started and the game started, until the first sound is handed to the
// device, in CPU time of this thread. The run ends right there.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/program.h"
#include "bench_support.h"
#include "device_probe.h"
#include "platform/virtual/virtual_backend.h"

namespace bench {
namespace {

void StartupToFirstSound(benchmark::State& state) {
    if (const std::string problem = VoiceProblem(); !problem.empty()) {
        return state.SkipWithError(problem.c_str());
    }
    for (auto _ : state) {
        const double start = CpuSeconds();
        platform::virt::VirtualBackend backend;
        ProbeWaveOut wave_out(backend.WaveOut());
        double first_sound = -1;
        wave_out.onWrite = [&] {
            first_sound = CpuSeconds();
            backend.Host().ExitProcess(0);
        };
        auto program = std::make_unique<app::Program>(
            app::Backend{backend.Host(), backend.Window(), wave_out, backend.Tones()}, Drives());
        backend.Run([&] { program->game.RunGame(); }, false);
        if (first_sound < 0) {
            state.SkipWithError("the game ended before it spoke");
            break;
        }
        state.SetIterationTime(first_sound - start);
        wave_out.onWrite = nullptr;
        program.reset();
    }
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::StartupToFirstSound)->UseManualTime()->Unit(benchmark::kMillisecond);
