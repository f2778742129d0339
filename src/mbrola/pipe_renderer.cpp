// The `mbrola` program as a renderer: one run per utterance, started by its first line and
// ended by the flush.
#include "mbrola/pipe_renderer.h"

#include <cstdio>
#include <cstring>

#include "mbrola/mbrola_api.h"

namespace mbrola {
namespace {

// A database name that begins with "-" would read as an option.
std::string SafeArgument(const std::string& path) {
    // The "./" prefix keeps the same file relative to the current folder: "-e" becomes "./-e".
    if (!path.empty() && path.front() == '-') return "./" + path;
    return path;
}

// Splits on LF, drops one CR at each line's end and skips empty lines: "a\r\n\nb" gives {"a",
// "b"}; text with no final LF still yields its last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

// The program's own words for a failure, on one line.
std::string Explain(const std::string& what, const std::string& errors) {
    std::vector<std::string> lines = SplitLines(errors);
    // Only the last non-empty line of the error tail is used, appended after ": ".
    return lines.empty() ? what : what + ": " + lines.back();
}

}  // namespace

std::unique_ptr<PipeRenderer> PipeRenderer::Open(const std::string& program,
                                                 const std::string& database,
                                                 const RenderSettings& settings,
                                                 std::string& error) {
    // The renderer is made before the probe because Arguments reads its program, database and
    // settings.
    std::unique_ptr<PipeRenderer> renderer(new PipeRenderer(program, database, settings));
    PipeProcess probe;
    if (!probe.Start(renderer->Arguments(true), error)) return nullptr;
    // The probe never writes, so Finish closes its input at once; the program must then exit with
    // status 0 within the stall time.
    if (!probe.Finish()) {
        error = Explain(program + " does not accept " + database, probe.Errors());
        return nullptr;
    }
    // The description comes from standard output, or from the error stream when the output is
    // empty.
    renderer->info_ = SplitLines(probe.Output().empty() ? probe.Errors() : probe.Output());
    return renderer;
}

std::vector<std::string> PipeRenderer::Arguments(bool info) const {
    std::vector<std::string> args = {program_};
    // Options precede the database, then "-" for input and output: noError with volume 2 gives "-e
    // -v 2 DATABASE - -".
    if (info) args.push_back("-i");
    if (settings_.noError) args.push_back("-e");
    // Only a ratio other than exactly 1.0f adds -v; %g writes 2.0 as "2".
    if (settings_.volumeRatio != 1.0f) {
        char ratio[32];
        std::snprintf(ratio, sizeof ratio, "%g", static_cast<double>(settings_.volumeRatio));
        args.push_back("-v");
        args.push_back(ratio);
    }
    args.push_back(SafeArgument(database_));
    args.push_back("-");
    args.push_back("-");
    return args;
}

bool PipeRenderer::Fail(int code, const std::string& text) {
    error_ = {code, text};
    return false;
}

void PipeRenderer::TakeOutput() {
    std::string& output = process_.Output();
    if (output.empty()) return;
    // When everything held has been read, the buffer is emptied before appending, so read bytes do
    // not pile up across writes.
    if (readFrom_ > 0 && readFrom_ == samples_.size()) {
        samples_.clear();
        readFrom_ = 0;
    }
    samples_ += output;
    output.clear();
}

bool PipeRenderer::Write(std::string_view text) {
    // The program reads its lines the Unix way; a CR would stick to the last number.
    std::string lines;
    lines.reserve(text.size());
    for (char c : text) {
        if (c != '\r') lines += c;
    }
    // A text holding only CRs is nothing to send and starts no program.
    if (lines.empty()) return true;
    // The first non-empty write after a flush, reset or error starts the run for the utterance.
    if (!process_.Running()) {
        std::string why;
        if (!process_.Start(Arguments(false), why)) return Fail(MBR_ERROR_RENDERER, why);
    }
    const bool written = process_.WriteInput(lines);
    // Output is taken even when writing failed, so samples made before the failure stay readable.
    TakeOutput();
    if (written) return true;
    // The program ended or stopped answering: what it said on the way out is the error.
    const bool ended = process_.Finish();
    TakeOutput();
    const std::string errors = process_.Errors();
    // Kill after copying the errors leaves no program running, so the next Write starts a fresh
    // run.
    process_.Kill();
    return Fail(ended ? MBR_ERROR_RENDERER : MBR_ERROR_INPUT,
                Explain(program_ + " stopped reading", errors));
}

bool PipeRenderer::Flush() {
    // With nothing written since the last flush, reset or error, there is no run to end and the
    // flush succeeds.
    if (!process_.Running()) return true;
    const bool ended = process_.Finish();
    TakeOutput();
    const std::string errors = process_.Errors();
    process_.Kill();
    if (ended) return true;
    return Fail(MBR_ERROR_INPUT, Explain(program_ + " failed", errors));
}

int PipeRenderer::Read(int16_t* samples, int wanted) {
    if (wanted <= 0 || samples == nullptr) return 0;
    if (process_.Running()) {
        // Collecting without waiting keeps Read from blocking; 0 means no samples are ready yet.
        process_.CollectOutput();
        TakeOutput();
    }
    // Whole samples only: 5 unread bytes give 2 samples, and the odd byte waits for its other
    // half.
    const size_t ready = (samples_.size() - readFrom_) / 2;
    const size_t count = std::min(ready, static_cast<size_t>(wanted));
    // The raw bytes are copied as they are, since the program writes samples in the machine's byte
    // order.
    std::memcpy(samples, samples_.data() + readFrom_, count * 2);
    readFrom_ += count * 2;
    if (readFrom_ == samples_.size()) {
        samples_.clear();
        readFrom_ = 0;
    }
    return static_cast<int>(count);
}

void PipeRenderer::Reset() {
    // Killing the program drops the unsent and unrendered part of the utterance together with the
    // held samples and error.
    process_.Kill();
    samples_.clear();
    readFrom_ = 0;
    error_ = {};
}

}  // namespace mbrola
