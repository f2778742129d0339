// The speech layer's face and its start-up: every line the program shows goes through
// WriteLnSpeak, every key through ReadKeySpoken, and the configuration decides whether a
// speech server or the built-in path speaks.
#include "speech/speech_layer.h"

#include <algorithm>
#include <string>

namespace speech {
namespace {

constexpr uint8_t kF8Code = 66;
constexpr const char* kIniFile = "KORVAL.INI";
constexpr const char* kDefaultLettersFolder = "c:\\tarvel\\som\\letras\\";

std::string WithBackslash(std::string folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// An integer value of the configuration; `fallback` when the text does not convert cleanly.
long IntegerOr(const std::string& text, long fallback) {
    bool valid = false;
    const long value = ParseInteger(text, valid);
    return valid ? value : fallback;
}

// The number formed before the first bad character, whatever follows it.
long LeadingInteger(const std::string& text) {
    bool valid = false;
    return ParseInteger(text, valid);
}

// Bounds of the synthesizer keys of one speed; a value outside is taken as the nearest bound,
// so that no setting makes a pause of hours or a cut that plays a unit on into the next ones.
//   CORTEFON, SOBRAFON                         0 to 65 535 samples (the longest a unit can be)
//   INTERPAL                                   0 to 55 125 samples (5 seconds)
//   PAUSAPONTO, PAUSAVIRG, PAUSADOISPONTOS     0 to 5 000 ms
constexpr long kMostCut = 65535;
constexpr long kMostGap = 55125;
constexpr long kMostPauseMs = 5000;

long Bounded(long value, long most) {
    return std::clamp(value, 0L, most);
}

// A name from the configuration for a line of the console: a control byte would move the write
// position (a CR overwrites the line's start), so each shows as "?".
std::string Visible(std::string text) {
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 32) c = '?';
    }
    return text;
}

}  // namespace

SpeechLayer::SpeechLayer(const SpeechParts& parts)
    : console_(parts.console),
      paths_(parts.paths),
      player_(parts.player),
      config_(parts.config),
      database_(parts.database),
      server_(parts.server),
      sounds_(*this),
      numbers_(*this),
      builtIn_(*this, parts.voice) {}

void SpeechLayer::WriteSpeak(std::string_view text) {
    console_.Out().Write(text);
    Speak(text);
}

void SpeechLayer::WriteLnSpeak(std::string_view text) {
    WriteSpeak(text);
    console_.Out().WriteLine();
}

void SpeechLayer::WriteSpeakNumber(long n) {
    WriteSpeak(std::to_string(n));
}

void SpeechLayer::Speak(std::string_view text) {
    // The record holds what began to be spoken, so a text silenced by a waiting key is left out.
    if (speakObserver_ && !console_.KeyWaiting()) speakObserver_(text);
    if (state_.serverActive && server_.ServerLost()) LeaveLostServer();
    if (!state_.serverActive) {
        builtIn_.SpeakBuiltIn(text);
        return;
    }
    while (SpeechBusy())
        console_.WaitMessage();
    if (console_.KeyWaiting()) return;
    server_.ServerSpeak(text);
    if (server_.ServerLost()) {
        // The server stopped answering with this text: the built-in voice says it.
        LeaveLostServer();
        builtIn_.SpeakBuiltIn(text);
        return;
    }
    state_.serverSpoke = true;
}

// A server whose engine went away would leave the player in silence for the rest of the game:
// the built-in voice, loaded at start-up all the same, speaks from now on.
void SpeechLayer::LeaveLostServer() {
    server_.ServerClose();
    state_.serverActive = false;
    state_.serverSpoke = false;
}

bool SpeechLayer::SpeechBusy() {
    if (console_.KeyWaiting()) {
        StopSpeech();
        return false;
    }
    if (state_.serverActive) return player_.IsPlaying() || server_.ServerBusy(0);
    return player_.IsPlaying();
}

void SpeechLayer::WaitServerSpeech() {
    if (!state_.serverSpoke) return;
    while (SpeechBusy())
        console_.WaitMessage();
    state_.serverSpoke = false;
}

void SpeechLayer::StopSpeech() {
    player_.StopPlayback();
    state_.stopRequested = true;
    if (state_.serverActive && (server_.ServerBusy(0) || state_.serverType == 3)) {
        server_.ServerStop();
    }
    platform::Message wake;
    wake.kind = platform::MessageKind::Wake;
    wake.wparam = platform::kWakeStopSpeech;
    console_.PostMessage(wake);
}

