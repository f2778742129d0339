// Recorded and generated sounds. Every operation first lets text handed to a speech server
// finish, so a recorded sound never overlaps server speech.
#include "speech/recorded_sounds.h"

#include <string>

#include "platform/random.h"
#include "speech/speech_layer.h"
#include "wave/wave_image.h"

namespace speech {
namespace {

constexpr uint32_t kRate = 11025;

}  // namespace

RecordedSounds::RecordedSounds(SpeechLayer& layer) : layer_(layer) {
    // The click's noise is drawn once at start, from the generator's start state.
    platform::Lcg random;
    wave::MakeWaveHeader(click_.data(), 256, kRate, 8, 1);
    for (size_t i = 0; i < 256; ++i) {
        click_[44 + i] = i < 64 ? static_cast<uint8_t>(128 + random.Draw(60)) : 128;
    }
    static constexpr uint8_t kPattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    wave::MakeWaveHeader(bump_.data(), 512, kRate, 8, 1);
    for (size_t i = 0; i < 512; ++i)
        bump_[44 + i] = kPattern[i % 8];
    bump_[44 + 511] = 128;
}

std::string RecordedSounds::CharFile(uint8_t c) const {
    return layer_.Database().LettersFolder() + "_" + std::to_string(c) + ".wav";
}

std::string RecordedSounds::NamedSoundFile(std::string_view name) const {
    const SpeechState& state = layer_.State();
    const std::string& folder =
        !name.empty() && name.front() == '_' ? state.lettersFolder : state.programSoundFolder;
    return folder + std::string(name) + ".wav";
}

void RecordedSounds::SayChar(uint8_t c) {
    layer_.WaitServerSpeech();
    layer_.Player().PlayWaveFile(CharFile(c));
}

void RecordedSounds::Spell(std::string_view text) {
    for (char c : text) {
        if (layer_.Console().KeyWaiting()) return;
        SayChar(static_cast<uint8_t>(c));
    }
}

void RecordedSounds::PlaySound(std::string_view name) {
    layer_.WaitServerSpeech();
    layer_.Player().PlayWaveFile(NamedSoundFile(name));
}

void RecordedSounds::PlayImageAndWait(const uint8_t* image, size_t size) {
    layer_.WaitServerSpeech();
    layer_.Player().PlayWaveImage(image, size);
    while (layer_.SpeechBusy())
        layer_.Console().WaitMessage();
}

void RecordedSounds::Tick() {
    layer_.WaitServerSpeech();
    wave::WavePlayer& player = layer_.Player();
    // The click is too short for pitch periods: it always plays whole.
    const bool period_drop = player.periodDrop;
    player.periodDrop = false;
    player.PlayWaveImage(click_.data(), click_.size());
    while (layer_.SpeechBusy())
        layer_.Console().WaitMessage();
    player.periodDrop = period_drop;
}

void RecordedSounds::Bump() {
    layer_.WaitServerSpeech();
    console::Console& console = layer_.Console();
    // Keys typed ahead against a border are dropped, so a burst is heard as one bump.
    while (console.KeyWaiting())
        console.GetKey();
    layer_.Player().PlayWaveImage(bump_.data(), bump_.size());
    while (layer_.SpeechBusy())
        console.WaitMessage();
}

}  // namespace speech
