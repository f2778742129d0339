// The whole-game fixture: a drive folder written for the run, the stack built over the virtual
// backend, and the record of speech and sounds.
#include "game/testing/game_run.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>

#include "platform/text_encoding.h"
#include "wave/wave_image.h"

namespace game::testing {

namespace fs = std::filesystem;
namespace vk = platform::vk;

namespace {

// Marker bytes that fill each written sound file, so that SoundOf can tell a played ACERTO or
// GANHOU block by its first byte alone; neither equals 128, the first byte of the bump pattern.
constexpr uint8_t kAcertoByte = 0x11;
constexpr uint8_t kGanhouByte = 0x22;
constexpr uint32_t kSoundBytes = 400;

// The whole image is first filled with `value`, then the header is written over its start, so all
// 400 sample bytes after it equal `value` (8-bit mono at 11025 Hz).
void WriteWave(const fs::path& file, uint8_t value) {
    std::vector<uint8_t> image(wave::kWaveHeaderSize + kSoundBytes, value);
    wave::MakeWaveHeader(image.data(), kSoundBytes, 11025, 8, 1);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<long>(image.size()));
}

// The folder name joins the process id and a per-process counter, so fixtures in one run, or in
// parallel test processes, never share a folder; for example the third run in process 4242 gets
// "duplora-game-4242-2". Any leftover folder of that name is removed first.
fs::path MakeDrive(const GameSetup& setup) {
    static std::atomic<int> runs{0};
    fs::path drive = fs::temp_directory_path() /
                     ("duplora-game-" + std::to_string(::getpid()) + "-" + std::to_string(runs++));
    fs::remove_all(drive);
    fs::create_directories(drive / "tarvel" / "som");
    if (setup.soundFolder) {
        fs::create_directories(drive / "tarvel" / "som" / "Duplora");
        WriteWave(drive / "tarvel" / "som" / "Duplora" / "ACERTO.wav", kAcertoByte);
        WriteWave(drive / "tarvel" / "som" / "Duplora" / "GANHOU.wav", kGanhouByte);
    }
    // With listMissing, no duplora.mem is written at all and objectList is not used.
    if (!setup.listMissing) {
        std::ofstream(drive / "tarvel" / "duplora.mem", std::ios::binary) << setup.objectList;
    }
    return drive;
}

bool AllBytes(const std::vector<uint8_t>& data, uint8_t value) {
    return std::all_of(data.begin(), data.end(), [&](uint8_t b) { return b == value; });
}

// Which of the game's sounds a played block is; empty for the silent voice.
std::string SoundOf(const std::vector<uint8_t>& data) {
    // The bump is recognised by its first eight bytes and is checked before the marker bytes.
    static const uint8_t kBumpPattern[] = {128, 112, 96, 80, 64, 80, 96, 112};
    if (data.size() >= 8 &&
        std::equal(std::begin(kBumpPattern), std::end(kBumpPattern), data.begin())) {
        return "<bump>";
    }
    if (!data.empty() && data.front() == kAcertoByte) return "<ACERTO>";
    if (!data.empty() && data.front() == kGanhouByte) return "<GANHOU>";
    // A 256-byte block counts as a tick unless every byte is 128, which keeps silent blocks of
    // that size out of the log.
    if (data.size() == 256 && !AllBytes(data, 128)) return "<tick>";
    return {};
}

}  // namespace

// 110 samples a character at 11025 Hz is 10 ms, so "casa" becomes 440 samples of the 8-bit
// midpoint 128. Nothing plays until Bind has given a sink.
void SilentVoice::SpeakPhonetic(std::string_view phonetic, bool /*spell_punctuation*/) {
    if (sink_ == nullptr) return;
    const uint32_t samples = static_cast<uint32_t>(phonetic.size()) * 110;
    std::vector<uint8_t> image(wave::kWaveHeaderSize + samples, 128);
    wave::MakeWaveHeader(image.data(), samples, 11025, 8, 1);
    sink_->PlayImageAndWait(image.data(), image.size());
}

// For example, NumberedList(2) gives "palavra 1\r\npalavra 2\r\n"; a count of 0 or less gives an
// empty string.
std::string NumberedList(int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i)
        bytes += "palavra " + std::to_string(i) + "\r\n";
    return bytes;
}

