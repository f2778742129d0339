// The speech layer's view of a speech server: start, speak, busy, stop and close, routed by
// server type (the dispatcher of src/servers is the program's).
#pragma once

#include <string>
#include <string_view>

namespace speech {

class SpeechServer {
  public:
    virtual ~SpeechServer() = default;
    virtual bool ServerStart(int voice, int speed, int pitch, std::string_view output_file,
                             int type) = 0;
    virtual void ServerSpeak(std::string_view text) = 0;
    virtual bool ServerBusy(int mode) = 0;
    virtual void ServerStop() = 0;
    virtual void ServerClose() = 0;
    // The started server's engine went away or stopped answering (a daemon that was stopped):
    // what it is given is not heard any more.
    virtual bool ServerLost() { return false; }
};

// No server installed: starts fail, nothing is ever busy.
class NoSpeechServer : public SpeechServer {
  public:
    bool ServerStart(int, int, int, std::string_view, int) override { return false; }
    void ServerSpeak(std::string_view) override {}
    bool ServerBusy(int) override { return false; }
    void ServerStop() override {}
    void ServerClose() override {}
};

}  // namespace speech
