// A soak game. The keys are chosen one at a time by a step of the script that runs on the
// program's thread: in a paced game each key waits until the program is idle (it waits for a
// key and nothing else is due), so every key is read by exactly one step of the game and the
// play phase can be followed by the rules' model; in the other games keys also come while the
// program speaks, as a hurried player types ahead. A configuration of long pauses can make one
// card's name last many minutes, and a player would cut it short: a key waits for idle at most
// kPatienceMs, and once one waited that long, or the game has lasted kPacedBudgetMs, every
// further key comes within 400 ms and the game is no longer followed, so that it still ends
// within the time limit and a game that does not is a program that no longer reads its keys.
#include "soak_game.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>

#include "console/braille.h"
#include "fuzz_support.h"
#include "game/object_list.h"
#include "game/texts.h"
#include "platform/text_encoding.h"
#include "play_model.h"
#include "screen_check.h"

namespace fuzz {
namespace {

namespace vk = platform::vk;
using platform::Message;
using platform::MessageKind;
using Random = std::mt19937_64;

constexpr uint64_t kTimeLimitMs = 3ull * 3600 * 1000;
constexpr int kCheckRowsEvery = 8;  // paced steps between two looks at the whole screen
constexpr uint32_t kPatienceMs = 10 * 60 * 1000;
constexpr uint64_t kPacedBudgetMs = 2ull * 3600 * 1000;

int Draw(Random& random, int n) {
    return static_cast<int>(random() % static_cast<uint64_t>(n));
}

bool Chance(Random& random, int percent) {
    return Draw(random, 100) < percent;
}

// ---- KORVAL.INI ----

struct IniLine {
    std::string section;
    std::string key;  // empty for a section line or a remark
    std::string text;
};

std::vector<IniLine> ParseIni(const std::string& ini) {
    std::vector<IniLine> lines;
    std::istringstream in(ini);
    std::string line;
    std::string section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        IniLine parsed{section, "", line};
        if (!line.empty() && line[0] == '[') {
            section = line.substr(1, line.find(']') - 1);
            parsed.section = section;
        } else if (!line.empty() && line[0] != ';' && line.find('=') != std::string::npos) {
            parsed.key = line.substr(0, line.find('='));
        }
        lines.push_back(parsed);
    }
    return lines;
}

std::string RandomNumber(Random& random) {
    static const char* kValues[] = {
        "-2147483648", "-1",    "0",     "1",     "2",          "3",    "5",   "7",     "15", "100",
        "400",         "5000",  "65536", "99999", "2147483647", "0x1F", "$20", "12abc", "",   "abc",
        " 42 ",        "\"9\"", "1e3",   "-0",    "4294967296"};
    return kValues[Draw(random, static_cast<int>(std::size(kValues)))];
}

std::string RandomFolder(Random& random) {
    static const char* kValues[] = {"C:\\nada",
                                    "@\\som\\letras",
                                    "",
                                    "C:\\tarvel\\som",
                                    "..\\..\\..",
                                    "D:\\x",
                                    "C:\\tarvel\\som\\letras\\\\"};
    return kValues[Draw(random, static_cast<int>(std::size(kValues)))];
}

// The value a key takes in a random configuration; the kept value most of the time.
std::string RandomValue(Random& random, const std::string& key, const std::string& kept) {
    if (key == "SAPI") return "N";  // the real speech servers are not part of the soak
    if (!Chance(random, 8)) return kept;
    if (key.starts_with("DIFONES")) return Chance(random, 50) ? "NADA" : "";
    if (key.starts_with("DIR") || key.starts_with("dir") || key == "PGMKORVAL") {
        return RandomFolder(random);
    }
    if (key == "MODO") return std::to_string(Draw(random, 4));
    if (key == "FONTE") return Chance(random, 50) ? "" : std::string(300, 'x');
    if (key == "TABCORES") return Chance(random, 50) ? "15,14,13" : "a,,-1,99999999999,7";
    if (key.starts_with("CORTAFALA") || key.starts_with("RAPIDINHO") || key == "LENTO" ||
        key == "CANTOTELA") {
        return Chance(random, 50) ? "S" : "n\xE3o";
    }
    if (Chance(random, 5)) return std::string(static_cast<size_t>(1 + Draw(random, 400)), '@');
    return RandomNumber(random);
}

std::string RandomIni(Random& random, const std::string& shipped) {
    std::string ini;
    for (const IniLine& line : ParseIni(shipped)) {
        if (line.key.empty()) {
            ini += line.text + "\r\n";
            continue;
        }
        const std::string kept = line.text.substr(line.key.size() + 1);
        ini += line.key + "=" + RandomValue(random, line.key, kept) + "\r\n";
    }
    if (Chance(random, 30))
        ini += "[BRAILLE]\r\nMODO=" + std::to_string(1 + Draw(random, 2)) + "\r\n";
    return ini;
}

// ---- Object list ----

std::string RandomWord(Random& random, const std::vector<std::string>& shipped) {
    switch (Draw(random, 10)) {
        case 0:
            return std::string(static_cast<size_t>(21 + Draw(random, 200)), 'a' + Draw(random, 26));
        case 1:
            return "";
        case 2:
            return "p\xC3\xA3o \xC3\xA0 ma\xC3\xA7\xC3\xA3 \xE2\x82\xAC";  // UTF-8
        case 3: {
            std::string bytes;
            for (int i = Draw(random, 12); i > 0; --i)
                bytes += static_cast<char>(1 + Draw(random, 255));
            std::erase_if(bytes, [](char c) { return c == '\r' || c == '\n' || c == 26; });
            return bytes;
        }
        default:
            return shipped[static_cast<size_t>(Draw(random, static_cast<int>(shipped.size())))];
    }
}

struct ObjectList {
    bool missing = false;
    std::string bytes;
};

ObjectList RandomObjectList(Random& random, const std::vector<std::string>& shipped) {
    ObjectList list;
    int lines = 10 + Draw(random, 60);
    switch (Draw(random, 12)) {
        case 0:
            list.missing = true;
            return list;
        case 1:
            lines = 0;
            break;
        case 2:
            lines = 1;
            break;
        case 3:
            lines = 2 + Draw(random, 8);  // too short for every board
            break;
        case 4:
            lines = 251 + Draw(random, 20);
            break;
        case 5:
            lines = 250;
            break;
        default:
            break;
    }
    const bool plain = Chance(random, 50);  // shipped words only
    for (int i = 0; i < lines; ++i) {
        list.bytes +=
            plain ? shipped[static_cast<size_t>(i) % shipped.size()] : RandomWord(random, shipped);
        list.bytes += Chance(random, 90) ? "\r\n" : (Chance(random, 50) ? "\n" : "\r");
    }
    if (Chance(random, 5)) list.bytes = "\xEF\xBB\xBF" + list.bytes;
    return list;
}

// ---- Keys ----

// One key of the player, and what the game's key reader makes of it (`ch`, `code`).
struct Key {
    std::vector<Message> messages;
    bool ends = false;     // the close button, a quit message, Ctrl+Break
    bool quits = false;    // ends with exit code 255
    bool readable = true;  // reaches the game as ch and code
    uint8_t ch = 0;
    uint8_t code = 0;
};

Key Press(uint32_t virtual_key, uint8_t mods, uint8_t ch, uint8_t code) {
    Key key;
    key.messages = platform::virt::KeyPressMessages(virtual_key, mods);
    for (const Message& m : platform::virt::KeyReleaseMessages(virtual_key, mods))
        key.messages.push_back(m);
    key.ch = ch;
    key.code = code;
    return key;
}

Key Arrow(Random& random) {
    static const std::pair<uint32_t, uint8_t> kArrows[] = {
        {vk::kUp, 72}, {vk::kDown, 80}, {vk::kRight, 77}, {vk::kLeft, 75}};
    const auto& [key, code] = kArrows[Draw(random, 4)];
    return Press(key, 0, 0, code);
}

// A chord of the six-key Braille keyboard: its keys pressed one by one, released together.
Key BrailleChord(Random& random) {
    static const uint32_t kDots[] = {'F', 'D', 'S', 'J', 'K', 'L'};
    Key key;
    std::vector<uint32_t> held;
    for (uint32_t dot : kDots) {
        if (Chance(random, 40)) held.push_back(dot);
    }
    if (held.empty()) held.push_back(kDots[Draw(random, 6)]);
    for (uint32_t dot : held) {
        for (const Message& m : platform::virt::KeyPressMessages(dot, 0))
            key.messages.push_back(m);
    }
    for (uint32_t dot : held) {
        for (const Message& m : platform::virt::KeyReleaseMessages(dot, 0))
            key.messages.push_back(m);
    }
    key.readable = false;  // what it types depends on the Braille mode
    return key;
}

Key Letter(Random& random) {
    const int i = Draw(random, 36);
    if (i < 26)
        return Press(vk::kA + static_cast<uint32_t>(i), 0, static_cast<uint8_t>('a' + i), 32);
    return Press(vk::k0 + static_cast<uint32_t>(i - 26), 0, static_cast<uint8_t>('0' + i - 26), 32);
}

// Any key a player may press; `paced` games keep the ending keys for their end.
Key RandomKey(Random& random, bool paced) {
    const int kind = Draw(random, 100);
    if (kind < 35) return Arrow(random);
    if (kind < 50) return Press(vk::kReturn, 0, 13, 32);
    if (kind < 54) return Press(vk::kEscape, 0, 27, 32);
    if (kind < 58) return Press('K', 0, 'k', 32);
    if (kind < 62) return Press('L', 0, 'l', 32);
    if (kind < 65) return Press(vk::kF1 + 7, 0, 0, 66);  // F8: the time
    if (kind < 80) return Letter(random);
    if (kind < 88) return BrailleChord(random);
    if (kind < 94) {
        // The Braille mode keys: Ctrl+Alt+F11 steps the mode, Ctrl+Shift+F12 ends it.
        Key key = Press(
            Chance(random, 70) ? vk::kF11 : vk::kF12,
            platform::kModCtrl | (Chance(random, 50) ? platform::kModAlt : platform::kModShift), 0,
            0);
        key.readable = false;
        return key;
    }
    if (kind < 97 || paced) {
        static const uint32_t kUnused[] = {vk::kHome,   vk::kEnd,    vk::kPrior, vk::kNext,
                                           vk::kInsert, vk::kDelete, vk::kTab,   vk::kF1,
                                           vk::kF10,    vk::kF12,    vk::kBack,  vk::kPause};
        Key key = Press(kUnused[Draw(random, static_cast<int>(std::size(kUnused)))], 0, 0, 0);
        key.readable = false;  // keys the game gives no meaning
        return key;
    }
    Key key;
    key.ends = true;
    key.readable = false;
    switch (Draw(random, 3)) {
        case 0:
            key.messages = {Message{MessageKind::Close}};
            break;
        case 1:
            key.messages = {Message{MessageKind::Quit}};
            key.quits = true;
            break;
        default:
            key = Press(vk::kCancel, platform::kModCtrl, 0, 0);  // Ctrl+Break
            key.ends = key.quits = true;
            key.readable = false;
            break;
    }
    return key;
}

// The key that brings a player who knows the board one step nearer to its next pair: the
// first card not found yet, then its partner; now and then a key at random instead.
Key SeekingKey(Random& random, const game::GameState& state) {
    if (Chance(random, 10)) return RandomKey(random, true);
    const auto found = [&state](int i) {
        return state.found[static_cast<size_t>(i)] == state.board[static_cast<size_t>(i)];
    };
    int target = 0;
    if (state.comparePending) {
        const std::string& word = state.board[static_cast<size_t>(state.firstIndex)];
        for (int i = 1; i <= state.cardCount && target == 0; ++i) {
            if (i != state.firstIndex && !found(i) && state.board[static_cast<size_t>(i)] == word) {
                target = i;
            }
        }
    }
    for (int i = 1; i <= state.cardCount && target == 0; ++i) {
        if (!found(i)) target = i;
    }
    if (target == 0) return Press(vk::kReturn, 0, 13, 32);
    const int row = (target - 1) / state.cols + 1;
    const int col = (target - 1) % state.cols + 1;
    if (row < state.cursorRow) return Press(vk::kUp, 0, 0, 72);
    if (row > state.cursorRow) return Press(vk::kDown, 0, 0, 80);
    if (col < state.cursorCol) return Press(vk::kLeft, 0, 0, 75);
    if (col > state.cursorCol) return Press(vk::kRight, 0, 0, 77);
    return Press(vk::kReturn, 0, 13, 32);
}

// Every character a key of the soak may type: letters, digits, and the Braille keyboard's.
std::string EchoedCharacters() {
    std::string echoed = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ";
    for (const uint8_t c : console::kBrailleTable) {
        echoed += static_cast<char>(c);
        echoed += platform::UpperCp1252(static_cast<char>(c));
    }
    return echoed;
}

// ---- The game ----

class SoakGame {
  public:
    explicit SoakGame(const SoakSetup& setup);
    SoakReport Play();

