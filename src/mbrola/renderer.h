// A renderer turns MBROLA phoneme lines into samples for one database. The library's entry
// points keep one renderer, chosen by the database file's contents when init_MBR opens it
// (renderer_choice.h), and forward every call to it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mbrola {

// What the caller can change between utterances; the library owns it and every renderer reads
// it through a reference, so a change counts from the next utterance on.
struct RenderSettings {
    bool noError = false;      // unknown diphones become silence instead of errors
    float volumeRatio = 1.0f;  // loudness multiplier
    int rate = 0;              // output rate asked with setFreq_MBR; 0: the database's own
};

struct RenderError {
    int code = 0;  // 0: none
    std::string text;
};

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Takes phoneme text: whole lines ending in LF (a CR before it is ignored) or parts of
    // one. Samples may become readable before the flush. false on an error, described by
    // LastError().
    virtual bool Write(std::string_view text) = 0;
    // The utterance ends: every remaining sample of it becomes readable. false on an error.
    virtual bool Flush() = 0;
    // Moves up to `wanted` samples into `samples`; the number moved, 0 when none are ready,
    // -1 on an error.
    virtual int Read(int16_t* samples, int wanted) = 0;
    // Drops every pending line and sample; the renderer is ready for a new utterance.
    virtual void Reset() = 0;

    // The database's sample rate in Hz.
    virtual int SampleRate() const = 0;
    // The database's description, one line an entry.
    virtual std::vector<std::string> DatabaseInfo() const = 0;
    // The last error: an MBR_ERROR_ code of mbrola_api.h and its text.
    virtual const RenderError& LastError() const = 0;
};

}  // namespace mbrola
