// The MBROLA library files of the engine's tests, named as each system names them (Linux
// lib<name>.so, Windows <name>.dll), and the tests' own hold on one: a test loads a fake itself
// to reach its script and log, and keeps them alive while the engine loads and unloads it. Also
// the mark of the tests that only the Linux stand-in for the registry can pass.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tts::testing {

// The fake MBROLA library of the variant "full" or "lacking" (fake_library/).
std::string FakeLibraryFile(std::string_view variant);
// The program's own MBROLA library, as built.
std::string OwnLibraryFile();
// Whether the process has the library file loaded (without loading it).
bool IsLoaded(const std::string& file);

// For a test of the Linux stand-in for the registry (the drive's REGEDIT4 file, voices found in
// a case-sensitive folder): Windows reads its own registry, so there the test is skipped.
#ifdef _WIN32
#define SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN() GTEST_SKIP() << "the registry is Windows' own"
#else
#define SKIP_WHERE_THE_REGISTRY_IS_WINDOWS_OWN() static_cast<void>(0)
#endif

class LoadedLibrary {
  public:
    explicit LoadedLibrary(const std::string& file);
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    // The address of an exported name; null when the library lacks it.
    void* Symbol(const char* name) const;

  private:
    void* handle_;
};

}  // namespace tts::testing
