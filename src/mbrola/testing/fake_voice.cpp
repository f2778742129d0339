/*
 * Helpers that mirror the fake mbrola program for its tests. They find the program in the
 * build-time folder FAKE_MBROLA_DIR, write a database it accepts, read back its argument log one
 * run per line, and predict the samples it writes: 100 x place x volume, 16 a millisecond.
 */
#include "mbrola/testing/fake_voice.h"

#include <cstdint>
#include <fstream>

namespace mbrola::testing {

std::string FakeMbrolaFolder() {
    return FAKE_MBROLA_DIR;
}

std::string FakeMbrolaProgram() {
    return FakeMbrolaFolder() + "/mbrola";
}

std::string WriteFakeDatabase(const platform::testing::ScratchFolder& scratch,
                              const std::string& name, const std::string& phonemes) {
    return scratch.Write(name, "FAKE MBROLA DATABASE\n" + phonemes + "\n");
}

std::vector<std::string> ReadRunLog(const std::string& log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

std::vector<int16_t> FakeSamples(int place, int milliseconds, double volume) {
    // The count is widened before the multiply, so 250 ms of place 2 is 4000 samples of value 200,
    // the same as the program gives with -t 1.
    return std::vector<int16_t>(static_cast<size_t>(milliseconds) * 16,
                                static_cast<int16_t>(100 * place * volume));
}

}  // namespace mbrola::testing
