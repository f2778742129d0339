// A small voice written by the test: drive C in a temporary folder with the default letters
// and units folders, a unit database built from (name, samples), letter files, and a sound sink
// that keeps every image the synthesizer plays.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "diphone/synthesizer.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/scratch_folder.h"

namespace diphone::testing {

using platform::testing::ScratchFolder;

// Keeps the samples of every image played; each image's header must describe it exactly.
class RecordingSink : public SoundSink {
  public:
    void PlayImageAndWait(const uint8_t* image, size_t size) override;
    bool SpeechBusy() override;
    void WaitMessage() override { ++waits; }

    std::vector<std::vector<uint8_t>> images;
    int busyPollsAfterPlay = 0;  // SpeechBusy answers true this many times after each image
    int waits = 0;

  private:
    int busyLeft_ = 0;
};

struct Unit {
    std::string name;
    std::vector<uint8_t> samples;
};

// A unit of `length` samples whose bytes tell it apart from other units and show its order.
Unit MakeUnit(const std::string& name, size_t length);

// A WAVE file of 8-bit mono 11 025 Hz samples; `format_size` above 16 pads the format chunk,
// and `extra_chunk` (a whole chunk, header included) stands before the data chunk.
std::string MakeWaveFile(const std::vector<uint8_t>& samples, uint32_t format_size = 16,
                         const std::string& extra_chunk = "");

// One 15-byte index record.
std::string IndexRecord(const std::string& name, uint16_t length, uint32_t offset,
                        int name_length = -1);

class VoiceFixture {
  public:
    VoiceFixture();

    // Writes <base>.IND and <base>.DIF in the units folder, records sorted by name.
    void WriteDatabase(const std::vector<Unit>& units, const std::string& base = "DIFONES2");
    // Writes "_<code>.wav" in the letters folder.
    void WriteLetter(int code, const std::vector<uint8_t>& samples);
    // Writes a file of the units folder (native name under tarvel/som/difones).
    void WriteUnitsFile(const std::string& name, const std::string& bytes);
    int Load();

    // "NAME=samples" or "NAME=missing", space-separated, in order.
    std::string Events() const;
    // All images played, one after another.
    std::vector<uint8_t> Played() const;
    // The first `count` samples of a unit written with WriteDatabase.
    std::vector<uint8_t> Start(const std::string& name, size_t count) const;

    ScratchFolder drive;
    platform::Paths paths;
    platform::Profile profile;
    RecordingSink sink;
    Synthesizer synth;
    std::vector<UnitEvent> events;
    std::map<std::string, std::vector<uint8_t>> units;
};

std::vector<uint8_t> Silence(size_t count);
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts);

}  // namespace diphone::testing