  private:
    void WriteDrive();
    void NextKey();
    void Follow();
    void LookAtScreen();
    void Finding(const std::string& what);

    const SoakSetup& setup_;
    Random random_;
    SoakReport report_;
    platform::testing::ScratchFolder drive_;
    std::unique_ptr<VirtualProgram> run_;
    std::vector<std::string> words_;  // the object list as the game reads it
    bool wordsWritable_ = true;       // no word moves the write position back
    std::optional<PlayModel> model_;
    std::optional<Key> lastPlayKey_;  // sent in the play phase, not yet followed
    std::vector<std::string> spoken_;
    uint64_t lastKeyMs_ = 0;
    int keysLeft_ = 0;
    bool seeking_ = false;  // plays to win once the play phase starts (paced games only)
    bool quitSent_ = false;
    int step_ = 0;
};

SoakGame::SoakGame(const SoakSetup& setup) : setup_(setup), random_(setup.seed) {
    report_.seed = setup.seed;
    report_.paced = Chance(random_, 50);
    keysLeft_ = 20 + Draw(random_, 400);
    seeking_ = report_.paced && Chance(random_, 50);
    if (seeking_) keysLeft_ += 600;
}

void SoakGame::WriteDrive() {
    if (!setup_.fixedIni.empty()) {
        drive_.Write("WINDOWS/KORVAL.INI", setup_.fixedIni);
    } else if (!Chance(random_, 3)) {
        drive_.Write("WINDOWS/KORVAL.INI", RandomIni(random_, setup_.shippedIni));
    }
    ObjectList list;
    if (setup_.fixedList.empty()) {
        list = RandomObjectList(random_, setup_.shippedWords);
    } else {
        list.bytes = setup_.fixedList;
    }
    if (!list.missing) drive_.Write("tarvel/duplora.mem", list.bytes);
    words_ = game::ReadObjectLines(list.bytes);
    wordsWritable_ = std::none_of(words_.begin(), words_.end(), [](const std::string& w) {
        return w.find('\b') != std::string::npos;
    });
    drive_.MakeFolder("tarvel");
    std::filesystem::create_symlink(setup_.voiceDrive + "/tarvel/som",
                                    drive_.Path() + "/tarvel/som");
}

void SoakGame::Finding(const std::string& what) {
    report_.findings.push_back(what);
}

// The rules' model takes the key the game read last and must agree with the game.
void SoakGame::Follow() {
    const game::GameState& state = run_->program.game.State();
    if (model_ && lastPlayKey_) {
        if (lastPlayKey_->readable) model_->Key(lastPlayKey_->ch, lastPlayKey_->code);
        const std::string differs = model_->Differs(state);
        if (!differs.empty()) {
            Finding("play phase: " + differs);
            model_.reset();  // one finding a game is enough to follow it up
        }
    }
    lastPlayKey_.reset();
    if (!model_ && state.playing && report_.findings.empty() && !report_.hurried)
        model_.emplace(state);
}

void SoakGame::LookAtScreen() {
    const console::Console& console = run_->program.console;
    const auto& chars = console.State().screenChars;
    const ScreenCheck check(words_, EchoedCharacters());
    for (int row = 0; row < console::kRows; ++row) {
        std::string held(chars.data() + row * console::kColumns, console::kColumns);
        std::replace(held.begin(), held.end(), '\0', ' ');
        if (run_->backend.Window().RowText(row) != held) {
            Finding("the window shows row " + std::to_string(row) +
                    " other than the console holds");
            return;
        }
        held.erase(held.find_last_not_of(' ') + 1);
        if (const std::string why = check.CheckRow(held); !why.empty()) {
            Finding(why);
            return;
        }
    }
}

void SoakGame::NextKey() {
    ++step_;
    const bool starting_failed =
        run_->backend.Window().Shows("Erro de inicializa\xC3\xA7\xC3\xA3o");
    const uint64_t now = run_->backend.NowMs();
    if (step_ > 1 && (now - lastKeyMs_ >= kPatienceMs || now >= kPacedBudgetMs)) {
        report_.hurried = true;
        model_.reset();
    }
    lastKeyMs_ = now;
    if (report_.paced && !report_.hurried) {
        Follow();
        if (wordsWritable_ && !starting_failed && step_ % kCheckRowsEvery == 0) LookAtScreen();
    }
    const game::GameState& state = run_->program.game.State();
    Key key = keysLeft_ > 0 && seeking_ && state.playing ? SeekingKey(random_, state)
              : keysLeft_ > 0                            ? RandomKey(random_, report_.paced)
              : (starting_failed || Chance(random_, 50)) ? Press(vk::kReturn, 0, 13, 32)
                                                         : Press(vk::kEscape, 0, 27, 32);
    if (keysLeft_ <= -40) {
        key = Key{};
        key.messages = {Message{MessageKind::Close}};
        key.ends = true;
        key.readable = false;
    }
    --keysLeft_;
    quitSent_ = quitSent_ || key.quits;
    if (state.playing) lastPlayKey_ = key;
    for (const Message& m : key.messages)
        run_->backend.Host().Post(m);
    report_.keys += 1;

    platform::virt::ScriptBuilder& script = run_->backend.Script();
    if (!report_.hurried && (report_.paced || Chance(random_, 50))) {
        script.WhenIdleOrAfterMs(kPatienceMs);
    } else {
        script.AfterMs(static_cast<uint32_t>(Draw(random_, 400)));
    }
    script.Call([this] { NextKey(); });
}

SoakReport SoakGame::Play() {
    WriteDrive();
    run_ = std::make_unique<VirtualProgram>(drive_.Path());
    run_->backend.SetTimeLimitMs(kTimeLimitMs);
    run_->program.speech.SetSpeakObserver(
        [this](std::string_view text) { spoken_.emplace_back(text); });
    run_->backend.Script().WhenIdle().Call([this] { NextKey(); });
    const platform::virt::RunResult result =
        run_->backend.Run([this] { run_->program.game.RunGame(); }, false);
    report_.exitCode = result.exitCode;

    if (result.stalled) Finding("the game did not end: " + result.why);
    if (result.exitCode != 0 && result.exitCode != 255 && !result.stalled) {
        Finding("the game ended with exit code " + std::to_string(result.exitCode));
    }
    if (result.exitCode == 255 && !quitSent_) Finding("exit code 255 without a quit");

    const std::string score_prefix(game::text::kScorePrefix);
    const auto score = std::find_if(spoken_.begin(), spoken_.end(), [&](const std::string& t) {
        return t.starts_with(score_prefix);
    });
    report_.won = score != spoken_.end();
    if (report_.won && model_) {
        Follow();
        const std::string expected = score_prefix + std::to_string(model_->Attempts()) +
                                     std::string(game::text::kScoreSuffix);
        if (*score != expected) {
            Finding("the score says \"" + platform::Cp1252ToUtf8(*score) + "\", the rules " +
                    std::to_string(model_->Attempts()));
        }
        if (!model_->Won()) Finding("the win was announced with cards left");
    }
    report_.ending = result.stalled                       ? "stalled"
                     : report_.won                        ? "won"
                     : result.exitCode == 255             ? "quit"
                     : run_->program.game.State().playing ? "ended in play"
                                                          : "ended before play";
    return report_;
}

}  // namespace

SoakReport PlaySoakGame(const SoakSetup& setup) {
    SoakGame game(setup);
    return game.Play();
}

}  // namespace fuzz
