// The default voice as the speech layer sees it: the diphone synthesizer and its rule
// translator behind the VoiceDatabase and PhoneticVoice faces. The synthesizer plays through
// the speech layer, which exists only after this object, so it is bound afterwards.
#pragma once

#include <memory>
#include <string>

#include "diphone/synthesizer.h"
#include "speech/builtin_speaker.h"
#include "speech/voice_database.h"

namespace speech {

class DefaultVoice : public VoiceDatabase, public PhoneticVoice {
  public:
    DefaultVoice(platform::Paths& paths, const platform::Profile& profile);

    // The synthesizer's sound goes to `sink` (the speech layer) from now on.
    void Bind(diphone::SoundSink& sink) { sink_.target = &sink; }
    diphone::Synthesizer& Synthesizer() { return synthesizer_; }

    // VoiceDatabase
    void SetBaseName(const std::string& name) override { synthesizer_.baseName = name; }
    std::string BaseName() const override { return synthesizer_.baseName; }
    void SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal) override {
        synthesizer_.SetCutParameters(cortefon, sobrafon, interpal);
    }
    int LoadSynthesizer() override { return synthesizer_.LoadSynthesizer(); }
    void CloseSynthesizer() override { synthesizer_.CloseSynthesizer(); }
    std::string LettersFolder() const override { return synthesizer_.LettersFolder(); }
    std::string MissingPath() const override { return synthesizer_.MissingPath(); }

    // PhoneticVoice
    std::string TranslateText(std::string_view text) override;
    void SpeakPhonetic(std::string_view phonetic, bool spell_punctuation) override {
        synthesizer_.SpeakPhonetic(phonetic, spell_punctuation);
    }

  private:
    struct Forward : diphone::SoundSink {
        void PlayImageAndWait(const uint8_t* image, size_t size) override {
            if (target != nullptr) target->PlayImageAndWait(image, size);
        }
        bool SpeechBusy() override { return target != nullptr && target->SpeechBusy(); }
        void WaitMessage() override {
            if (target != nullptr) target->WaitMessage();
        }
        diphone::SoundSink* target = nullptr;
    };
    Forward sink_;
    diphone::Synthesizer synthesizer_;
};

}  // namespace speech
