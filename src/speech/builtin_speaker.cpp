// The built-in speaking path. The text is consumed from its front, one piece at a time; each
// piece is played to its end before the next begins, and a waiting key ends the whole call.
#include "speech/builtin_speaker.h"

#include <string>

#include "speech/speech_layer.h"

namespace speech {
namespace {

// TranslateText takes at most this many characters at a time.
constexpr size_t kTranslateLimit = 999;
constexpr int kRepeatsBeforeClick = 3;

bool IsLetter(uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
}
bool IsWordChar(uint8_t c) {
    return c == ' ' || IsLetter(c);
}
bool IsNumberStart(uint8_t c) {
    return c >= '1' && c <= '9';
}
bool IsNumberBody(uint8_t c) {
    return (c >= '0' && c <= '9') || c == '-';
}
bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

uint8_t UpperForWww(uint8_t c) {
    if ((c >= 'a' && c <= 'z') || c >= 224) return static_cast<uint8_t>(c - 32);
    return c;
}

bool IsWww(std::string_view run) {
    if (run.size() != 3) return false;
    for (char c : run) {
        if (UpperForWww(static_cast<uint8_t>(c)) != 'W') return false;
    }
    return true;
}

size_t RunLength(std::string_view text, size_t from, bool (*member)(uint8_t)) {
    size_t end = from;
    while (end < text.size() && member(static_cast<uint8_t>(text[end])))
        ++end;
    return end - from;
}

// Where to cut a run longer than the translator takes: at the last blank of the first
// kTranslateLimit characters, so no word is split, else at the limit itself.
size_t TranslatePieceLength(std::string_view run) {
    if (run.size() <= kTranslateLimit) return run.size();
    const size_t blank = run.rfind(' ', kTranslateLimit - 1);
    return blank != std::string_view::npos && blank > 0 ? blank : kTranslateLimit;
}

}  // namespace

BuiltInSpeaker::BuiltInSpeaker(SpeechLayer& layer, PhoneticVoice& voice)
    : layer_(layer), voice_(voice) {}

void BuiltInSpeaker::SpeakBuiltIn(std::string_view input) {
    const std::string text = std::string(input) + ' ';
    SpeechState& state = layer_.State();
    RecordedSounds& sounds = layer_.Sounds();
    console::Console& console = layer_.Console();
    state.stopRequested = false;
    uint8_t last_symbol = ' ';
    int repeats = 0;
    size_t pos = 0;

    while (!state.stopRequested && pos < text.size()) {
        if (console.KeyWaiting()) {
            layer_.StopSpeech();
            return;
        }
        // Every leading zero of a number is said on its own.
        while (pos < text.size() && text[pos] == '0') {
            sounds.PlaySound("_zero");
            ++pos;
        }
        if (pos >= text.size()) break;
        const auto first = static_cast<uint8_t>(text[pos]);

        if (IsNumberStart(first)) {
            const std::string run = text.substr(pos, RunLength(text, pos, IsNumberBody));
            pos += run.size();
            if (run.find('-') != std::string::npos || run.size() >= 7) {
                sounds.Spell(run);
            } else {
                layer_.Numbers().SpeakNumberWords(NumberWords(std::stoul(run)), false);
            }
        } else if (IsWordChar(first)) {
            const std::string_view run =
                std::string_view(text).substr(pos, RunLength(text, pos, IsWordChar));
            pos += run.size();
            if (IsWww(run)) {
                sounds.Spell(run);
            } else {
                SpeakWords(run);
            }
            // A hyphen inside a compound word is silent.
            if (pos + 1 < text.size() && text[pos] == '-' &&
                IsLetter(static_cast<uint8_t>(text[pos + 1]))) {
                ++pos;
            }
        } else {
            SpeakSymbol(std::string_view(text).substr(pos), last_symbol, repeats);
            ++pos;
        }
    }
}

void BuiltInSpeaker::SpeakWords(std::string_view run) {
    // A run longer than the translator takes is spoken in pieces, none of it lost.
    while (!run.empty()) {
        const size_t length = TranslatePieceLength(run);
        voice_.SpeakPhonetic(voice_.TranslateText(run.substr(0, length)), false);
        run.remove_prefix(length);
        if (layer_.State().stopRequested) return;
    }
}

void BuiltInSpeaker::SpeakSymbol(std::string_view rest, uint8_t& last_symbol, int& repeats) {
    RecordedSounds& sounds = layer_.Sounds();
    const auto symbol = static_cast<uint8_t>(rest.front());
    bool as_blank = false;
    // The fifth of a run of equal symbols, letters in between or not, becomes a click.
    if (symbol == last_symbol) {
        ++repeats;
        if (repeats > kRepeatsBeforeClick) {
            sounds.Tick();
            as_blank = true;
        }
    } else {
        repeats = 0;
        last_symbol = symbol;
    }

    if (symbol == '-') {
        const uint8_t next = rest.size() < 3 ? ' ' : static_cast<uint8_t>(rest[1]);
        if (next == ' ' || next == '-') {
            PunctuationPause(rest);
        } else if (IsDigit(next)) {
            sounds.PlaySound("_MENOS");
        } else {
            sounds.SayChar('-');
        }
        return;
    }
    if (rest.substr(0, 3) == "://") {
        sounds.Spell(":");
        return;
    }
    const uint8_t choice = as_blank ? ' ' : symbol;
    switch (choice) {
        case '(':
        case ')':
        case ',':
        case '.':
        case ':':
        case ';':
            PunctuationPause(rest);
            break;
        case ' ':
        case '\t':
            break;
        default:
            if (!layer_.Console().KeyWaiting()) sounds.SayChar(choice);
            break;
    }
}

void BuiltInSpeaker::PunctuationPause(std::string_view rest) {
    if (rest.empty() || layer_.Console().KeyWaiting()) return;
    while (layer_.SpeechBusy())
        layer_.WaitMessage();
    const char mark = rest.front();
    layer_.Sounds().SayChar(static_cast<uint8_t>(mark));
    const SpeechState& state = layer_.State();
    const bool blank_after = rest.size() > 1 && rest[1] == ' ';
    switch (mark) {
        case '(':
        case ')':
        case ':':
        case ';':
            Pause(state.pauseColon);
            break;
        case ',':
        case '-':
            if (blank_after) Pause(state.pauseComma);
            break;
        case '.':
            if (blank_after) Pause(state.pauseFullStop);
            break;
        default:
            break;
    }
}

void BuiltInSpeaker::Pause(int milliseconds) {
    const int steps = milliseconds / 50;
    for (int i = 0; i < steps; ++i) {
        if (!layer_.Console().KeyWaiting()) layer_.Console().DelayMs(50);
    }
}

}  // namespace speech
