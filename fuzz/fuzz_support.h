// What the fuzzing harnesses share: a drive C of their own for the files they hand the program,
// a small voice to speak with, a check that stops the run with a message, and the whole
// program on the virtual backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "diphone/synthesizer.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"

namespace fuzz {

// The input as bytes of text.
inline std::string_view Text(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// A property of the program that an input broke: the message on standard error, then abort(),
// which the fuzzer and the replay both take for a finding.
[[noreturn]] void Fail(const std::string& what);
inline void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

// The harness's drive C, one scratch folder for the whole process (under $TMPDIR).
platform::testing::ScratchFolder& Drive();

// The first part of `data` up to a 2-byte little-endian length at its start (cut to what there
// is), and the rest: two files of one input.
struct TwoParts {
    std::string_view first;
    std::string_view second;
};
TwoParts SplitTwo(std::string_view data);

// Takes each image the synthesizer plays, checking that it is a whole WAVE image that fits
// the output buffer; never busy.
class CheckingSink : public diphone::SoundSink {
  public:
    void PlayImageAndWait(const uint8_t* image, size_t size) override;
    bool SpeechBusy() override { return false; }
    void WaitMessage() override {}
};

// A WAVE file of 8-bit mono 11 025 Hz samples.
std::string WaveFile(const std::vector<uint8_t>& samples);

// A small voice in the default folders of drive `drive`: rule and exception files (the voice's
// own, or with `few_rules` a dozen rules that load fast), a unit database "PEQUENA" of a few
// hundred units, some letter files and number words, the game's sounds, and a KORVAL.INI that
// speaks with it at every speed. Rewrites them all.
enum class Rules { kShipped, kFew };
void WriteSmallVoice(const platform::testing::ScratchFolder& drive, Rules rules = Rules::kShipped);
// Sets the modification time of every folder of `drive` to long ago.
void AgeFolders(const platform::testing::ScratchFolder& drive);
// The KORVAL.INI of the small voice.
std::string SmallVoiceIni();

// The program over the virtual backend with drive C at `drive`.
struct VirtualProgram {
    explicit VirtualProgram(const std::string& drive);
    platform::virt::VirtualBackend backend;
    app::Program program;
};

// A program over the drive with its speech started, kept for `inputs_per_program` inputs and
// then built afresh: building a program and starting its speech cost far more than one input,
// and a fresh one now and then keeps its virtual clock and its record of sound small.
class StartedProgram {
  public:
    explicit StartedProgram(int inputs_per_program) : most_inputs_(inputs_per_program) {}
    // The program for the next input.
    VirtualProgram& Next();
    // The next input gets a fresh program (this one is left in a state it must not carry on).
    void Discard() { program_.reset(); }

  private:
    int most_inputs_;
    int inputs_ = 0;
    std::unique_ptr<VirtualProgram> program_;
};

}  // namespace fuzz
