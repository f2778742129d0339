// The speech layer's face: write a line and speak it, wait for or stop speech, read a key with
// the time on F8 and an echo of typed characters; and its start and shut-down from KORVAL.INI.
// A key waiting in the console's queue stops all sound, and every later speech call stays
// silent until the key is read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "diphone/synthesizer.h"
#include "speech/builtin_speaker.h"
#include "speech/config.h"
#include "speech/numbers.h"
#include "speech/recorded_sounds.h"
#include "speech/speech_server.h"
#include "speech/voice_database.h"
#include "wave/wave_player.h"

namespace speech {

struct SpeechState {
    bool serverActive = false;
    int serverType = 4;
    bool serverSpoke = true;
    bool stopRequested = false;
    std::string programSoundFolder;
    std::string lettersFolder;
    int pauseFullStop = 250;  // PAUSAPONTO
    int pauseComma = 150;     // PAUSAVIRG
    int pauseColon = 200;     // PAUSADOISPONTOS
    int speed = 3;
    bool started = false;  // between StartSpeech with its voice loaded and ShutdownSpeech
};

struct SpeechParts {
    console::Console& console;
    const platform::Paths& paths;
    wave::WavePlayer& player;
    const Config& config;
    VoiceDatabase& database;
    PhoneticVoice& voice;
    SpeechServer& server;
};

class SpeechLayer : public diphone::SoundSink {
  public:
    explicit SpeechLayer(const SpeechParts& parts);

    void WriteSpeak(std::string_view text);
    void WriteLnSpeak(std::string_view text);
    void WriteSpeakNumber(long n);
    void Speak(std::string_view text);
    bool SpeechBusy() override;
    void WaitServerSpeech();
    void StopSpeech();
    void ReadKeySpoken(uint8_t& ch, uint8_t& code);

    void StartSpeech(int speed, std::string_view program_folder);
    void ShutdownSpeech();
    void SetSynthParameters(int speed);

    // diphone::SoundSink
    void PlayImageAndWait(const uint8_t* image, size_t size) override;
    void WaitMessage() override;

    // Called with every text handed to Speak, before it is spoken (a test's record).
    void SetSpeakObserver(std::function<void(std::string_view)> observer) {
        speakObserver_ = std::move(observer);
    }

    SpeechState& State() { return state_; }
    const SpeechState& State() const { return state_; }
    console::Console& Console() { return console_; }
    const platform::Paths& Paths() const { return paths_; }
    wave::WavePlayer& Player() { return player_; }
    const Config& Configuration() const { return config_; }
    VoiceDatabase& Database() { return database_; }
    RecordedSounds& Sounds() { return sounds_; }
    NumberSpeaker& Numbers() { return numbers_; }
    BuiltInSpeaker& BuiltIn() { return builtIn_; }

  private:
    void LeaveLostServer();

    console::Console& console_;
    const platform::Paths& paths_;
    wave::WavePlayer& player_;
    const Config& config_;
    VoiceDatabase& database_;
    SpeechServer& server_;
    SpeechState state_;
    RecordedSounds sounds_;
    NumberSpeaker numbers_;
    BuiltInSpeaker builtIn_;
    std::function<void(std::string_view)> speakObserver_;
};

}  // namespace speech
