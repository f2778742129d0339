// The engine top: set-up of MBROLA and the five data files, and the speaking loop that runs the
// stages, feeds the lines to MBROLA and plays its 16-bit samples through the wave player in
// pieces of up to 32 000 bytes (or writes them to a wave file).
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data_file.h"
#include "platform/paths.h"
#include "tts/mbrola_binding.h"
#include "tts/mbrola_registry.h"
#include "tts/message_sink.h"
#include "tts/pipeline.h"
#include "wave/wave_player.h"

namespace tts {

// The engine's output format: the br4 voice's, never asked from MBROLA.
constexpr uint32_t kSampleRate = 16000;
constexpr size_t kReadSamples = 16000;
constexpr size_t kPlayBytes = 32000;
// A play starts as soon as the collected bytes would reach this.
constexpr size_t kPlayThreshold = 16000;
// Speech shorter than this is padded with silence before it is played.
constexpr size_t kShortestPlay = 256;

// The 44-byte header of a 16-bit PCM wave (block align = channels x bits / 8).
void BuildWaveHeader(uint8_t* header, uint32_t rate, uint16_t bits, uint32_t data_length,
                     uint16_t channels);

struct EngineParts {
    wave::WavePlayer& player;
    const platform::Paths& paths;
    const MbrolaRegistry& registry;
    MbrolaBinding& binding;
    MessageSink show;
};

class TtsEngine {
  public:
    explicit TtsEngine(EngineParts parts);
    ~TtsEngine();
    TtsEngine(const TtsEngine&) = delete;
    TtsEngine& operator=(const TtsEngine&) = delete;

    void TtsSetOutputFile(std::string name) { outputFile_ = std::move(name); }
    void TtsSetFactors(double pitch_factor, double speed_factor);
    // Binds MBROLA, opens the voice (its database found through the registry), loads the data
    // files (Windows paths) and opens the output file, if one is set.
    bool TtsStart(std::string_view voice, std::string_view nrl, std::string_view exc,
                  std::string_view abr, std::string_view pro, std::string_view dfn);
    // True when every MBROLA write and every file write succeeded.
    bool TtsSpeak(std::string_view text);
    // The second half of TtsSpeak: the MBROLA lines to MBROLA, its samples to the wave player
    // or the file. Empty lines are not sent, but for the last one.
    bool TtsSpeakLines(const Lines& lines);
    bool TtsIsBusy();
    void TtsStop();
    void TtsClose();

    const std::string& StartError() const { return startError_; }
    double SpeedFactor() const { return speedFactor_; }
    double PitchFactor() const { return pitchFactor_; }
    bool FileMode() const { return fileMode_; }
    const VoiceTables& Tables() const { return tables_; }

  private:
    bool FailStart(std::string text);
    bool SendLine(const std::string& line, bool last);
    void Drain(bool& result);
    void Deliver(size_t bytes, bool& result);
    void PlayPending();
    void CloseOutputFile();

    EngineParts parts_;
    double speedFactor_ = 1.0;
    double pitchFactor_ = 1.0;
    std::string outputFile_;
    bool fileMode_ = false;
    bool started_ = false;
    std::unique_ptr<std::FILE, platform::FileCloser> output_;
    std::string outputNative_;
    std::string startError_;
    VoiceTables tables_;
    Pipeline pipeline_{tables_};
    std::array<int16_t, kReadSamples> readBuffer_{};
    std::array<uint8_t, 44 + kPlayBytes> playBuffer_{};
    size_t pending_ = 0;
};

}  // namespace tts
