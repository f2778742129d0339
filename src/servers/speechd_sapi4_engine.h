// speech-dispatcher as the engine of the SAPI 4 adapter (server type 4 and every number without
// a server of its own). Its modes are the voices of the daemon, the daemon's default voice
// first. Each message taken, begun, ended or cancelled becomes a notification: the daemon's
// thread posts it as a ServerEvent message, and the console hands it back to the adapter when
// the program's thread pumps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "console/console.h"
#include "servers/sapi4_engine.h"
#include "servers/speechd_client.h"

namespace servers {

class SpeechdSapi4Engine : public Sapi4Engine, private SpeechdListener {
  public:
    explicit SpeechdSapi4Engine(console::Console& console) : console_(console) {}
    ~SpeechdSapi4Engine() override { Release(); }

    // The daemon has no file output: a file destination cannot be made.
    bool OpenDestination(const std::string& native_file) override;
    // Mode 1 is the default voice: only a larger number lists the daemon's voices.
    size_t CountModes(size_t enough) override;
    std::vector<std::string> ModeNames() override;
    bool Select(size_t index) override;
    bool Register(Sapi4Notifications& sink) override;
    bool HasAttributes() override { return client_.IsOpen(); }
    // Words per minute and hertz on the daemon's scales (SpeechdRateForWordsPerMinute,
    // SpeechdPitchForHertz).
    void SetSpeed(int words_per_minute) override;
    void SetPitch(uint16_t hertz) override;
    bool TextData(std::string_view text) override;
    bool AudioReset() override;
    void Flush() override {}
    void Release() override;
    bool Lost() override { return client_.Lost(); }

  private:
    // Posted from any thread.
    void MessageBegun(size_t id) override;
    void MessageEnded(size_t id) override;
    void MessageCancelled(size_t id) override;
    void ConnectionLost() override;
    void Post(uint32_t event, size_t id);
    // On the program's thread.
    void Deliver(uint32_t event, uint32_t id);
    void Finish(uint32_t id);

    console::Console& console_;
    SpeechdClient client_;
    SpeechdVoices voices_;
    Sapi4Notifications* sink_ = nullptr;
    // Messages sent and not finished, and whether each has begun to sound. A reset forgets
    // them, so what the daemon still reports of them changes nothing.
    std::map<uint32_t, bool> live_;
};

}  // namespace servers
