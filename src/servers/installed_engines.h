// The engines a player has: espeak-ng in the program itself for type 5, and the player's
// speech-dispatcher for type 54 and for the SAPI 4 role.
#pragma once

#include "platform/sound.h"
#include "servers/engine_set.h"
#include "servers/espeak_engine.h"
#include "servers/speechd_sapi4_engine.h"
#include "servers/speechd_sapi5_engine.h"

namespace servers {

class InstalledEngines : public EngineSet {
  public:
    // `stream` is where espeak-ng's samples are played.
    InstalledEngines(console::Console& console, platform::EngineStream& stream)
        : sapi5_(stream), sapi4_(console) {}
    Sapi5Engine& Sapi5() override { return sapi5_; }
    Sapi5Engine& Sapi54() override { return sapi54_; }
    Sapi4Engine& Sapi4() override { return sapi4_; }

  private:
    EspeakEngine sapi5_;
    SpeechdSapi5Engine sapi54_;
    SpeechdSapi4Engine sapi4_;
};

}  // namespace servers
