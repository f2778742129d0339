// What the SAPI 4 adapter needs of a text-to-speech engine: an audio destination, a list of
// engine modes to select from, a notification sink, speed and pitch attributes, text, and a
// reset of the audio. The engine calls the sink back only on the program's thread, while it
// pumps messages, so the adapter's counters need no lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

// The two notification objects of the adapter, as one sink.
class Sapi4Notifications {
  public:
    virtual ~Sapi4Notifications() = default;
    virtual void TextDataStarted() = 0;  // the engine took a text
    virtual void TextDataDone() = 0;     // the engine has finished a text (or dropped it)
    virtual void AudioStart() = 0;
    virtual void AudioStop() = 0;
};

class Sapi4Engine {
  public:
    virtual ~Sapi4Engine() = default;

    // The audio destination: the sound device when `native_file` is empty, else that wave
    // file. False when it cannot be made.
    virtual bool OpenDestination(const std::string& native_file) = 0;
    // How many engine modes there are, counting no further than `enough` (an engine whose list
    // is slow to make need not make it to answer 1).
    virtual size_t CountModes(size_t enough) = 0;
    // The engine modes in the enumerator's order, as a player reads them.
    virtual std::vector<std::string> ModeNames() = 0;
    // Selects mode `index` (from 0) with the destination; false when it cannot be selected.
    virtual bool Select(size_t index) = 0;
    // Registers the sink of the selected mode's notifications; false on failure.
    virtual bool Register(Sapi4Notifications& sink) = 0;
    // Whether the selected mode's attributes can be reached at all.
    virtual bool HasAttributes() = 0;
    // Words per minute, and hertz as SAPI 4 gives them (a 16-bit value).
    virtual void SetSpeed(int words_per_minute) = 0;
    virtual void SetPitch(uint16_t hertz) = 0;
    // Queues a UTF-8 text; false when the engine refuses it.
    virtual bool TextData(std::string_view text) = 0;
    // Silences the engine and drops what it holds; false on failure.
    virtual bool AudioReset() = 0;
    // Writes out what the file destination still holds.
    virtual void Flush() = 0;
    // Releases the selected mode, the sink's registration and the destination; the engine may
    // be started again afterwards.
    virtual void Release() = 0;
    // The engine went away or stopped answering while started: nothing handed to it will be
    // heard any more.
    virtual bool Lost() { return false; }
};

}  // namespace servers
