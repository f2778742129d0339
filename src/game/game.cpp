// The game's flow (start-up, the object list, the instructions, the board menu, the two phases
// and the end) and the single-key steps of the review and play phases.
#include "game/game.h"

#include <string>
#include <utility>

#include "game/texts.h"

namespace game {

namespace {

// Enter and Escape arrive as characters in ch. The four arrow values are compared with code in
// MoveCursor.
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kUp = 72;
constexpr uint8_t kDown = 80;
constexpr uint8_t kRight = 77;
constexpr uint8_t kLeft = 75;

// Only ASCII a to z are raised, so the letter commands accept either case.
uint8_t UpCase(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}

size_t At(int index) {
    return static_cast<size_t>(index);
}

}  // namespace

Game::Game(speech::SpeechLayer& speech, platform::Paths& paths, std::function<uint32_t()> seed)
    : speech_(speech), console_(speech.Console()), paths_(paths), random_(std::move(seed)) {}

void Game::RunGame() {
    StartUp();
    LoadObjectList();

    console_.ClearScreen();
    speech_.WriteLnSpeak(text::kAskInstructions);
    uint8_t ch = 0;
    uint8_t code = 0;
    speech_.ReadKeySpoken(ch, code);
    // Only S, in either case, opens the instructions. Any other key goes straight on to the board
    // menu.
    if (UpCase(ch) == 'S') ShowInstructions();

    speech_.WriteLnSpeak(text::kGenerating);
    ChooseAndBuildBoard();

    console_.ClearScreen();
    speech_.WriteLnSpeak(text::kReviewHelp);
    // Review starts on the top-left card. cursorIndex is refreshed by MoveCursor on the first key
    // of the phase.
    state_.cursorRow = 1;
    state_.cursorCol = 1;
    state_.reviewing = true;
    while (state_.reviewing)
        ReviewStep();

    // The cursor index is set again by the first cursor operation of the phase.
    state_.playing = true;
    state_.cursorRow = 1;
    state_.cursorCol = 1;
    while (state_.playing)
        PlayStep();
    console_.CloseConsoleAndExit();
}

void Game::StartUp() {
    speech_.StartSpeech(0, "");
    // If the sound folder cannot be made the current directory, the run stops with its own exit
    // code.
    if (!paths_.SetCurrentDirectory(kSoundFolder)) {
        StopWithError(std::string(text::kSoundFolderMissing) + std::string(kSoundFolder),
                      kExitSoundFolderMissing);
    }
    console_.ClearScreen();
    console_.SetTitle(text::kTitle);
    speech_.WriteLnSpeak(text::kFirstLine);
    WriteEmptyLine();
}

void Game::ShowInstructions() {
    console_.ClearScreen();
    for (std::string_view line : text::kInstructions) {
        if (line.empty()) {
            WriteEmptyLine();
        } else {
            speech_.WriteLnSpeak(line);
        }
    }
}

void Game::EndGame() {
    console_.ClearScreen();
    speech_.WriteLnSpeak(text::kThanks);
    speech_.WriteLnSpeak(text::kEnd);
    speech_.ShutdownSpeech();
    console_.CloseConsoleAndExit();
}

void Game::LoadObjectList() {
    ObjectList list = LoadObjectFile(paths_, kObjectListFile);
    // Every status except Loaded is handed to EndWithMessage or StopWithError.
    switch (list.status) {
        case ObjectListStatus::Missing:
            EndWithMessage(text::kListMissing);
        case ObjectListStatus::TooLong:
            EndWithMessage(text::kListTooLong);
        case ObjectListStatus::SingleLine:
            EndWithMessage(text::kListEmpty);
        case ObjectListStatus::Unreadable:
            StopWithError(std::string(text::kListUnreadable) + std::string(kObjectListFile),
                          kExitObjectListUnreadable);
        case ObjectListStatus::Loaded:
            break;
    }
    // objectCount counts the real lines, while objectList gets an empty entry at index 0. Line N
    // then sits at index N, matching the 1-based starting line from DrawStartingLine.
    state_.objectCount = static_cast<int>(list.lines.size());
    state_.objectList.assign(1, std::string());
    for (std::string& line : list.lines)
        state_.objectList.push_back(std::move(line));
}

void Game::ChooseAndBuildBoard() {
    speech_.WriteLnSpeak(text::kChooseBoard);
    WriteEmptyLine();
    speech_.WriteLnSpeak(text::kPress);
    WriteEmptyLine();
    for (std::string_view line : text::kBoardMenu)
        speech_.WriteLnSpeak(line);

    uint8_t ch = 0;
    uint8_t code = 0;
    speech_.ReadKeySpoken(ch, code);
    // Any key other than 2 or 3 gives the 4x4 board.
    SetShape(state_, ShapeForKey(ch));
    // With fewer lines no starting line exists and the draw would never end.
    if (!HasEnoughObjects(state_)) EndWithMessage(text::kListTooShort);

    // The board gets one shuffle pass per card: 16, 30 or 54 passes, depending on the shape.
    FillBoard(state_, DrawStartingLine(state_, random_));
    for (int pass = 0; pass < state_.cardCount; ++pass)
        ShufflePass();
}

void Game::ShufflePass() {
    game::ShufflePass(state_, random_);
}

void Game::MoveCursor(uint8_t /*ch*/, uint8_t code) {
    GameState& s = state_;
    speech::RecordedSounds& sounds = speech_.Sounds();
    // Computing the index before the move lets a bump speak the card the cursor is already on. For
    // example, row 2, column 3 on a board of 5 columns is card 8.
    s.cursorIndex = (s.cursorRow - 1) * s.cols + s.cursorCol;
    // Against a border nothing moves: the bump, then the card is said as after a move.
    auto bump = [&] {
        sounds.Bump();
        SayFound();
    };
    switch (code) {
        case kUp:
            if (s.cursorRow == 1) return bump();
            --s.cursorRow;
            break;
        case kDown:
            if (s.cursorRow == s.rows) return bump();
            ++s.cursorRow;
            break;
        case kRight:
            if (s.cursorCol == s.cols) return bump();
            ++s.cursorCol;
            break;
        case kLeft:
            if (s.cursorCol == 1) return bump();
            --s.cursorCol;
            break;
        // A key that is not an arrow leaves the cursor where it is, with no tick and no speech.
        default:
            return;
    }
    sounds.Tick();
    s.cursorIndex = (s.cursorRow - 1) * s.cols + s.cursorCol;
}

void Game::ReviewStep() {
    uint8_t ch = 0;
    uint8_t code = 0;
    speech_.ReadKeySpoken(ch, code);
    // The step still finishes after Escape: Escape is neither L nor K, so it reaches MoveCursor,
    // which ignores it, and the current card's word is spoken.
    if (ch == kEscape) state_.reviewing = false;
    if (UpCase(ch) == 'L') {
        SayNumberLine(state_.cursorRow);
    } else if (UpCase(ch) == 'K') {
        SayNumberLine(state_.cursorCol);
    } else {
        MoveCursor(ch, code);
        // Review speaks the board's own word, so every card can be heard before play starts.
        speech_.WriteLnSpeak(state_.board[At(state_.cursorIndex)]);
    }
}

void Game::PlayStep() {
    // Because the check comes before the key is read, a win is noticed at the start of the step
    // after the last pair is matched.
    CheckWin();
    uint8_t ch = 0;
    uint8_t code = 0;
    speech_.ReadKeySpoken(ch, code);
    if (ch == kEscape) EndGame();
    // In play the number leaves the line open.
    if (UpCase(ch) == 'K') return speech_.WriteSpeakNumber(state_.cursorCol);
    if (UpCase(ch) == 'L') return speech_.WriteSpeakNumber(state_.cursorRow);

    // Play speaks found, which holds a word only where CompareOrMark stored a matched pair, so an
    // unmatched card reveals nothing of the board.
    MoveCursor(ch, code);
    SayFound();
    CompareOrMark(ch);
}

// Enter unmarks the marked card, turns the second card and compares, or marks a first card;
// a marked card under the cursor says its word.
void Game::CompareOrMark(uint8_t ch) {
    GameState& s = state_;
    if (ch == kEnter) {
        // Enter on the marked card itself unmarks it and counts an attempt.
        if (s.firstMarked && s.firstIndex == s.cursorIndex) {
            ++s.attempts;
            s.firstMarked = false;
            speech_.Sounds().Bump();
            speech_.WriteLnSpeak(s.board[At(s.firstIndex)]);
            s.comparePending = false;
            return;
        }
        // A second Enter on another card records and speaks that card before the comparison below.
        if (s.firstMarked) {
            s.secondIndex = s.cursorIndex;
            s.secondWord = s.board[At(s.cursorIndex)];
            speech_.WriteLnSpeak(s.board[At(s.secondIndex)]);
        }
        if (s.comparePending) {
            s.comparePending = false;
            const std::string& first = s.board[At(s.firstIndex)];
            // In the shown code the board is not written during play, so first equals firstWord.
            // The test therefore comes down to whether the two cards carry the same word.
            if (first == s.firstWord && first == s.secondWord) {
                s.found[At(s.firstIndex)] = first;
                s.found[At(s.secondIndex)] = s.board[At(s.secondIndex)];
                speech_.Sounds().PlaySound("ACERTO");
                speech_.WriteLnSpeak(s.firstWord);
            } else {
                ++s.attempts;
                // A miss counts an attempt and drops the mark, so the next Enter marks a fresh
                // first card. A match adds nothing to attempts.
                s.firstMarked = false;
                speech_.Sounds().Bump();
            }
            // After a match firstMarked stays set with nothing pending. The next Enter on another
            // card therefore passes through the second-card block above and then marks that card
            // as the new first.
            return;
        }
        // With nothing pending, Enter marks the card under the cursor. The check below then speaks
        // its word because the cursor is on it.
        s.firstMarked = true;
        s.firstIndex = s.cursorIndex;
        s.firstWord = s.board[At(s.cursorIndex)];
        s.comparePending = true;
    }
    if (s.firstMarked && s.firstIndex == s.cursorIndex) {
        speech_.WriteLnSpeak(s.board[At(s.firstIndex)]);
    }
}

void Game::CheckWin() {
    int count = 0;
    // A card counts once found holds the same string as the board at its index, and all cardCount
    // cards must agree.
    for (int i = 1; i <= state_.cardCount; ++i) {
        if (state_.found[At(i)] == state_.board[At(i)]) ++count;
    }
    if (count == state_.cardCount) {
        state_.playing = false;
        AnnounceWin();
    }
}

void Game::AnnounceWin() {
    console_.ClearScreen();
    speech_.Sounds().PlaySound("GANHOU");
    // The score is attempts, that is, misses plus unmarked first cards.
    speech_.WriteLnSpeak(std::string(text::kScorePrefix) + std::to_string(state_.attempts) +
                         std::string(text::kScoreSuffix));
    EndGame();
}

void Game::WriteEmptyLine() {
    console_.Out().WriteLine();
}

void Game::SayFound() {
    speech_.WriteLnSpeak(state_.found[At(state_.cursorIndex)]);
}

void Game::SayNumberLine(int n) {
    speech_.WriteLnSpeak(std::to_string(n));
}

void Game::EndWithMessage(std::string_view message) {
    speech_.WriteLnSpeak(message);
    EndGame();
}

// A run that cannot go on: the reason on the screen and aloud, then a non-zero exit through the
// console, which restores the terminal.
void Game::StopWithError(const std::string& line, int exit_code) {
    speech_.WriteLnSpeak(line);
    speech_.ShutdownSpeech();
    console_.CloseConsoleAndExit(exit_code);
}

}  // namespace game
