// The registry on Windows: RegOpenKeyExA and RegQueryValueExA themselves. The REGEDIT4 file
// that stands in for the registry elsewhere is not read here.
#include "platform/registry.h"

#include <windows.h>

#include <vector>

#include "platform/text_encoding.h"

namespace platform {
namespace {

// The predefined key that `root` names (its long name or its short form), or null.
HKEY RootKey(std::string_view root) {
    struct Root {
        std::string_view shortName, longName;
        HKEY key;
    };
    const Root roots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", "HKEY_USERS", HKEY_USERS},
        {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    for (const Root& entry : roots) {
        if (EqualNoCase(root, entry.shortName) || EqualNoCase(root, entry.longName)) {
            return entry.key;
        }
    }
    return nullptr;
}

// The key's path as Windows takes it: backslashes, no separator at either end.
std::string KeyPath(std::string_view key) {
    std::string path(key.substr(0, key.find('\0')));
    for (char& c : path)
        if (c == '/') c = '\\';
    while (!path.empty() && path.front() == '\\')
        path.erase(path.begin());
    while (!path.empty() && path.back() == '\\')
        path.pop_back();
    return path;
}

class OpenKey {
  public:
    OpenKey(std::string_view root, std::string_view key) {
        HKEY base = RootKey(root);
        if (base == nullptr) return;
        if (RegOpenKeyExA(base, KeyPath(key).c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS) {
            key_ = nullptr;
        }
    }
    ~OpenKey() {
        if (key_ != nullptr) RegCloseKey(key_);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return key_; }

  private:
    HKEY key_ = nullptr;
};

}  // namespace

std::optional<RegistryValue> Registry::QueryValue(std::string_view root, std::string_view key,
                                                  std::string_view name) const {
    const OpenKey open(root, key);
    if (open.Get() == nullptr) return std::nullopt;
    const std::string value_name(name.substr(0, name.find('\0')));
    // A value may grow between the two calls; ask again with the size the second one gives.
    DWORD type = 0;
    DWORD size = 0;
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (RegQueryValueExA(open.Get(), value_name.c_str(), nullptr, &type, nullptr, &size) !=
            ERROR_SUCCESS) {
            return std::nullopt;
        }
        std::vector<BYTE> bytes(size + 1, 0);
        DWORD got = size;
        const LONG result =
            RegQueryValueExA(open.Get(), value_name.c_str(), nullptr, &type, bytes.data(), &got);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) return std::nullopt;
        RegistryValue value;
        value.type = type;
        value.data.assign(reinterpret_cast<const char*>(bytes.data()), got);
        return value;
    }
    return std::nullopt;
}

bool Registry::KeyExists(std::string_view root, std::string_view key) const {
    const OpenKey open(root, key);
    return open.Get() != nullptr;
}

}  // namespace platform