void SpeechLayer::ReadKeySpoken(uint8_t& ch, uint8_t& code) {
    for (;;) {
        while (SpeechBusy())
            console_.WaitMessage();
        code = 32;
        ch = console_.GetKey();
        if (ch == 0) {
            code = console_.GetKey();
            // Ctrl+Alt+Q, W and E may also type a character of the keyboard layout; it follows.
            if (code == 16 || code == 17 || code == 18) ch = console_.GetKey();
        }
        if (ch == 0 && code == kF8Code) {
            numbers_.SayTime();
            continue;
        }
        if (ch == 222 || ch == 223 || ch < 32) return;
        sounds_.SayChar(ch);
        console_.Out().Write(std::string(1, static_cast<char>(ch)));
        return;
    }
}

void SpeechLayer::SetSynthParameters(int speed) {
    const std::string n = std::to_string(speed);
    auto read = [&](const char* key) { return config_.ReadConfig("SINTETIZADOR", key + n); };
    database_.SetBaseName(read("DIFONES").substr(0, 8));
    const auto cortefon = static_cast<int32_t>(Bounded(LeadingInteger(read("CORTEFON")), kMostCut));
    const auto sobrafon = static_cast<int32_t>(Bounded(IntegerOr(read("SOBRAFON"), 0), kMostCut));
    const auto interpal = static_cast<int32_t>(Bounded(IntegerOr(read("INTERPAL"), 0), kMostGap));
    const bool cortafala = IsSwitchOn(read("CORTAFALA"));
    const bool rapidinho = IsSwitchOn(read("RAPIDINHO"));
    database_.SetCutParameters(cortefon, sobrafon, interpal);
    player_.rateBoost = rapidinho;
    player_.periodDrop = cortafala;
    state_.pauseFullStop =
        static_cast<int>(Bounded(IntegerOr(read("PAUSAPONTO"), 250), kMostPauseMs));
    state_.pauseComma = static_cast<int>(Bounded(IntegerOr(read("PAUSAVIRG"), 150), kMostPauseMs));
    state_.pauseColon =
        static_cast<int>(Bounded(IntegerOr(read("PAUSADOISPONTOS"), 200), kMostPauseMs));
}

void SpeechLayer::StartSpeech(int speed, std::string_view program_folder) {
    if (speed < 1)
        speed = static_cast<int>(IntegerOr(config_.ReadConfig("TRADUTOR", "VELOCIDADE"), 3));
    if (speed < 1 || speed > 5) speed = 3;
    state_.speed = speed;
    SetSynthParameters(speed);

    const int result = database_.LoadSynthesizer();
    if (result != 0) {
        console_.Out().WriteLine("Erro de inicializa\xE7\xE3o: " + std::to_string(result));
        console_.Out().WriteLine("Banco de dados de voz: " + database_.BaseName());
        // The two lines above do not say what is missing; a player needs the name to mend it.
        console_.Out().WriteLine("N\xE3o foi poss\xEDvel abrir: " +
                                 Visible(database_.MissingPath()));
        if (!config_.Profile().FileExists(kIniFile)) {
            console_.Out().WriteLine("Configura\xE7\xE3o n\xE3o encontrada: " +
                                     paths_.WindowsDirectory() + "\\" + kIniFile);
        }
        database_.CloseSynthesizer();
        console_.ReadInputLine();
        console_.CloseConsoleAndExit();
    }

    state_.programSoundFolder = WithBackslash(std::string(program_folder));
    // The letters folder is read from the Windows folder's file itself, without the start
    // folder fallback and without "@" expansion.
    state_.lettersFolder = WithBackslash(
        config_.Profile().GetString(kIniFile, "TRADUTOR", "DIRLETRAS", kDefaultLettersFolder, 255));

    state_.serverActive = false;
    if (IsSwitchOn(config_.ReadConfig("TRADUTOR", "SAPI"))) {
        auto read = [&](const char* key) {
            return static_cast<int>(LeadingInteger(config_.ReadConfig("SERVFALA", key)));
        };
        const int voice = read("VOZ");
        int server_speed = read("VELOCIDADE");
        const int pitch = read("TOM");
        const int type = read("TIPOSAPI");
        if (type != 4 && server_speed > 10) server_speed = 0;
        state_.serverActive = server_.ServerStart(voice, server_speed, pitch, "", type);
        state_.serverType = type;
    }
    state_.started = true;
}

void SpeechLayer::ShutdownSpeech() {
    while (SpeechBusy())
        console_.WaitMessage();
    StopSpeech();
    if (state_.serverActive) {
        server_.ServerClose();
        state_.serverActive = false;
    }
    database_.CloseSynthesizer();
    state_.started = false;
}

void SpeechLayer::PlayImageAndWait(const uint8_t* image, size_t size) {
    sounds_.PlayImageAndWait(image, size);
}

void SpeechLayer::WaitMessage() {
    console_.WaitMessage();
}

}  // namespace speech
