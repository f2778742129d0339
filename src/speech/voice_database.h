// What speech start-up needs of the default voice's loader: its base name and cut parameters,
// loading and closing, and the folder of the recorded characters and number words.
#pragma once

#include <cstdint>
#include <string>

namespace speech {

class VoiceDatabase {
  public:
    virtual ~VoiceDatabase() = default;
    virtual void SetBaseName(const std::string& name) = 0;
    virtual std::string BaseName() const = 0;
    virtual void SetCutParameters(int32_t cortefon, int32_t sobrafon, int32_t interpal) = 0;
    // 0 loaded; 1 a folder or the index or data file is missing; 2 rules or exceptions missing.
    virtual int LoadSynthesizer() = 0;
    virtual void CloseSynthesizer() = 0;
    // The character folder (a Windows path ending in "\"), known once loaded.
    virtual std::string LettersFolder() const = 0;
    // What the last load looked for and could not open, as a Windows path; empty after a load
    // that succeeded.
    virtual std::string MissingPath() const = 0;
};

}  // namespace speech
