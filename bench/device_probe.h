// Wrappers that time the program from outside: a host that notes when a key message is taken
// from the queue, a wave-out device that notes when sound is handed over, and an engine stream
// that notes when a speech engine hands over samples or is cleared. All pass every call on
// unchanged.
#pragma once

#include <cstdlib>
#include <functional>

#include "platform/host.h"
#include "platform/sound.h"

namespace bench {

class ProbeHost : public platform::Host {
  public:
    explicit ProbeHost(platform::Host& inner) : inner_(inner) {}

    // Called with every key-down message the program takes.
    std::function<void()> onKeyDown;

    void Post(const platform::Message& message) override { inner_.Post(message); }
    bool Peek(platform::Message& message) override {
        const bool taken = inner_.Peek(message);
        if (taken && message.kind == platform::MessageKind::KeyDown && onKeyDown) onKeyDown();
        return taken;
    }
    void WaitMessage() override { inner_.WaitMessage(); }
    void Sleep(uint32_t milliseconds) override { inner_.Sleep(milliseconds); }
    uint32_t TickCount() override { return inner_.TickCount(); }
    uint64_t PerformanceCounter() override { return inner_.PerformanceCounter(); }
    platform::LocalTime Now() override { return inner_.Now(); }
    void AddExitStep(std::function<void()> step) override { inner_.AddExitStep(std::move(step)); }
    [[noreturn]] void ExitProcess(int code) override {
        inner_.ExitProcess(code);
        std::abort();  // the inner host never returns either
    }

  private:
    platform::Host& inner_;
};

class ProbeWaveOut : public platform::WaveOut {
  public:
    explicit ProbeWaveOut(platform::WaveOut& inner) : inner_(inner) {}

    // Called before every block is handed to the device.
    std::function<void()> onWrite;

    int Open(const platform::WaveFormat& format) override { return inner_.Open(format); }
    int Write(uint32_t block, const uint8_t* data, uint32_t length) override {
        if (onWrite) onWrite();
        return inner_.Write(block, data, length);
    }
    int Unprepare(uint32_t block) override { return inner_.Unprepare(block); }
    void Reset() override { inner_.Reset(); }
    void Close() override { inner_.Close(); }

  private:
    platform::WaveOut& inner_;
};

// The engine's callbacks run on the engine's own thread: set them before it starts.
class ProbeEngineStream : public platform::EngineStream {
  public:
    explicit ProbeEngineStream(platform::EngineStream& inner) : inner_(inner) {}

    std::function<void()> onWrite;  // before samples are handed over
    std::function<void()> onClear;  // before the stream is cleared

    uint32_t Begin(uint32_t rate) override { return inner_.Begin(rate); }
    void Write(uint32_t utterance, const int16_t* samples, size_t count) override {
        if (onWrite) onWrite();
        inner_.Write(utterance, samples, count);
    }
    void End(uint32_t utterance) override { inner_.End(utterance); }
    void Clear() override {
        if (onClear) onClear();
        inner_.Clear();
    }
    bool WaitIdle(uint32_t milliseconds) override { return inner_.WaitIdle(milliseconds); }

  private:
    platform::EngineStream& inner_;
};

}  // namespace bench
