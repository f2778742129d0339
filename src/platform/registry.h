// The registry: a text file in the REGEDIT4 export format in the Windows folder, read the way
// RegOpenKeyExA and RegQueryValueExA answer. Value types are kept: a REG_EXPAND_SZ value stays
// a REG_EXPAND_SZ, so a reader asking for REG_SZ does not take it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace platform {

// Value types, with the numbers Windows gives them.
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;

struct RegistryValue {
    uint32_t type = kRegSz;
    // The bytes RegQueryValueExA hands back: a string with its terminating zero byte, a DWORD
    // in 4 little-endian bytes, the listed bytes of a hex value.
    std::string data;
};

class Registry {
  public:
    // `file` is the Windows path of the REGEDIT4 file.
    Registry(const Paths& paths, std::string file = "C:\\WINDOWS\\REGISTRY.REG")
        : paths_(paths), file_(std::move(file)) {}

    // The value `name` (empty: the key's default value) of `key` under the root key `root`
    // ("HKEY_LOCAL_MACHINE" or "HKLM", and the other roots likewise). Key, root and value names
    // match without regard to case. nullopt when the file, the key or the value is missing. The
    // file is read on every call, so an edited file counts at once.
    std::optional<RegistryValue> QueryValue(std::string_view root, std::string_view key,
                                            std::string_view name) const;
    // Whether the key exists (RegOpenKeyExA succeeds).
    bool KeyExists(std::string_view root, std::string_view key) const;

    const std::string& File() const { return file_; }

  private:
    const Paths& paths_;
    std::string file_;
};

}  // namespace platform
