/*
 * Answers MBROLA registry string queries, reading a registry_ when the key exists and otherwise
 * falling back to voice files on disk. The fallback serves only the default value of a voice key
 * under HKLM's databases key. It first looks for systemVoices_/voice/voice as given and then in
 * lower case, and after that for the voice under ownVoices_ through paths_. NativePath turns a
 * path into a native one unless it already starts with "/".
 */
#include "tts/mbrola_registry.h"

#include <sys/stat.h>

#include "platform/text_encoding.h"

namespace tts {
namespace {

constexpr std::string_view kDatabasesKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\";

bool IsRegularFile(const std::string& native) {
    struct stat status {};
    return ::stat(native.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A voice name that can stand as one name in a path.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
    }
    return true;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace

bool MbrolaRegistry::ReadRegistryString(std::string_view root, std::string_view path,
                                        std::string& value) const {
    // The part after the last backslash is the value name. For
    // "SOFTWARE\TCTS\Mbrola\databases\v1\" the key ends in "\v1" and the name is empty, meaning
    // the key's default value.
    const size_t slash = path.rfind('\\');
    if (slash == std::string_view::npos) return false;
    const std::string_view key = path.substr(0, slash);
    const std::string_view name = path.substr(slash + 1);
    if (registry_.KeyExists(root, key)) {
        const std::optional<platform::RegistryValue> found = registry_.QueryValue(root, key, name);
        // Only REG_SZ values are returned; any other type fails.
        if (!found || found->type != platform::kRegSz) return false;
        // Cuts at the first NUL, dropping the terminator and anything after it.
        value = found->data.substr(0, found->data.find('\0'));
        return true;
    }
    // The file fallback runs only when the key is absent; a present key with a missing value fails
    // here.
    return InstalledVoice(root, key, name, value);
}

bool MbrolaRegistry::InstalledVoice(std::string_view root, std::string_view key,
                                    std::string_view name, std::string& value) const {
    if (!name.empty()) return false;
    if (!platform::EqualNoCase(root, "HKEY_LOCAL_MACHINE") && !platform::EqualNoCase(root, "HKLM"))
        return false;
    // "<=" demands at least one byte of voice name after the prefix.
    if (key.size() <= kDatabasesKey.size() ||
        !platform::EqualNoCase(key.substr(0, kDatabasesKey.size()), kDatabasesKey)) {
        return false;
    }
    const std::string_view voice = key.substr(kDatabasesKey.size());
    // Rejects names that could leave the voices folder, such as "..", or that hold a separator.
    if (!IsPlainName(voice)) return false;
    // For voice "V1", this tries systemVoices_/V1/V1, then systemVoices_/v1/v1.
    for (const std::string& spelling : {std::string(voice), LowerAscii(voice)}) {
        const std::string file = systemVoices_ + "/" + spelling + "/" + spelling;
        if (IsRegularFile(file)) {
            value = file;
            return true;
        }
    }
    // Joined with a backslash and checked through paths_, unlike the system path, which uses "/"
    // and stat.
    const std::string own = ownVoices_ + "\\" + std::string(voice);
    if (paths_.FileExists(own)) {
        value = own;
        return true;
    }
    return false;
}

std::string NativePath(const platform::Paths& paths, const std::string& path) {
    // A leading "/" is taken as already native and passed through unchanged.
    if (!path.empty() && path.front() == '/') return path;
    return paths.ToNative(path);
}

}  // namespace tts
