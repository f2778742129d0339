// What the tests of the MBROLA library share: a database for the fake mbrola program and a
// reader of its argument log.
#pragma once

#include <string>
#include <vector>

#include "platform/testing/scratch_folder.h"

namespace mbrola::testing {

// The fake program's folder (it is named "mbrola" there) and the program itself.
std::string FakeMbrolaFolder();
std::string FakeMbrolaProgram();

// Writes a fake database knowing `phonemes` (blank-separated) into `scratch`; its native path.
std::string WriteFakeDatabase(const platform::testing::ScratchFolder& scratch,
                              const std::string& name = "br4",
                              const std::string& phonemes = "_ a k z");

// The lines of the fake program's argument log, one per run.
std::vector<std::string> ReadRunLog(const std::string& log);

// The samples the fake program makes for `milliseconds` of the phoneme at `place` (from 1).
std::vector<int16_t> FakeSamples(int place, int milliseconds, double volume = 1.0);

}  // namespace mbrola::testing
