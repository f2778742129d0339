// From a key in the play phase to its sound: the CPU time from the moment the program takes the
// key message to the first block of the cursor's click handed to the device, and to the first
// block of the card's word. A whole game on the virtual backend with the real voice: two pairs
// are found so that the first two cards speak, then the cursor goes back and forth between them.
#include <benchmark/benchmark.h>

#include <memory>
#include <numeric>

#include "app/program.h"
#include "bench_support.h"
#include "device_probe.h"
#include "platform/message.h"
#include "platform/virtual/virtual_backend.h"

namespace bench {
namespace {

constexpr int kMeasuredKeys = 40;

// The times of the keys of one run: a key arms the probe, its next two blocks are the click
// and the first of the word.
struct KeyTimes {
    bool measuring = false;
    int blocksSeen = 0;
    double keyAt = 0;
    std::vector<double> toClick;
    std::vector<double> toWord;

    void Key() {
        if (!measuring) return;
        keyAt = CpuSeconds();
        blocksSeen = 0;
    }
    void Block() {
        if (!measuring || blocksSeen >= 2) return;
        (blocksSeen++ == 0 ? toClick : toWord).push_back(CpuSeconds() - keyAt);
    }
};

// Keys that walk the cursor, as the script knows it, to a card and press Enter there.
class Walker {
  public:
    Walker(platform::virt::ScriptBuilder& script, int cols) : script_(script), cols_(cols) {}

    void EnterAt(int card) {
        WalkTo(card);
        script_.Key(platform::vk::kReturn);
    }

    void WalkTo(int card) {
        const int row = (card - 1) / cols_ + 1;
        const int col = (card - 1) % cols_ + 1;
        for (; row_ < row; ++row_)
            script_.Key(platform::vk::kDown);
        for (; row_ > row; --row_)
            script_.Key(platform::vk::kUp);
        for (; col_ < col; ++col_)
            script_.Key(platform::vk::kRight);
        for (; col_ > col; --col_)
            script_.Key(platform::vk::kLeft);
    }

  private:
    platform::virt::ScriptBuilder& script_;
    int cols_;
    int row_ = 1;
    int col_ = 1;
};

int PartnerOf(const game::GameState& state, int card) {
    for (int i = 1; i <= state.cardCount; ++i) {
        if (i != card &&
            state.board[static_cast<size_t>(i)] == state.board[static_cast<size_t>(card)]) {
            return i;
        }
    }
    return card;
}

// The play phase: find the pairs of cards 1 and 2, stand on card 1, then measure Right and
// Left in turn (each key once the word before it has been said), and leave with Esc.
void PlanPlay(platform::virt::ScriptBuilder& script, const game::GameState& state,
              KeyTimes& times) {
    Walker walker(script, state.cols);
    walker.EnterAt(1);
    walker.EnterAt(PartnerOf(state, 1));
    if (PartnerOf(state, 1) != 2) {
        walker.EnterAt(2);
        walker.EnterAt(PartnerOf(state, 2));
    }
    walker.WalkTo(1);
    script.Call([&times] { times.measuring = true; });
    for (int key = 0; key < kMeasuredKeys; ++key)
        script.Key(key % 2 == 0 ? platform::vk::kRight : platform::vk::kLeft);
    script.Call([&times] { times.measuring = false; });
    script.Key(platform::vk::kEscape);
}

double MeanMicroseconds(const std::vector<double>& seconds) {
    if (seconds.empty()) return 0;
    return std::accumulate(seconds.begin(), seconds.end(), 0.0) * 1e6 /
           static_cast<double>(seconds.size());
}

void KeyToSound(benchmark::State& state) {
    if (const std::string problem = VoiceProblem(); !problem.empty()) {
        return state.SkipWithError(problem.c_str());
    }
    KeyTimes times;
    for (auto _ : state) {
        platform::virt::VirtualBackend backend;
        ProbeHost host(backend.Host());
        ProbeWaveOut wave_out(backend.WaveOut());
        host.onKeyDown = [&] { times.Key(); };
        wave_out.onWrite = [&] { times.Block(); };
        auto program = std::make_unique<app::Program>(
            app::Backend{host, backend.Window(), wave_out, backend.Tones()}, Drives());
        auto& script = backend.Script();
        script.WhenScreenShows("Deseja").Type("n").Type("1").Key(platform::vk::kEscape);
        script.Call([&] { PlanPlay(script, program->game.State(), times); });
        const platform::virt::RunResult run = backend.Run([&] { program->game.RunGame(); }, false);
        times.measuring = false;
        program.reset();
        if (run.stalled || run.exitCode != 0) {
            state.SkipWithError(("the game did not play to its end: " + run.why).c_str());
            break;
        }
    }
    if (times.toWord.empty()) return;
    state.counters["keys"] = static_cast<double>(times.toClick.size());
    state.counters["key_to_click_us"] = MeanMicroseconds(times.toClick);
    state.counters["key_to_word_us"] = MeanMicroseconds(times.toWord);
}

}  // namespace
}  // namespace bench

BENCHMARK(bench::KeyToSound)->Iterations(3)->Unit(benchmark::kMillisecond);
