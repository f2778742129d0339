// What the benchmark programs share: Google Benchmark's table, kept run by run so that the
// figures worth quoting can be printed under "Figures:" once every benchmark has run
// (bench/run.sh prints only those).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class FigureReporter : public benchmark::ConsoleReporter {
  public:
    // Colours only on a terminal, so that a log stays plain text.
    FigureReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& reports) override {
        ConsoleReporter::ReportRuns(reports);
        for (const Run& run : reports)
            runs[run.run_name.function_name] = run;
    }

    // The counter of a benchmark that ran without error, or nullptr.
    const benchmark::Counter* Counter(const std::string& benchmark, const std::string& name) const {
        const Run* run = Ran(benchmark);
        if (run == nullptr) return nullptr;
        const auto counter = run->counters.find(name);
        return counter == run->counters.end() ? nullptr : &counter->second;
    }
    // The run of a benchmark that ran without error, or nullptr.
    const Run* Ran(const std::string& benchmark) const {
        const auto run = runs.find(benchmark);
        return run == runs.end() || run->second.error_occurred ? nullptr : &run->second;
    }

    std::map<std::string, Run> runs;
};

// Runs the benchmarks the command line selects, then `print_figures` over what they gave.
template <typename PrintFigures>
int RunBenchmarks(int argc, char** argv, PrintFigures print_figures) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    print_figures(reporter);
    return 0;
}

}  // namespace bench
