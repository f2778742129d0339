// The engines under the program's SAPI adapters, made by the front end for the console it
// builds: the installed ones for a player, fakes in tests, none where no server may start.
#pragma once

#include <functional>
#include <memory>

#include "console/console.h"
#include "servers/sapi4_engine.h"
#include "servers/sapi5_engine.h"

namespace servers {

class EngineSet {
  public:
    virtual ~EngineSet() = default;
    virtual Sapi5Engine& Sapi5() = 0;   // server type 5
    virtual Sapi5Engine& Sapi54() = 0;  // server type 54
    virtual Sapi4Engine& Sapi4() = 0;   // every other type but 3
};

using EngineFactory = std::function<std::unique_ptr<EngineSet>(console::Console& console)>;

// An engine that is not installed: nothing can be started.
class AbsentSapi5Engine : public Sapi5Engine {
  public:
    bool Create() override { return false; }
    size_t CountVoices(size_t) override { return 0; }
    std::vector<std::string> VoiceNames() override { return {}; }
    bool SelectVoice(size_t) override { return false; }
    bool SetRate(int) override { return false; }
    bool OpenOutputFile(const std::string&) override { return false; }
    bool Speak(std::string_view) override { return false; }
    void Purge() override {}
    bool WaitDone(uint32_t) override { return true; }
    void Release() override {}
};

class AbsentSapi4Engine : public Sapi4Engine {
  public:
    bool OpenDestination(const std::string&) override { return false; }
    size_t CountModes(size_t) override { return 0; }
    std::vector<std::string> ModeNames() override { return {}; }
    bool Select(size_t) override { return false; }
    bool Register(Sapi4Notifications&) override { return false; }
    bool HasAttributes() override { return false; }
    void SetSpeed(int) override {}
    void SetPitch(uint16_t) override {}
    bool TextData(std::string_view) override { return false; }
    bool AudioReset() override { return false; }
    void Flush() override {}
    void Release() override {}
};

class AbsentEngines : public EngineSet {
  public:
    Sapi5Engine& Sapi5() override { return sapi5_; }
    Sapi5Engine& Sapi54() override { return sapi54_; }
    Sapi4Engine& Sapi4() override { return sapi4_; }

  private:
    AbsentSapi5Engine sapi5_;
    AbsentSapi5Engine sapi54_;
    AbsentSapi4Engine sapi4_;
};

}  // namespace servers
