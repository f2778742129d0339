/*
 * Loads an MBROLA library at run time with LoadLibraryA on Windows or dlopen elsewhere, then looks
 * up each entry point by name into an MbrolaFunctions table. BindMbrola unbinds first and walks
 * libraries_ in order, handing each file to BindLibrary until one succeeds. BindLibrary writes
 * handle_, library_ and functions_ only after every lookup has succeeded, so a failed attempt
 * leaves the binding unbound. UnbindMbrola is the only place the handle is closed, and the
 * destructor calls it.
 */
#include "tts/mbrola_binding.h"

#ifdef _WIN32
#include "platform/win32/windows_api.h"
#else
#include <dlfcn.h>
#endif

#include <filesystem>
#include <system_error>

namespace tts {
namespace {

// Looks `name` up in `handle` into `slot`; false when the library lacks it.
template <typename Function>
bool LookUp(void* handle, const char* name, Function& slot) {
#ifdef _WIN32
    // GetProcAddress returns its own function-pointer type; passing it through void* lets the same
    // template fill every slot, whatever its signature.
    slot = reinterpret_cast<Function>(
        reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name)));
#else
    slot = reinterpret_cast<Function>(::dlsym(handle, name));
#endif
    // A missing name leaves the slot null, which is also the failure signal.
    return slot != nullptr;
}

bool LookUpAll(void* handle, MbrolaFunctions& f) {
    // The && chain stops at the first missing name, so later slots stay null; the table is a local
    // in BindLibrary and is dropped on failure.
    return LookUp(handle, "init_MBR", f.init_MBR) &&
           LookUp(handle, "init_rename_MBR", f.init_rename_MBR) &&
           LookUp(handle, "write_MBR", f.write_MBR) && LookUp(handle, "flush_MBR", f.flush_MBR) &&
           LookUp(handle, "read_MBR", f.read_MBR) &&
           LookUp(handle, "readtype_MBR", f.readtype_MBR) &&
           LookUp(handle, "close_MBR", f.close_MBR) && LookUp(handle, "reset_MBR", f.reset_MBR) &&
           LookUp(handle, "lastError_MBR", f.lastError_MBR) &&
           LookUp(handle, "lastErrorStr_MBR", f.lastErrorStr_MBR) &&
           LookUp(handle, "setNoError_MBR", f.setNoError_MBR) &&
           LookUp(handle, "getNoError_MBR", f.getNoError_MBR) &&
           LookUp(handle, "setFreq_MBR", f.setFreq_MBR) &&
           LookUp(handle, "getFreq_MBR", f.getFreq_MBR) &&
           LookUp(handle, "setVolumeRatio_MBR", f.setVolumeRatio_MBR) &&
           LookUp(handle, "getVolumeRatio_MBR", f.getVolumeRatio_MBR) &&
           LookUp(handle, "getVersion_MBR", f.getVersion_MBR) &&
           LookUp(handle, "getDatabaseInfo_MBR", f.getDatabaseInfo_MBR) &&
           LookUp(handle, "setParser_MBR", f.setParser_MBR) &&
           LookUp(handle, "init_Phone", f.init_Phone) &&
           LookUp(handle, "reset_Phone", f.reset_Phone) &&
           LookUp(handle, "close_Phone", f.close_Phone) &&
           LookUp(handle, "appendf0_Phone", f.appendf0_Phone);
}

}  // namespace

#ifndef DUPLORA_PRIVATE_LIB_DIR
// Relative to the folder above the executable's; a build can define the macro to override it.
#define DUPLORA_PRIVATE_LIB_DIR "lib/duplora"
#endif

#ifdef _WIN32
// Windows finds "mbrola.dll" where it looks for every library: the program's folder first, then
// the system's folders and PATH.
std::vector<std::string> MbrolaBinding::DefaultLibraries() {
    // A bare name, so the system's usual library search order applies.
    return {"mbrola.dll"};
}

namespace {

void* OpenLibrary(const std::string& file) {
    return ::LoadLibraryA(file.c_str());
}

void CloseLibrary(void* handle) {
    ::FreeLibrary(static_cast<HMODULE>(handle));
}

}  // namespace
#else
std::vector<std::string> MbrolaBinding::DefaultLibraries() {
    // A bare name, searched on the dynamic loader's library path before the program's own copies.
    std::vector<std::string> libraries = {"libmbrola.so"};
    std::error_code error;
    // When /proc/self/exe cannot be read, only the system library is listed. For /usr/games/prog
    // the next two entries are /usr/games/libduplora-mbrola.so and
    // /usr/lib/duplora/libduplora-mbrola.so.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        libraries.push_back((exe.parent_path() / "libduplora-mbrola.so").string());
        // Installed: the program in /usr/games (korval in /usr/bin), the library in the
        // package's private folder under /usr (packaging/CMakeLists.txt names it).
        libraries.push_back(
            (exe.parent_path().parent_path() / DUPLORA_PRIVATE_LIB_DIR / "libduplora-mbrola.so")
                .string());
    }
    return libraries;
}

namespace {

void* OpenLibrary(const std::string& file) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
    // here instead of at its first call; RTLD_LOCAL keeps its symbols out of the global scope.
    return ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void CloseLibrary(void* handle) {
    ::dlclose(handle);
}

}  // namespace
#endif

bool MbrolaBinding::BindLibrary(const std::string& file) {
    void* handle = OpenLibrary(file);
    // A file that will not open just moves BindMbrola on to the next candidate.
    if (handle == nullptr) return false;
    MbrolaFunctions functions;
    if (!LookUpAll(handle, functions)) {
        // A library lacking a name is unloaded again, so a refused candidate does not stay in the
        // process.
        CloseLibrary(handle);
        return false;
    }
    // The members change only here, after all lookups succeeded, so they never hold a partial
    // table.
    handle_ = handle;
    library_ = file;
    functions_ = functions;
    return true;
}

bool MbrolaBinding::BindMbrola() {
    // Unbinding first means a rebind does not leak the previous handle, and a call in which no
    // candidate binds ends unbound.
    UnbindMbrola();
    for (const std::string& file : libraries_) {
        if (BindLibrary(file)) return true;
    }
    return false;
}

void MbrolaBinding::UnbindMbrola() {
    // The guard makes a second call, and the destructor after an explicit unbind, do nothing.
    if (handle_ == nullptr) return;
    CloseLibrary(handle_);
    handle_ = nullptr;
    library_.clear();
    // Resetting the table keeps every pointer in Functions null while unbound.
    functions_ = {};
}

}  // namespace tts
