// The driver of the Portuguese text-to-speech engine: speech server type 3 as the dispatcher
// drives it. It reads its configuration once, when it is made ([IREMATTS] of KORVAL.INI), and
// maps the dispatcher's five calls onto the engine.
//
//   [IREMATTS]
//   MBROLA_DB=br4              the MBROLA voice (a name the registry knows, or a database path)
//   DIR=C:\tarvel\irematts\    the folder of the five data files
//   BASE=portug                their name: portug.nrl, .exc, .abr, .pro, .dfn
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "servers/server_adapter.h"
#include "tts/mbrola_registry.h"
#include "tts/tts_engine.h"

namespace tts {

struct GaldorConfig {
    std::string voice;  // MBROLA_DB
    std::string dir;    // ends with a separator
    std::string base;
    std::string nrl, exc, abr, pro, dfn;
};

// The configuration from [IREMATTS]: `read_key` gives a key's value ("" when missing). Empty
// values take their defaults: "br4"; the folder of the registry's br4 database, else
// "\tarvel\irematts\"; "portug".
GaldorConfig ConfigureGaldor(const std::function<std::string(std::string_view key)>& read_key,
                             const MbrolaRegistry& registry);

class GaldorDriver : public servers::ServerAdapter {
  public:
    GaldorDriver(console::Console& console, TtsEngine& engine, GaldorConfig config)
        : console_(console), engine_(engine), config_(std::move(config)) {}

    // The voice number is not used: the voice is the configured one. The factors follow the
    // speed (0.8 - speed / 15 of every duration) and the pitch ((pitch + 11) / 11).
    bool GaldorStart(int voice, int speed, int pitch, std::string_view output_file);
    void GaldorSpeak(std::string_view text);
    // A waiting key stops the speech and makes the answer false.
    bool GaldorIsBusy();
    void GaldorStop();
    // Waits, in steps of 500 ms, until the speech ends or a key stops it; then closes.
    void GaldorClose();

    bool Start(int voice, int speed, int pitch, std::string_view output_file) override {
        return GaldorStart(voice, speed, pitch, output_file);
    }
    void Speak(std::string_view text) override { GaldorSpeak(text); }
    bool Busy(int) override { return GaldorIsBusy(); }
    void Stop() override { GaldorStop(); }
    void Close() override { GaldorClose(); }

    const GaldorConfig& Config() const { return config_; }

  private:
    void Wake();

    console::Console& console_;
    TtsEngine& engine_;
    GaldorConfig config_;
};

}  // namespace tts
