// A SAPI 5 engine reached through the SAPI 5 automation objects of one library: the voice class
// and the file-stream class are the library's own (SAPI 5 for type 5, SAPI 5.4 for type 54),
// the interfaces (ISpeechVoice, ISpeechFileStream) those of both. Called on the program's thread,
// a single-threaded COM apartment.
#pragma once

#include <guiddef.h>

#include <string>
#include <string_view>
#include <vector>

#include "servers/sapi5_engine.h"

struct ISpeechVoice;
struct ISpeechObjectTokens;
struct ISpeechFileStream;

namespace servers::win32 {

// The classes of one SAPI 5 library.
struct Sapi5Library {
    CLSID voice;
    CLSID fileStream;
};

extern const Sapi5Library kSapi5;   // type 5
extern const Sapi5Library kSapi54;  // type 54

class ComSapi5Engine : public Sapi5Engine {
  public:
    explicit ComSapi5Engine(const Sapi5Library& library);
    ~ComSapi5Engine() override;
    ComSapi5Engine(const ComSapi5Engine&) = delete;
    ComSapi5Engine& operator=(const ComSapi5Engine&) = delete;

    bool Create() override;
    size_t CountVoices(size_t enough) override;
    std::vector<std::string> VoiceNames() override;
    bool SelectVoice(size_t index) override;
    bool SetRate(int rate) override;
    bool OpenOutputFile(const std::string& native_file) override;
    bool Speak(std::string_view text) override;
    void Purge() override;
    bool WaitDone(uint32_t milliseconds) override;
    void Release() override;

  private:
    // The voice token collection, taken once per start.
    ISpeechObjectTokens* Tokens();

    const Sapi5Library& library_;
    ISpeechVoice* voice_ = nullptr;
    ISpeechObjectTokens* tokens_ = nullptr;
    ISpeechFileStream* stream_ = nullptr;
    void* done_ = nullptr;  // the voice's SpeakCompleteEvent, owned by the voice
};

}  // namespace servers::win32
