// Benchmarks of the SDL window on SDL's offscreen video driver with the software renderer: a
// full repaint of the 2 000 cells and one written line, each until it is shown; and the peak
// resident memory of the whole program over a whole scripted game in the window, measured as
// the ru_maxrss of a child process that plays it. Each figure is printed on one line at the end.
//
//   build/bench/window_bench [benchmark options...]
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "console/console.h"
#include "figure_reporter.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/testing/window_game.h"

namespace {

constexpr const char* kPlayWholeGame = "--play-whole-game";  // the child's argument
constexpr double kMemoryTargetMb = 40.0;

void UseOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

class SilentTones : public platform::TonePlayer {
  public:
    void PlayLoop(const uint8_t*, size_t) override {}
    void Stop() override {}
};

// How the child's game ended: its exit code, or 3 when the script could not go on.
struct GameEnded {
    int code;
};

// The child: a whole game in the window, keys pushed at the program's key waits. The end of
// the process comes back here as GameEnded, so that the game and its drive folder are cleaned
// up before the child exits with the game's code.
int PlayWholeGame() {
    UseOffscreenDrivers();
    try {
        platform::sdl::testing::WindowGame game(
            {}, [](int code) { throw GameEnded{code}; },
            [](const std::string& why) {
                std::fprintf(stderr, "%s\n", why.c_str());
                throw GameEnded{3};
            });
        if (!game.Ready()) return 2;
        auto& host = game.host;
        host.WhenScreenShows(
                "Deseja instru\xc3\xa7\xc3\xb5"
                "es?")
            .Type("n");
        host.WhenScreenShows("1 para 4x4").Type("1");
        game.StartPhase();
        host.WhenScreenShows("ESC termina a revis\xc3\xa3o.");
        for (int row = 1; row <= 4; ++row) {
            game.Walk(row, 4);
            game.Walk(row, 1);
        }
        host.Key(SDLK_ESCAPE);
        game.ThenFindAllPairs();
        game.Run();
    } catch (const GameEnded& end) {
        return end.code;
    }
    return 4;  // the game returned without ending the process
}

void PeakMemoryOfAWholeGame(benchmark::State& state) {
    for (auto _ : state) {
        const pid_t child = fork();
        if (child == 0) {
            execl("/proc/self/exe", "window_bench", kPlayWholeGame, static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        if (child < 0 || wait4(child, &status, 0, &usage) != child) {
            state.SkipWithError("could not start the game");
            return;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game did not end with exit code 0");
            return;
        }
        state.counters["peak_rss_mb"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
}
// First, while this process is still small: a child's peak counts the image it was forked from.
BENCHMARK(PeakMemoryOfAWholeGame)->Iterations(1)->Unit(benchmark::kSecond);

// A console in an SDL window with the default look in 16-pixel cells of DejaVu Sans Mono,
// its screen full of text.
struct WindowConsole {
    WindowConsole()
        : window(host), console(host, window, tones, [](platform::Size) {
              console::Appearance look = console::DefaultAppearance();
              look.font = {"DejaVu Sans Mono", 0, 16, 0};
              return look;
          }) {
        host.AttachWindow(&window);
    }
    bool Ready() const { return host.Ready() && window.VideoReady(); }
    // Shows what changed, as the host does before every wait.
    void Show() {
        platform::Message message;
        while (host.Peek(message))
            console.WindowProc(message);
    }

    platform::sdl::SdlHost host;
    platform::sdl::SdlWindow window;
    SilentTones tones;
    console::Console console;
};

std::string LineOfText(int row) {
    std::string line;
    for (int column = 0; line.size() < console::kColumns; ++column)
        line += static_cast<char>('!' + (row * 7 + column) % 94);
    return line;
}

void FullRepaint(benchmark::State& state) {
    UseOffscreenDrivers();
    WindowConsole w;
    if (!w.Ready()) {
        state.SkipWithError("no SDL window");
        return;
    }
    w.console.ClearScreen();
    for (int row = 0; row < console::kRows; ++row) {
        const std::string line = LineOfText(row);
        w.console.PutText(line.data(), static_cast<uint16_t>(line.size()));
    }
    w.Show();
    for (auto _ : state) {
        w.window.Invalidate(false);
        w.Show();  // the Paint message draws every cell, then the picture is shown
    }
    state.counters["cells"] = console::kColumns * console::kRows;
}
BENCHMARK(FullRepaint)->Unit(benchmark::kMillisecond);

void WrittenLine(benchmark::State& state) {
    UseOffscreenDrivers();
    WindowConsole w;
    if (!w.Ready()) {
        state.SkipWithError("no SDL window");
        return;
    }
    w.console.ClearScreen();
    const std::string line = "Use as setas para conhecer o tabuleiro, ESC termina a revis\xe3o.";
    for (auto _ : state) {
        // Writing pumps the messages, which shows the line.
        w.console.Out().WriteLine(line);
        if (w.console.State().writeRow == console::kRows - 1) {
            state.PauseTiming();  // a scroll would repaint the whole screen
            w.console.ClearScreen();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(WrittenLine)->Unit(benchmark::kMicrosecond);

void PrintFigures(const bench::FigureReporter& report) {
    std::printf("\nFigures:\n");
    for (const auto& [name, run] : report.runs) {
        if (run.error_occurred) {
            std::printf("  %s skipped: %s\n", name.c_str(), run.error_message.c_str());
            continue;
        }
        if (name == "FullRepaint") {
            std::printf("  window: full repaint of 2 000 cells, shown: %.2f ms\n",
                        run.GetAdjustedRealTime());
        } else if (name == "WrittenLine") {
            std::printf("  window: one written line, shown: %.0f us\n", run.GetAdjustedRealTime());
        } else if (name == "PeakMemoryOfAWholeGame") {
            const double mb = run.counters.at("peak_rss_mb").value;
            std::printf(
                "  window: peak resident memory over a whole game: %.1f MB (target: under "
                "%.0f MB)\n",
                mb, kMemoryTargetMb);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], kPlayWholeGame) == 0) return PlayWholeGame();
    return bench::RunBenchmarks(argc, argv, PrintFigures);
}
