// One speech server as the dispatcher drives it: the five calls every server answers, whatever
// engine lies under it. Each adapter (the SAPI 4 and SAPI 5 adapters, the Portuguese
// text-to-speech driver) implements this, and the program hands the dispatcher one per type.
#pragma once

#include <string_view>

namespace servers {

class ServerAdapter {
  public:
    virtual ~ServerAdapter() = default;

    // Starts the server: `voice` counts from 1 (0 or a number out of range is the adapter's to
    // handle), `speed` and `pitch` are on the adapter's own scale (0 keeps the engine's), and a
    // non-empty `output_file` (a Windows path) receives the speech instead of the sound device.
    // True when the server is ready.
    virtual bool Start(int voice, int speed, int pitch, std::string_view output_file) = 0;
    // Hands over a Windows-1252 text and returns at once.
    virtual void Speak(std::string_view text) = 0;
    // Mode 1: text handed over is still being worked on; mode 0: anything still sounds.
    virtual bool Busy(int mode) = 0;
    // Silences the server at once and drops the text it still holds.
    virtual void Stop() = 0;
    // Lets the server finish, then releases it.
    virtual void Close() = 0;
    // The engine under the started server went away or stopped answering: what it is given is
    // not heard any more.
    virtual bool Lost() { return false; }
};

// A server that is not there: every start fails, so the built-in voice speaks.
class AbsentServer : public ServerAdapter {
  public:
    bool Start(int, int, int, std::string_view) override { return false; }
    void Speak(std::string_view) override {}
    bool Busy(int) override { return false; }
    void Stop() override {}
    void Close() override {}
};

}  // namespace servers
