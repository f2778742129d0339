// The default voice: the rule translator over the synthesizer's loaded tables.
#include "speech/default_voice.h"

#include "diphone/translator.h"

namespace speech {

DefaultVoice::DefaultVoice(platform::Paths& paths, const platform::Profile& profile)
    : synthesizer_(paths, profile, sink_) {}

std::string DefaultVoice::TranslateText(std::string_view text) {
    return diphone::TranslateText(synthesizer_.Tables(), text);
}

}  // namespace speech
