// The benchmarks' own main: Google Benchmark's table, then the figures worth quoting, one a
// line, under "Figures:" (bench/run.sh prints only those).
#include <cstdio>

#include "figure_reporter.h"

namespace {

// Prints one figure rounded to a whole number, with the unit right after it; when the counter is
// null the line is left out, so a figure with no counter in the report is simply not printed.
void Figure(const char* label, const benchmark::Counter* value, const char* unit = "") {
    if (value != nullptr) std::printf("  %s: %.0f%s\n", label, value->value, unit);
}

// Skipped runs are listed first with their reasons, so a figure missing from the lines below can
// be traced to the run that gave no counter.
void PrintFigures(const bench::FigureReporter& report) {
    std::printf("\nFigures:\n");
    for (const auto& [name, run] : report.runs) {
        if (run.error_occurred)
            std::printf("  %s skipped: %s\n", name.c_str(), run.error_message.c_str());
    }
    const auto* ours = report.Counter("bench::SpeakWords", "words_per_s");
    const auto* theirs = report.Counter("bench::EspeakWords", "words_per_s");
    Figure("default voice, words per CPU second", ours);
    Figure("default voice, seconds of sound per CPU second",
           report.Counter("bench::SpeakWords", "sound_s_per_cpu_s"));
    Figure("espeak-ng pt-br, words per CPU second", theirs);
    // The ratio is printed only when both rates exist and espeak-ng's is positive, which avoids a
    // division by zero; for example, 40 000 against 1 600 words a second prints 25.0.
    if (ours != nullptr && theirs != nullptr && theirs->value > 0) {
        std::printf("  default voice / espeak-ng, words per second: %.1f (target: at least 20)\n",
                    ours->value / theirs->value);
    }
    // StartupToFirstSound sets its iteration time by hand from CPU seconds and reports in
    // milliseconds, so the adjusted "real" time here is CPU milliseconds.
    if (const auto* startup = report.Ran("bench::StartupToFirstSound")) {
        std::printf("  start-up to the first spoken line: %.1f ms CPU\n",
                    startup->GetAdjustedRealTime());
    }
    Figure("play-phase key to its click, CPU",
           report.Counter("bench::KeyToSound", "key_to_click_us"), " us");
    Figure("play-phase key to the card's word, CPU",
           report.Counter("bench::KeyToSound", "key_to_word_us"), " us");
    Figure("type 5 (espeak-ng), ServerSpeak to its first sample, CPU per line",
           report.Counter("bench::ServerSpeakToFirstSample", "espeak_us"), " us");
    Figure("built-in voice, Speak to its first block, CPU per line",
           report.Counter("bench::ServerSpeakToFirstSample", "builtin_us"), " us");
    const auto* to_clear = report.Counter("bench::KeyToSilence", "key_to_clear_ms");
    const auto* to_clear_max = report.Counter("bench::KeyToSilence", "key_to_clear_max_ms");
    // Both the mean and the maximum must be present, because the line prints the two together.
    if (to_clear != nullptr && to_clear_max != nullptr) {
        std::printf(
            "  type 5 (espeak-ng), key to the engine stream's clear: %.1f ms, at most "
            "%.1f ms (then silent within one device buffer, 10.7 ms)\n",
            to_clear->value, to_clear_max->value);
    }
}

}  // namespace

int main(int argc, char** argv) {
    return bench::RunBenchmarks(argc, argv, PrintFigures);
}
