// The whole program with its real voice on the virtual backend: a copy of the drive folder the
// build lays out (KORVAL.INI, the letters, the unit database, the game's sounds) with the object
// list a test writes, app::Program built over it, and a record, in order, of every text handed to
// the speech layer with the units the synthesizer played for it, and of every sound the wave-out
// device played, read back as the recorded file it came from, the click, the border tone or
// synthesized speech.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "diphone/synthesizer.h"
#include "platform/virtual/virtual_backend.h"

namespace app::testing {

// Recorded samples that can be recognised in what the device played.
class SoundCatalog {
  public:
    // Every .wav file of `folder`, labelled by its name without ".wav" ("_110", "ACERTO").
    void AddFolder(const std::filesystem::path& folder);
    // The labels of one block: the recorded files it is made of, one after another (a number's
    // words are joined into one sound), "<tick>" or "<bump>" for the generated sounds,
    // "<silence>" for silence alone, else "<speech>".
    std::vector<std::string> Decode(const std::vector<uint8_t>& data) const;
    // The samples of a label's file; empty when unknown.
    const std::vector<uint8_t>& Samples(const std::string& label) const;

  private:
    bool DecodeFiles(const std::vector<uint8_t>& data, std::vector<std::string>& labels) const;
    std::map<std::string, std::vector<uint8_t>> files_;
};

// One entry of the record: a text handed to Speak, or one sound the device played.
struct Heard {
    bool isText = false;
    std::string name;      // the text (UTF-8) or the sound's label
    uint64_t startUs = 0;  // text: when Speak got it; sound: when its block began to play
    uint64_t endUs = 0;    // sound: when its block ended or was cut
    bool cut = false;      // sound: its block was cut short
    size_t block = 0;      // sound: its block among those the device recorded
    std::vector<diphone::UnitEvent> units;  // text: the units synthesized for it
};

class ProgramRun {
  public:
    // Why the drive folder of the build cannot serve; empty when it can.
    static std::string DriveProblem();

    // `object_list` is the bytes of the object list file. With `installed_engines` the speech
    // servers have the installed engines, espeak-ng playing on the virtual engine stream.
    explicit ProgramRun(const std::string& object_list, bool installed_engines = false);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    platform::virt::VirtualBackend& Backend() { return vb_; }
    platform::virt::ScriptBuilder& Script() { return vb_.Script(); }
    Program& TheProgram() { return *program_; }
    const game::GameState& State() const { return program_->game.State(); }
    const SoundCatalog& Catalog() const { return catalog_; }
    // The run's own drive C: (a native folder); files may change there until the run starts.
    const std::filesystem::path& Drive() const { return drive_; }
    // Gives `key` the value `value` where it begins a line of the run's KORVAL.INI, so that a
    // comment that names the key is never what changes.
    void SetIniKey(const std::string& key, const std::string& value) const;

    // Runs the game to its end, or any other part of the program.
    platform::virt::RunResult RunGame();
    platform::virt::RunResult Run(const std::function<void()>& program);

    const std::vector<Heard>& Record() const { return record_; }
    // The record as lines: texts in quotes ("\"Tecle:\""), sounds by their labels.
    std::vector<std::string> Lines() const;
    // The labels of the sounds alone, in order; without "<speech>" and "<silence>" when
    // `recorded_only`.
    std::vector<std::string> Sounds(bool recorded_only) const;
    // Every text with a unit that the database lacks, with those units ("text: $XY $ZW").
    std::vector<std::string> MissingUnits() const;
    // The lines shown to the player outside the console window (UTF-8).
    const std::vector<std::string>& Notices() const { return notices_; }

    // Script steps, added once the board is built (from a Call): arrow keys from the
    // script's idea of the cursor to a card, each sent once the program waits for a key; Enter
    // there.
    void StartPhase() { row_ = col_ = 1; }
    void WalkTo(int card);
    void EnterAt(int card);
    // The keys that find every pair of the board, pair after pair.
    void FindAllPairs();
    // One step and ESC in the review, then every pair of the play phase.
    void StepReviewAndFindAllPairs();
    // The arrow keys sent by WalkTo so far: each moves the cursor one card.
    int Steps() const { return steps_; }

  private:
    void TakeNews();

    std::filesystem::path drive_;
    platform::virt::VirtualBackend vb_;
    std::unique_ptr<Program> program_;
    SoundCatalog catalog_;
    std::vector<diphone::UnitEvent> units_;
    size_t unitsTaken_ = 0;
    size_t blocksTaken_ = 0;
    std::vector<Heard> record_;
    std::vector<std::string> notices_;
    int row_ = 1;
    int col_ = 1;
    int steps_ = 0;
};

// The bytes of an object list of `words` (UTF-8), one a line with CR LF ends.
std::string ObjectList(const std::vector<std::string>& words);
// Whether `run` occurs in `lines` as consecutive entries.
bool ContainsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run);

}  // namespace app::testing
