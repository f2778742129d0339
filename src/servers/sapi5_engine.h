// What the SAPI 5 adapter needs of a voice engine: the voice object, its list of voices, the
// rate, an optional wave file as output, queued speech, a purge, and the done event that is
// signalled while nothing is being spoken.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace servers {

class Sapi5Engine {
  public:
    virtual ~Sapi5Engine() = default;

    // Makes the voice object; false when the engine cannot be reached at all.
    virtual bool Create() = 0;
    // How many voices are installed, counting no further than `enough` (an engine whose list
    // is slow to make need not make it to answer 1).
    virtual size_t CountVoices(size_t enough) = 0;
    // The installed voices in the engine's order, as a player reads them.
    virtual std::vector<std::string> VoiceNames() = 0;
    // Makes voice `index` (from 0) the one that speaks; false on failure.
    virtual bool SelectVoice(size_t index) = 0;
    // The rate, -10 (slowest) to 10 (fastest), 0 normal; false when the engine rejects it.
    virtual bool SetRate(int rate) = 0;
    // Speech goes into this wave file instead of the sound device; false when it cannot.
    virtual bool OpenOutputFile(const std::string& native_file) = 0;
    // Queues a UTF-8 text, never read as markup, and returns at once; false on failure.
    virtual bool Speak(std::string_view text) = 0;
    // Drops the queued and sounding text; returns when the engine has gone quiet.
    virtual void Purge() = 0;
    // Waits at most `milliseconds` for the done event; true when it is signalled.
    virtual bool WaitDone(uint32_t milliseconds) = 0;
    // Closes the output file, if any, and releases the voice object.
    virtual void Release() = 0;
    // The engine went away or stopped answering while started: nothing handed to it will be
    // heard any more.
    virtual bool Lost() { return false; }
};

}  // namespace servers
