// espeak-ng inside the program as the engine of the SAPI 5 adapter (server type 5): synthesis
// on a worker thread of its own, its samples played as the engine stream of the program's sound
// device (so a stop silences it within one device buffer) or written to a WAVE file. Voice 1 is
// espeak-ng's Brazilian Portuguese, the game's language; the voices after it are those of
// espeak_ListVoices, in its order. The library is loaded at run time: without it the start
// fails and the built-in voice speaks.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound.h"
#include "servers/sapi5_engine.h"

namespace servers {

// espeak-ng's words per minute for a SAPI 5 rate: 175 (its normal) times 3 to the power rate / 10,
// so that 10 is three times as fast and -10 a third, kept within espeak-ng's 80 to 450.
int EspeakWordsPerMinute(int rate);

class EspeakEngine : public Sapi5Engine {
  public:
    explicit EspeakEngine(platform::EngineStream& stream) : stream_(stream) {}
    ~EspeakEngine() override;
    EspeakEngine(const EspeakEngine&) = delete;
    EspeakEngine& operator=(const EspeakEngine&) = delete;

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
    struct Job {
        std::string text;
        uint32_t utterance = 0;
        uint64_t generation = 0;
    };
    void Work();
    void Synthesize(const Job& job);
    void CloseFile();

    platform::EngineStream& stream_;
    int sampleRate_ = 0;
    std::vector<std::string> voices_;  // espeak_ListVoices names

    std::mutex mutex_;  // guards what the worker shares with the program's thread
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool working_ = false;  // the worker is synthesizing a job
    bool stopping_ = false;
    std::string voice_;  // the voice the next job speaks with
    int wordsPerMinute_ = 175;
    std::atomic<uint64_t> generation_{0};  // a purge makes every older job stop
    std::thread worker_;

    bool fileMode_ = false;
    std::ofstream file_;
    uint32_t fileBytes_ = 0;

    friend int EspeakCallback(short* samples, int count, void* events);
};

}  // namespace servers
