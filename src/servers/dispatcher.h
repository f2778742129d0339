// The speech-server dispatcher: the one speech server the speech layer sees. It routes start,
// speak, busy, stop and close by the server type of the last start, and after a successful start
// waits until the new server is idle, so that the first text is not cut.
//
//   type                 adapter
//   3                    the Portuguese text-to-speech driver
//   5                    the SAPI 5 adapter over espeak-ng
//   54                   the SAPI 5 adapter over speech-dispatcher
//   any other number     the SAPI 4 adapter (4 by convention, 0 when TIPOSAPI is missing)
#pragma once

#include "console/console.h"
#include "servers/server_adapter.h"
#include "speech/speech_server.h"

namespace servers {

// The adapter of each type; they must outlive the dispatcher.
struct ServerAdapters {
    ServerAdapter& textToSpeech;  // type 3
    ServerAdapter& sapi5;         // type 5
    ServerAdapter& sapi54;        // type 54
    ServerAdapter& sapi4;         // every other type
};

class Dispatcher : public speech::SpeechServer {
  public:
    Dispatcher(console::Console& console, const ServerAdapters& adapters);

    bool ServerStart(int voice, int speed, int pitch, std::string_view output_file,
                     int type) override;
    void ServerSpeak(std::string_view text) override;
    // Pumps messages first, so that the server's notifications have arrived.
    bool ServerBusy(int mode) override;
    void ServerStop() override;
    void ServerClose() override;
    bool ServerLost() override { return Current().Lost(); }

    int CurrentServerType() const { return currentServerType_; }

  private:
    ServerAdapter& Current();

    console::Console& console_;
    ServerAdapters adapters_;
    int currentServerType_ = 4;
};

}  // namespace servers
