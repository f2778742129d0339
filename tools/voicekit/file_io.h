// Whole-file reading and writing for the kit builder. A file is written under a temporary name
// and renamed into place, so an interrupted build never leaves a half-written file behind.
#pragma once

#include <string>
#include <string_view>

namespace voicekit {

bool ReadWholeFile(const std::string& path, std::string& contents);
// Creates the missing parent folders of `path`, then writes `contents`.
bool WriteWholeFile(const std::string& path, std::string_view contents);

}  // namespace voicekit
