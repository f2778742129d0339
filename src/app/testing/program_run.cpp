// The whole-program fixture: the build's drive folder copied for the run, the program built over
// the virtual backend, and the record of texts, units and sounds read back from the device.
#include "app/testing/program_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text_encoding.h"
#ifndef _WIN32
#include "servers/installed_engines.h"
#endif
#include "wave/wave_image.h"

namespace app::testing {

namespace fs = std::filesystem;
namespace vk = platform::vk;

namespace {

// The sample value read as silence; the click, bump and file matching below all compare against
// it.
constexpr uint8_t kSilence = 128;
// Sizes in samples: the whole click block, its leading noise burst, and the whole bump block.
constexpr size_t kClickLength = 256;
constexpr size_t kClickNoise = 64;
constexpr size_t kBumpLength = 512;

fs::path BuiltDrive() {
    return fs::path(DUPLORA_BINARY_DIR) / "drive";
}

// Each byte goes through unsigned char so that values above 127 never reach toupper as negative
// numbers.
std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The extension is compared upper-cased and with its dot, e.g. ".IND"; a missing or unreadable
// folder gives an empty iteration and so false.
bool HasFileWithExtension(const fs::path& folder, const std::string& extension) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (Upper(entry.path().extension().string()) == extension) return true;
    }
    return false;
}

// The vector is sized from file_size before reading; false if the file cannot be opened or sized,
// or if fewer bytes than that could be read.
bool ReadFile(const fs::path& file, std::vector<uint8_t>& bytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error) return false;
    bytes.resize(size);
    return static_cast<bool>(
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)));
}

// An empty range counts as silence, so Decode labels an empty block <silence>.
bool AllSilence(const uint8_t* data, size_t length) {
    return std::all_of(data, data + length, [](uint8_t b) { return b == kSilence; });
}

// The click: a burst of noise at or above the silence line, then silence.
bool IsClick(const std::vector<uint8_t>& data) {
    // The first 64 samples must not all be silence, so a silent 256-sample block is not taken for
    // a click.
    if (data.size() != kClickLength || AllSilence(data.data(), kClickNoise)) return false;
    for (size_t i = 0; i < kClickNoise; ++i) {
        if (data[i] < 128 || data[i] > 187) return false;
    }
    return AllSilence(data.data() + kClickNoise, kClickLength - kClickNoise);
}

// The border tone: one 8-sample wave all along, its last sample back on the silence line.
bool IsBump(const std::vector<uint8_t>& data) {
    static constexpr uint8_t kPattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    if (data.size() != kBumpLength) return false;
    // The loop stops one short of the end, so the last sample is not compared with the pattern.
    for (size_t i = 0; i + 1 < kBumpLength; ++i) {
        if (data[i] != kPattern[i % 8]) return false;
    }
    return true;
}

// The process id keeps parallel test processes apart and the counter keeps runs within one process
// apart; a leftover folder of the same name is removed before copying.
fs::path MakeDriveCopy(const std::string& object_list) {
    static std::atomic<int> runs{0};
    const fs::path drive =
        fs::temp_directory_path() /
        ("duplora-program-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    fs::remove_all(drive);
    fs::copy(BuiltDrive(), drive, fs::copy_options::recursive);
    // The given object list replaces the copy's duplora.mem.
    std::ofstream(drive / "tarvel" / "duplora.mem", std::ios::binary | std::ios::trunc)
        << object_list;
    return drive;
}

}  // namespace

// Keys each WAV file by its stem, case as on disk, keeping only its samples; files that cannot be
// read or parsed, or have no samples, are skipped, and a later file with the same stem replaces
// the earlier one, so with letras added before Duplora the Duplora file wins.
void SoundCatalog::AddFolder(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (Upper(entry.path().extension().string()) != ".WAV") continue;
        std::vector<uint8_t> bytes;
        if (!ReadFile(entry.path(), bytes)) continue;
        const auto image = wave::ParseWaveImage(bytes.data(), bytes.size());
        if (!image || image->length == 0) continue;
        files_[entry.path().stem().string()].assign(image->data, image->data + image->length);
    }
}

// An unknown label gets a shared empty vector rather than an error, and the returned reference
// stays valid.
const std::vector<uint8_t>& SoundCatalog::Samples(const std::string& label) const {
    static const std::vector<uint8_t> kNone;
    const auto found = files_.find(label);
    return found == files_.end() ? kNone : found->second;
}

// A click or bump is recognized before silence and file matching, and a block matching none is
// taken as synthesized speech. E.g. 256 samples of noise then silence give <tick>, while 256
// samples all at 128 fail the click's noise test and give <silence>.
std::vector<std::string> SoundCatalog::Decode(const std::vector<uint8_t>& data) const {
    if (IsClick(data)) return {"<tick>"};
    if (IsBump(data)) return {"<bump>"};
    if (AllSilence(data.data(), data.size())) return {"<silence>"};
    std::vector<std::string> labels;
    if (DecodeFiles(data, labels)) return labels;
    return {"<speech>"};
}

