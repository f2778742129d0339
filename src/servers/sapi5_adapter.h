// The SAPI 5 adapter: speaks through one voice of an engine, picked by number, at a rate of -10
// to 10, and polls the engine's done event. While the engine speaks, each poll posts the
// server's wake-up message, so that the speech layer's waits keep polling. The program has two
// instances, one per engine (types 5 and 54).
#pragma once

#include <string_view>

#include "console/console.h"
#include "platform/paths.h"
#include "servers/sapi5_engine.h"
#include "servers/server_adapter.h"

namespace servers {

class Sapi5Adapter : public ServerAdapter {
  public:
    Sapi5Adapter(console::Console& console, const platform::Paths& paths, Sapi5Engine& engine);

    // The pitch is not used.
    bool Start(int voice, int speed, int pitch, std::string_view output_file) override;
    void Speak(std::string_view text) override;
    // The mode is not used.
    bool Busy(int mode) override;
    void Stop() override;
    void Close() override;
    bool Lost() override { return engine_.Lost(); }

  private:
    bool Configure(int voice, int speed, std::string_view output_file);

    console::Console& console_;
    const platform::Paths& paths_;
    Sapi5Engine& engine_;
};

}  // namespace servers
