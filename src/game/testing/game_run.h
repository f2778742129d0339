// A whole game on the virtual backend: the full stack (virtual backend, console, wave player,
// speech layer with a silent voice, game) over a temporary drive folder, with a record of what
// was spoken and which of the game's sounds played, in order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "game/game.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/virtual/virtual_backend.h"
#include "speech/config.h"
#include "speech/speech_layer.h"
#include "wave/wave_player.h"

namespace game::testing {

// A voice that speaks every text as 10 ms of silence a character, through the speech layer,
// so speech takes time on the virtual clock and a key can cut it short.
class SilentVoice : public speech::VoiceDatabase, public speech::PhoneticVoice {
  public:
    void Bind(diphone::SoundSink& sink) { sink_ = &sink; }

    void SetBaseName(const std::string& name) override { baseName_ = name; }
    std::string BaseName() const override { return baseName_; }
    void SetCutParameters(int32_t, int32_t, int32_t) override {}
    int LoadSynthesizer() override { return 0; }
    void CloseSynthesizer() override {}
    std::string LettersFolder() const override { return "C:\\tarvel\\som\\letras\\"; }
    std::string MissingPath() const override { return {}; }

    std::string TranslateText(std::string_view text) override { return std::string(text); }
    void SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) override;

  private:
    diphone::SoundSink* sink_ = nullptr;
    std::string baseName_;
};

struct GameSetup {
    std::string objectList;  // bytes of the object list; ignored when listMissing
    bool listMissing = false;
    bool soundFolder = true;  // create "C:\tarvel\som\Duplora" with ACERTO.wav and GANHOU.wav
    uint32_t seed = 1;        // what the game's generator is reseeded from
};

// The object list of `count` lines "palavra 1" ... "palavra <count>", CR LF ended.
std::string NumberedList(int count);
// The cards holding `word`, in board order.
std::vector<int> CardsWith(const GameState& state, const std::string& word);
// Whether `run` occurs in `log` as consecutive entries.
bool ContainsRun(const std::vector<std::string>& log, const std::vector<std::string>& run);

class GameRun {
  public:
    explicit GameRun(const GameSetup& setup);
    ~GameRun();

    platform::virt::ScriptBuilder& Script() { return vb_.Script(); }
    platform::virt::VirtualBackend& Backend() { return vb_; }
    Game& TheGame() { return game_; }
    const GameState& State() { return game_.State(); }
    std::filesystem::path Drive() const { return drive_; }

    // Runs RunGame to its end; the record is complete afterwards.
    platform::virt::RunResult Run();

    // In order: every text that began to be spoken (UTF-8) and the sounds "<tick>", "<bump>",
    // "<ACERTO>" and "<GANHOU>". Speech of the silent voice is left out.
    const std::vector<std::string>& Log() const { return log_; }
    // The texts alone, and how often a log entry occurs.
    std::vector<std::string> Spoken() const;
    int Count(std::string_view entry) const;
    // The console window, rows joined with '\n', UTF-8, trailing blanks removed.
    std::string Screen() { return vb_.Window().ScreenUtf8(); }

    // Script steps, each key sent once the game waits for one. The script keeps its own idea
    // of the cursor: (1, 1) at the start of each phase.
    void Walk(int to_row, int to_col);  // arrow keys to (row, col), rows first
    void WalkTo(int index);             // to card `index`
    void Enter() { Script().Key(platform::vk::kReturn); }
    void EnterAt(int index) {
        WalkTo(index);
        Enter();
    }
    void StartPhase() { row_ = col_ = 1; }
    // Answers "n" to the instructions and `menu_key` to the board menu.
    void ChooseBoard(std::string_view menu_key);
    // ESC at the first key of the review; then, once the play phase waits, `plan` adds the keys
    // of the play phase, knowing the board.
    void ThenPlay(std::function<void(const GameState&)> plan);
    // Keys that find every pair not found yet.
    void FindAllPairs(const GameState& state);
    // Once the game waits again, FindAllPairs on the board as it is then.
    void ThenFindAllPairs();

  private:
    void DrainSounds();

    std::filesystem::path drive_;
    platform::virt::VirtualBackend vb_;
    platform::Paths paths_;
    platform::Profile profile_;
    speech::Config config_;
    console::Console console_;
    wave::WavePlayer player_;
    SilentVoice voice_;
    speech::NoSpeechServer server_;
    speech::SpeechLayer speech_;
    Game game_;
    std::vector<std::string> log_;
    size_t blocksSeen_ = 0;
    int row_ = 1;
    int col_ = 1;
};

}  // namespace game::testing
