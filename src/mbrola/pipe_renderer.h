// The renderer for a real MBROLA database (Debian's mbrola-br4, for one): the system's `mbrola`
// program, run once per utterance with the phoneme lines on its input and raw samples on its
// output:
//
//   mbrola [-e] [-v RATIO] DATABASE - -
//
// "-" as input and output file are the standard streams; a bare "-" output is raw 16-bit
// samples in the machine's byte order at the database's rate; -e turns unknown diphones into
// silence (setNoError_MBR 1), -v scales the volume. Opening the database runs
// `mbrola -i DATABASE - -` on an empty input, which checks both the program and the database
// and prints the database's description.
#pragma once

#include <memory>
#include <string>

#include "mbrola/pipe_process.h"
#include "mbrola/renderer.h"

namespace mbrola {

class PipeRenderer : public Renderer {
  public:
    // The database's sample rate: MBROLA's br4 voice, which the engine's lines are made for.
    static constexpr int kSampleRate = 16000;

    // Opens `database` with `program` (a name looked up on PATH, or a path). null, with
    // `error` set, when the program cannot be run or does not accept the database.
    static std::unique_ptr<PipeRenderer> Open(const std::string& program,
                                              const std::string& database,
                                              const RenderSettings& settings, std::string& error);

    bool Write(std::string_view text) override;
    bool Flush() override;
    int Read(int16_t* samples, int wanted) override;
    void Reset() override;
    int SampleRate() const override { return kSampleRate; }
    std::vector<std::string> DatabaseInfo() const override { return info_; }
    const RenderError& LastError() const override { return error_; }

  private:
    PipeRenderer(std::string program, std::string database, const RenderSettings& settings)
        : program_(std::move(program)), database_(std::move(database)), settings_(settings) {}
    std::vector<std::string> Arguments(bool info) const;
    bool Fail(int code, const std::string& text);
    // Moves the output collected from the program into the samples waiting to be read.
    void TakeOutput();

    std::string program_;
    std::string database_;
    const RenderSettings& settings_;
    std::vector<std::string> info_;
    PipeProcess process_;
    std::string samples_;  // raw bytes not yet read
    size_t readFrom_ = 0;  // bytes of samples_ already read
    RenderError error_;
};

}  // namespace mbrola
