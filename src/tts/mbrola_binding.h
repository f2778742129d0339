// The binding to an MBROLA library loaded at run time: the library is loaded, its 23 entry
// points looked up by name, and it is kept only when every one of them is there.
#pragma once

#include <string>
#include <vector>

#include "mbrola/mbrola_api.h"

namespace tts {

// The 23 entry points, in the order they are looked up.
struct MbrolaFunctions {
    decltype(&::init_MBR) init_MBR = nullptr;
    decltype(&::init_rename_MBR) init_rename_MBR = nullptr;
    decltype(&::write_MBR) write_MBR = nullptr;
    decltype(&::flush_MBR) flush_MBR = nullptr;
    decltype(&::read_MBR) read_MBR = nullptr;
    decltype(&::readtype_MBR) readtype_MBR = nullptr;
    decltype(&::close_MBR) close_MBR = nullptr;
    decltype(&::reset_MBR) reset_MBR = nullptr;
    decltype(&::lastError_MBR) lastError_MBR = nullptr;
    decltype(&::lastErrorStr_MBR) lastErrorStr_MBR = nullptr;
    decltype(&::setNoError_MBR) setNoError_MBR = nullptr;
    decltype(&::getNoError_MBR) getNoError_MBR = nullptr;
    decltype(&::setFreq_MBR) setFreq_MBR = nullptr;
    decltype(&::getFreq_MBR) getFreq_MBR = nullptr;
    decltype(&::setVolumeRatio_MBR) setVolumeRatio_MBR = nullptr;
    decltype(&::getVolumeRatio_MBR) getVolumeRatio_MBR = nullptr;
    decltype(&::getVersion_MBR) getVersion_MBR = nullptr;
    decltype(&::getDatabaseInfo_MBR) getDatabaseInfo_MBR = nullptr;
    decltype(&::setParser_MBR) setParser_MBR = nullptr;
    decltype(&::init_Phone) init_Phone = nullptr;
    decltype(&::reset_Phone) reset_Phone = nullptr;
    decltype(&::close_Phone) close_Phone = nullptr;
    decltype(&::appendf0_Phone) appendf0_Phone = nullptr;
};

class MbrolaBinding {
  public:
    // The libraries tried, in order: a real MBROLA library on the system's library path, then
    // the program's own beside the running executable.
    static std::vector<std::string> DefaultLibraries();

    explicit MbrolaBinding(std::vector<std::string> libraries = DefaultLibraries())
        : libraries_(std::move(libraries)) {}
    ~MbrolaBinding() { UnbindMbrola(); }
    MbrolaBinding(const MbrolaBinding&) = delete;
    MbrolaBinding& operator=(const MbrolaBinding&) = delete;

    // Loads the first of the libraries that loads and has all 23 names; a library that lacks
    // one is unloaded again. false when none does.
    bool BindMbrola();
    // Unloads the library, if one is loaded.
    void UnbindMbrola();

    bool Bound() const { return handle_ != nullptr; }
    // The entry points of the bound library (all null while unbound).
    const MbrolaFunctions& Functions() const { return functions_; }
    // The file of the bound library, as it was given.
    const std::string& Library() const { return library_; }

  private:
    bool BindLibrary(const std::string& file);

    std::vector<std::string> libraries_;
    void* handle_ = nullptr;
    std::string library_;
    MbrolaFunctions functions_;
};

}  // namespace tts
