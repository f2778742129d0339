/*
 * Locates the fake MBROLA libraries and the engine's own library for tests, and loads them. Each
 * function has a Windows form and a POSIX form, chosen at compile time. LoadedLibrary holds a
 * handle from construction to destruction and looks names up through it; a failed load leaves the
 * handle null.
 */
#include "tts/testing/library_files.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tts::testing {

#ifdef _WIN32

std::string FakeLibraryFile(std::string_view variant) {
    return std::string(FAKE_MBROLA_DIR) + "\\fake_mbrola_" + std::string(variant) + ".dll";
}

std::string OwnLibraryFile() {
    return OWN_MBROLA_LIBRARY;
}

// Windows knows a loaded library by its file's name.
bool IsLoaded(const std::string& file) {
    // Uses the part after the last slash or backslash. With neither, npos + 1 is 0 and the whole
    // text is used.
    return ::GetModuleHandleA(file.substr(file.find_last_of("\\/") + 1).c_str()) != nullptr;
}

LoadedLibrary::LoadedLibrary(const std::string& file) : handle_(::LoadLibraryA(file.c_str())) {}

LoadedLibrary::~LoadedLibrary() {
    if (handle_ != nullptr) ::FreeLibrary(static_cast<HMODULE>(handle_));
}

void* LoadedLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle_), name));
}

#else

std::string FakeLibraryFile(std::string_view variant) {
    return std::string(FAKE_MBROLA_DIR) + "/libfake_mbrola_" + std::string(variant) + ".so";
}

std::string OwnLibraryFile() {
    return std::string(DUPLORA_BINARY_DIR) + "/libduplora-mbrola.so";
}

bool IsLoaded(const std::string& file) {
    // With RTLD_NOLOAD the library is found only if it is already loaded, and the handle returned
    // is released at once.
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    ::dlclose(handle);
    return true;
}

LoadedLibrary::LoadedLibrary(const std::string& file)
    : handle_(::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

LoadedLibrary::~LoadedLibrary() {
    if (handle_ != nullptr) ::dlclose(handle_);
}

void* LoadedLibrary::Symbol(const char* name) const {
    return ::dlsym(handle_, name);
}

#endif

}  // namespace tts::testing