// Files one after another from the start of the block; the player puts the last sample of a
// block back on the silence line and fills a short block up with silence, so a file's last
// sample may read as silence and silence may follow the last file.
bool SoundCatalog::DecodeFiles(const std::vector<uint8_t>& data,
                               std::vector<std::string>& labels) const {
    // Greedy: at each position the longest catalog file that matches is taken, then matching
    // resumes right after it.
    size_t at = 0;
    while (at < data.size()) {
        // A silent tail counts as padding only after at least one file matched.
        if (!labels.empty() && AllSilence(data.data() + at, data.size() - at)) return true;
        const std::string* best = nullptr;
        size_t best_length = 0;
        for (const auto& [label, samples] : files_) {
            const size_t n = samples.size();
            // Files no longer than the current best, or running past the block's end, are skipped.
            if (n <= best_length || at + n > data.size()) continue;
            // n is at least 1 because AddFolder drops empty files, so end() - 1 is valid; every
            // sample but the last must match exactly.
            if (!std::equal(samples.begin(), samples.end() - 1, data.begin() + at)) continue;
            const uint8_t last = data[at + n - 1];
            if (last != samples.back() && last != kSilence) continue;
            best = &label;
            best_length = n;
        }
        // One stretch that no file matches fails the whole block, which Decode then labels
        // <speech>.
        if (best == nullptr) return false;
        labels.push_back(*best);
        at += best_length;
    }
    return !labels.empty();
}

// Empty when the built drive has KORVAL.INI, at least one .IND file in difones and both sample
// sounds; otherwise a reason that the tests pass to GTEST_SKIP.
std::string ProgramRun::DriveProblem() {
    const fs::path drive = BuiltDrive();
    std::error_code error;
    if (!fs::exists(drive / "WINDOWS" / "KORVAL.INI", error) ||
        !HasFileWithExtension(drive / "tarvel" / "som" / "difones", ".IND") ||
        !fs::exists(drive / "tarvel" / "som" / "Duplora" / "ACERTO.wav", error) ||
        !fs::exists(drive / "tarvel" / "som" / "letras" / "_110.wav", error)) {
        return "the drive folder with the voice kit is not built at " + drive.string();
    }
    return {};
}

ProgramRun::ProgramRun(const std::string& object_list, bool installed_engines)
    : drive_(MakeDriveCopy(object_list)) {
    app::Backend backend{.host = vb_.Host(),
                         .window = vb_.Window(),
                         .waveOut = vb_.WaveOut(),
                         .tones = vb_.Tones(),
                         .notice = [this](const std::string& text) { notices_.push_back(text); }};
#ifdef _WIN32
    // The Windows build has none of the Linux engines: every server start fails.
    (void)installed_engines;
#else
    // Without installed engines, backend.engines stays empty and the program falls back to its
    // built-in voice.
    if (installed_engines) {
        backend.engines = [this](console::Console& console) {
            return std::make_unique<servers::InstalledEngines>(console, vb_.EngineStream());
        };
    }
#endif
    // The copy is mounted as drive C:, so the game's C: paths land in the temporary folder.
    program_ =
        std::make_unique<Program>(backend, std::map<char, std::string>{{'C', drive_.string()}});
    catalog_.AddFolder(drive_ / "tarvel" / "som" / "letras");
    catalog_.AddFolder(drive_ / "tarvel" / "som" / "Duplora");
    program_->voice.Synthesizer().SetUnitObserver(&units_);
    // Before a new text is recorded, the units and blocks since the previous text are filed under
    // that earlier text; the new entry is then stamped with the virtual clock.
    program_->speech.SetSpeakObserver([this](std::string_view text) {
        TakeNews();
        Heard heard;
        heard.isText = true;
        heard.name = platform::Cp1252ToUtf8(text);
        heard.startUs = vb_.NowUs();
        record_.push_back(std::move(heard));
    });
}

// Detaches the unit observer, destroys the program, then deletes the copied drive, ignoring any
// removal error.
ProgramRun::~ProgramRun() {
    program_->voice.Synthesizer().SetUnitObserver(nullptr);
    program_.reset();
    std::error_code ignored;
    fs::remove_all(drive_, ignored);
}

platform::virt::RunResult ProgramRun::RunGame() {
    return Run([this] { program_->game.RunGame(); });
}

platform::virt::RunResult ProgramRun::Run(const std::function<void()>& program) {
    platform::virt::RunResult result = vb_.Run(program);
    TakeNews();
    // Blocks end after they are recorded here: their times are read once the run is over.
    const auto& blocks = vb_.WaveOut().Blocks();
    // Text entries, and entries whose block index lies past the device's list, keep their default
    // end time and cut flag.
    for (Heard& heard : record_) {
        if (heard.isText || heard.block >= blocks.size()) continue;
        heard.endUs = blocks[heard.block].endUs;
        heard.cut = blocks[heard.block].cut;
    }
    return result;
}

