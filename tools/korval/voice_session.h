// The default voice started the way the game starts it (KORVAL.INI, the configured speed, the
// unit database, the letters folder), over the virtual backend: no sound device, no window and
// no waiting in real time. Commands speak through its speech layer onto the virtual device, or
// drive its synthesizer straight into a sink that discards the sound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/program.h"
#include "diphone/synthesizer.h"
#include "platform/virtual/virtual_backend.h"

namespace korval {

// Takes every image the synthesizer plays and keeps only the count of its samples.
class DiscardingSink : public diphone::SoundSink {
  public:
    void PlayImageAndWait(const uint8_t* image, size_t size) override;
    bool SpeechBusy() override { return false; }
    void WaitMessage() override {}

    uint64_t samples = 0;
};

class VoiceSession {
  public:
    explicit VoiceSession(std::map<char, std::string> drives);
    VoiceSession(const VoiceSession&) = delete;
    VoiceSession& operator=(const VoiceSession&) = delete;

    // StartSpeech as the game calls it. False when the voice does not load, `error` then holding
    // the lines the program showed (UTF-8, one a line), or when its unit database is broken (an
    // empty or unsorted index, units past the end of the data), which the game would only
    // play as noise.
    bool Start(std::string& error);

    // Speaks `text` (Windows-1252) through the speech layer onto the virtual device and returns
    // when it has been heard. False when the run ended otherwise.
    bool Speak(std::string_view text);
    // Every block handed to the virtual device so far.
    const std::vector<platform::virt::PlayedBlock>& DeviceBlocks();

    // The synthesizer with its sound going to the discarding sink from now on.
    diphone::Synthesizer& SilentSynthesizer();
    const DiscardingSink& Discarded() const { return discard_; }

    app::Program& Program() { return program_; }

  private:
    platform::virt::VirtualBackend backend_;
    app::Program program_;
    DiscardingSink discard_;
};

// The rows of a console screen that hold text, trailing blanks removed, in UTF-8.
std::string ScreenText(const console::Console& console);

}  // namespace korval