// Members are built in their declaration order, so drive_ exists before paths_ maps drive C onto
// it; the same voice_ serves as both voice database and phonetic voice.
GameRun::GameRun(const GameSetup& setup)
    : drive_(MakeDrive(setup)),
      paths_({{'C', drive_.string()}}),
      profile_(paths_),
      config_(paths_, profile_, "C:\\"),
      console_(vb_.Host(), vb_.Window(), vb_.Tones()),
      player_(console_, vb_.WaveOut(), paths_),
      speech_({console_, paths_, player_, config_, voice_, voice_, server_}),
      game_(speech_, paths_, [seed = setup.seed] { return seed; }) {
    // The voice can only be bound once the speech layer exists, because the layer is the sink it
    // plays into.
    voice_.Bind(speech_);
    // Sounds are drained before the text is logged, so that sounds played before this speech come
    // before it in the log.
    speech_.SetSpeakObserver([this](std::string_view text) {
        DrainSounds();
        log_.push_back(platform::Cp1252ToUtf8(text));
    });
}

// The error_code overload keeps a failed removal from throwing out of the destructor.
GameRun::~GameRun() {
    std::error_code ignored;
    fs::remove_all(drive_, ignored);
}

platform::virt::RunResult GameRun::Run() {
    platform::virt::RunResult result = vb_.Run([this] { game_.RunGame(); });
    // Catches the sounds played after the last speech.
    DrainSounds();
    return result;
}

// blocksSeen_ counts the blocks already classified, so each played block is logged only once.
void GameRun::DrainSounds() {
    const auto& blocks = vb_.WaveOut().Blocks();
    for (; blocksSeen_ < blocks.size(); ++blocksSeen_) {
        std::string sound = SoundOf(blocks[blocksSeen_].data);
        if (!sound.empty()) log_.push_back(sound);
    }
}

std::vector<std::string> GameRun::Spoken() const {
    std::vector<std::string> spoken;
    for (const std::string& entry : log_) {
        // Sound entries are bracketed, like "<tick>"; anything else, including an empty text,
        // counts as speech.
        if (entry.size() < 2 || entry.front() != '<' || entry.back() != '>')
            spoken.push_back(entry);
    }
    return spoken;
}

int GameRun::Count(std::string_view entry) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), entry));
}

void GameRun::Walk(int to_row, int to_col) {
    Script().Arrows(row_, col_, to_row, to_col);
}

void GameRun::WalkTo(int index) {
    // Cards are numbered from 1 in row-major order: with 4 columns, card 6 is at row 2, column 2.
    const int cols = game_.State().cols;
    Walk((index - 1) / cols + 1, (index - 1) % cols + 1);
}

void GameRun::ChooseBoard(std::string_view menu_key) {
    Script().Type("n");
    Script().Type(menu_key);
}

void GameRun::ThenPlay(std::function<void(const GameState&)> plan) {
    // Call runs its step only once the play phase waits, so the cursor is reset and `plan` sees
    // the board as it is then, not as it is while the script is built.
    Script().Key(vk::kEscape);
    Script().Call([this, plan] {
        StartPhase();
        plan(game_.State());
    });
}

// Unfound cards are grouped by word and each group is entered one card after another, so every
// pair is marked in turn. For example, a word at cards 3 and 7 gives EnterAt(3) and then
// EnterAt(7).
void GameRun::FindAllPairs(const GameState& state) {
    std::map<std::string, std::vector<int>> cards;
    for (int i = 1; i <= state.cardCount; ++i) {
        const std::string& word = state.board[static_cast<size_t>(i)];
        if (state.found[static_cast<size_t>(i)] != word) cards[word].push_back(i);
    }
    for (const auto& [word, indexes] : cards) {
        for (int index : indexes)
            EnterAt(index);
    }
}

void GameRun::ThenFindAllPairs() {
    Script().Call([this] { FindAllPairs(game_.State()); });
}

std::vector<int> CardsWith(const GameState& state, const std::string& word) {
    std::vector<int> cards;
    for (int i = 1; i <= state.cardCount; ++i) {
        if (state.board[static_cast<size_t>(i)] == word) cards.push_back(i);
    }
    return cards;
}

// An empty `run` is found in any non-empty log, but not in an empty one.
bool ContainsRun(const std::vector<std::string>& log, const std::vector<std::string>& run) {
    return std::search(log.begin(), log.end(), run.begin(), run.end()) != log.end();
}

}  // namespace game::testing