// Units played since the last text belong to it; blocks handed to the device since then are
// decoded into sounds.
void ProgramRun::TakeNews() {
    // Walks back to the latest text entry only; units played before any text are dropped, since
    // unitsTaken_ moves past them either way.
    for (auto it = record_.rbegin(); it != record_.rend(); ++it) {
        if (!it->isText) continue;
        it->units.insert(it->units.end(), units_.begin() + static_cast<long>(unitsTaken_),
                         units_.end());
        break;
    }
    unitsTaken_ = units_.size();
    const auto& blocks = vb_.WaveOut().Blocks();
    // blocksTaken_ carries on from the last call, so each block is decoded once; one block can
    // give several entries, all sharing its start time and index.
    for (; blocksTaken_ < blocks.size(); ++blocksTaken_) {
        for (std::string& label : catalog_.Decode(blocks[blocksTaken_].data)) {
            Heard heard;
            heard.name = std::move(label);
            heard.startUs = blocks[blocksTaken_].startUs;
            heard.block = blocksTaken_;
            record_.push_back(std::move(heard));
        }
    }
}

std::vector<std::string> ProgramRun::Lines() const {
    std::vector<std::string> lines;
    // Texts are put in double quotes so they read apart from sound labels such as <tick>.
    for (const Heard& heard : record_)
        lines.push_back(heard.isText ? "\"" + heard.name + "\"" : heard.name);
    return lines;
}

std::vector<std::string> ProgramRun::Sounds(bool recorded_only) const {
    std::vector<std::string> sounds;
    for (const Heard& heard : record_) {
        if (heard.isText) continue;
        // With recorded_only, only catalog files and recognized clicks and bumps remain;
        // synthesized speech and silence are dropped.
        if (recorded_only && (heard.name == "<speech>" || heard.name == "<silence>")) continue;
        sounds.push_back(heard.name);
    }
    return sounds;
}

// One line per entry that has missing units, e.g. "gato: g a" when the units named g and a were
// missing.
std::vector<std::string> ProgramRun::MissingUnits() const {
    std::vector<std::string> missing;
    for (const Heard& heard : record_) {
        std::string line;
        for (const diphone::UnitEvent& unit : heard.units) {
            if (unit.missing) line += " " + unit.name;
        }
        if (!line.empty()) missing.push_back(heard.name + ":" + line);
    }
    return missing;
}

// Cards count from 1, row by row: with 4 columns, card 6 is row 5/4+1 = 2 and column 5%4+1 = 2.
// The Manhattan distance from row_, col_ is added to steps_ before the arrows are scripted.
void ProgramRun::WalkTo(int card) {
    const int cols = State().cols;
    if (cols <= 0) return;  // no board yet
    const int row = (card - 1) / cols + 1;
    const int col = (card - 1) % cols + 1;
    steps_ += std::abs(row - row_) + std::abs(col - col_);
    Script().Arrows(row_, col_, row, col);
}

void ProgramRun::EnterAt(int card) {
    WalkTo(card);
    Script().Key(vk::kReturn);
}

// Only a KEY= line that follows a newline is found, so a key on the file's first line fails the
// assertion, which returns from this function only. E.g. "\nSAPI=N\r\n" becomes "\nSAPI=S\r\n":
// the text from the key up to the line ending is replaced, and the line ending is kept.
void ProgramRun::SetIniKey(const std::string& key, const std::string& value) const {
    const std::filesystem::path ini = drive_ / "WINDOWS" / "KORVAL.INI";
    std::ifstream in(ini, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string bytes = text.str();
    const size_t at = bytes.find("\n" + key + "=");
    ASSERT_NE(at, std::string::npos) << key;
    const size_t end = bytes.find_first_of("\r\n", at + 1);
    bytes.replace(at + 1, end - at - 1, key + "=" + value);
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << bytes;
}

void ProgramRun::StepReviewAndFindAllPairs() {
    WalkTo(2);
    // The callback runs only when the script reaches it, after the Escape, so FindAllPairs reads
    // the board as it stands then.
    Script().Key(vk::kEscape).Call([this] {
        StartPhase();
        FindAllPairs();
    });
}

// Groups card numbers by the word on them, with board indexed from 1 to cardCount, and enters each
// group's cards back to back, so matching cards are turned one after another.
void ProgramRun::FindAllPairs() {
    const game::GameState& state = State();
    std::map<std::string, std::vector<int>> cards;
    for (int i = 1; i <= state.cardCount; ++i)
        cards[state.board[static_cast<size_t>(i)]].push_back(i);
    for (const auto& [word, indexes] : cards) {
        for (int card : indexes)
            EnterAt(card);
    }
}

// Each word in Windows-1252 ended with CR LF, the form MakeDriveCopy writes as duplora.mem.
std::string ObjectList(const std::vector<std::string>& words) {
    std::string list;
    for (const std::string& word : words)
        list += platform::Utf8ToCp1252(word) + "\r\n";
    return list;
}

// True when run appears in lines as one contiguous, in-order stretch.
bool ContainsRun(const std::vector<std::string>& lines, const std::vector<std::string>& run) {
    return std::search(lines.begin(), lines.end(), run.begin(), run.end()) != lines.end();
}

}  // namespace app::testing
