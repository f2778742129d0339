// The speech layer on the virtual backend for tests: a drive folder written by the test, the
// real console and wave player, recorded files whose samples tell which file they came from,
// and fakes of the voice database, the phonetic voice and a speech server that log their calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/testing/scratch_folder.h"
#include "platform/virtual/virtual_backend.h"
#include "speech/config.h"
#include "speech/default_voice.h"
#include "speech/speech_layer.h"
#include "wave/wave_player.h"

namespace speech::testing {

// Samples that name their source: a label's samples repeat one pair of bytes (the first below
// 128, the second above), so the blocks handed to the device can be read back as labels.
class SoundCatalog {
  public:
    // `length` samples (at least 2) that stand for `label`; a label keeps its pair of bytes.
    std::vector<uint8_t> Samples(const std::string& label, size_t length);
    // The labels of one block in order: "<tick>" and "<bump>" for the generated sounds, "?" for
    // bytes that are no known sound. Silence (128) between sounds is skipped; a sound ends at
    // its length or where its pattern stops, so a sound cut short is still read.
    std::vector<std::string> Decode(const std::vector<uint8_t>& data) const;

  private:
    struct Entry {
        std::string label;
        size_t length = 0;
    };
    std::map<std::string, std::pair<uint8_t, uint8_t>> pairs_;
    std::map<std::pair<uint8_t, uint8_t>, Entry> entries_;
};

// One sound heard, with the times of the block it was in.
struct HeardSound {
    std::string label;
    uint64_t startUs = 0;
    uint64_t endUs = 0;
    bool cut = false;
};

// The voice database as start-up drives it; every call goes to the shared log.
class FakeDatabase : public VoiceDatabase {
  public:
    explicit FakeDatabase(std::vector<std::string>& calls) : calls_(calls) {}
    void SetBaseName(const std::string& name) override;
    std::string BaseName() const override { return baseName_; }
    void SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal) override;
    int LoadSynthesizer() override;
    void CloseSynthesizer() override { calls_.push_back("synth close"); }
    std::string LettersFolder() const override { return lettersFolder; }
    std::string MissingPath() const override { return missingPath; }

    int loadResult = 0;
    std::string lettersFolder = "C:\\tarvel\\som\\letras\\";
    std::string missingPath;

  private:
    std::vector<std::string>& calls_;
    std::string baseName_;
};

// Translates a text to "[" + text + "]" (nothing for a blank text) and speaks it as a sound
// of 10 ms a character labelled by that string, through the speech layer.
class FakeVoice : public PhoneticVoice {
  public:
    explicit FakeVoice(SoundCatalog& catalog) : catalog_(catalog) {}
    void Bind(diphone::SoundSink& sink) { sink_ = &sink; }
    std::string TranslateText(std::string_view text) override;
    void SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) override;

    std::vector<std::string> translated;  // every text handed to TranslateText
    std::vector<std::string> spoken;      // every phonetic string handed to SpeakPhonetic
    bool spelledPunctuation = false;      // any SpeakPhonetic asked to spell punctuation

  private:
    SoundCatalog& catalog_;
    diphone::SoundSink* sink_ = nullptr;
};

// A speech server that is busy for `speakMs` after each text and then posts the server's
// wake-up message, as an engine's thread would.
class FakeServer : public SpeechServer {
  public:
    FakeServer(platform::virt::VirtualBackend& vb, std::vector<std::string>& calls)
        : vb_(vb), calls_(calls) {}
    bool ServerStart(int voice, int speed, int pitch, std::string_view output_file,
                     int type) override;
    void ServerSpeak(std::string_view text) override;
    bool ServerBusy(int mode) override;
    void ServerStop() override;
    void ServerClose() override { calls_.push_back("server close"); }
    bool ServerLost() override {
        return lostAtSpeak > 0 && speakTimesMs.size() >= static_cast<size_t>(lostAtSpeak);
    }

    bool startResult = true;
    int lostAtSpeak = 0;  // the engine stops answering during this text (from 1); 0: never
    uint64_t speakMs = 200;
    uint64_t busyUntilMs = 0;
    int busyPolls = 0;
    std::vector<uint64_t> speakTimesMs;

  private:
    platform::virt::VirtualBackend& vb_;
    std::vector<std::string>& calls_;
};

// Which voice the layer speaks with.
enum class Voice { Fake, Default };

class SpeechRig {
  public:
    explicit SpeechRig(Voice voice = Voice::Fake);
    ~SpeechRig();
    SpeechRig(const SpeechRig&) = delete;
    SpeechRig& operator=(const SpeechRig&) = delete;

    // Files on drive C:, named relative to its root with "/".
    std::filesystem::path Native(const std::string& name) const {
        return std::filesystem::path(drive_.Path()) / name;
    }
    void WriteFile(const std::string& name, const std::string& bytes) const;
    void RemoveFile(const std::string& name) const;
    void WriteIni(const std::string& text) const { WriteFile("WINDOWS/KORVAL.INI", text); }
    // A .wav file (8-bit mono 11 025 Hz, 44-byte header) of `length` samples labelled `label`.
    void WriteSound(const std::string& name, const std::string& label, size_t length = 110);
    // The character files "_0.wav" ... "_255.wav", the number words, the time words and
    // "_MENOS" in the letters folder, each labelled by its file name without ".wav".
    void WriteRecordings();
    // The default voice's unit database <base>.IND and <base>.DIF in the units folder
    // "tarvel/som/difones", each unit of `length` samples labelled by its name.
    void WriteUnitDatabase(const std::string& base,
                           const std::vector<std::pair<std::string, size_t>>& units);

    // StartSpeech with no KORVAL.INI at speed 3 and the game's sound folder; clears the log.
    void Start();

    // Runs `program` on the virtual clock; a stall fails the test.
    platform::virt::RunResult Run(const std::function<void()>& program);

    // What the device played: every sound in order, the labels alone, the labels per block.
    std::vector<HeardSound> Heard();
    std::vector<std::string> Labels();
    std::vector<std::vector<std::string>> BlockLabels();
    uint64_t NowMs() const { return vb.NowMs(); }
    // The key bytes waiting in the console's queue.
    std::vector<uint8_t> QueuedKeys() const;
    // A row of the console's screen (Windows-1252), trailing blanks removed.
    std::string ScreenRow(int row) const;

    static constexpr const char* kLetters = "tarvel/som/letras/";

  private:
    platform::testing::ScratchFolder drive_;

  public:
    platform::virt::VirtualBackend vb;
    platform::Paths paths;
    platform::Profile profile;
    Config config;
    console::Console console;
    wave::WavePlayer player;
    SoundCatalog catalog;
    std::vector<std::string> calls;  // database and server calls in order
    FakeDatabase database;
    FakeVoice voice;
    FakeServer server;
    DefaultVoice defaultVoice;
    SpeechLayer layer;
};

}  // namespace speech::testing
