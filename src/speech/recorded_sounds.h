// Recorded and generated sounds: characters from one file each ("_" + code + ".wav"), named
// sounds, WAVE images in memory, the click of every cursor step and the border tone.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace speech {

class SpeechLayer;

class RecordedSounds {
  public:
    explicit RecordedSounds(SpeechLayer& layer);

    void SayChar(uint8_t c);
    void Spell(std::string_view text);
    void PlaySound(std::string_view name);
    void PlayImageAndWait(const uint8_t* image, size_t size);
    void Tick();
    void Bump();

    // The file of character c: character folder + "_" + decimal code + ".wav".
    std::string CharFile(uint8_t c) const;
    // The file of a named sound: lettersFolder for names beginning with "_", else
    // programSoundFolder; name + ".wav".
    std::string NamedSoundFile(std::string_view name) const;

  private:
    SpeechLayer& layer_;
    std::array<uint8_t, 44 + 256> click_{};
    std::array<uint8_t, 44 + 512> bump_{};
};

}  // namespace speech
