// The registry file (REGEDIT4): any bytes as the file in the Windows folder, asked for the
// keys and values the program asks for (where the MBROLA voices are) and a few more of every
// value type. A value comes back in the form RegQueryValueExA gives.
#include "fuzz_support.h"
#include "platform/registry.h"
#include "tts/mbrola_registry.h"

namespace {

struct Query {
    const char* root;
    const char* key;
    const char* name;
};

constexpr Query kQueries[] = {
    {"HKEY_LOCAL_MACHINE", "SOFTWARE\\TCTS\\Mbrola\\databases\\br4", ""},
    {"HKLM", "software\\tcts\\mbrola\\databases\\BR4", "Path"},
    {"HKEY_CURRENT_USER", "Software\\Duplora", "Nome"},
    {"HKCU", "Software\\Duplora", "N"},
    {"HKEY_CLASSES_ROOT", "x", "B"},
    {"HKEY_USERS", "\\", ""},
    {"hkcc", "a\\b\\c\\d", "L"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Drive().Write("WINDOWS/REGISTRY.REG", fuzz::Text(data, size));
    const platform::Paths paths({{'C', fuzz::Drive().Path()}});
    const platform::Registry registry(paths);
    for (const Query& q : kQueries) {
        (void)registry.KeyExists(q.root, q.key);
        const auto value = registry.QueryValue(q.root, q.key, q.name);
        if (!value) continue;
        if (value->type == platform::kRegSz || value->type == platform::kRegExpandSz) {
            fuzz::Check(!value->data.empty() && value->data.back() == '\0',
                        "a string value ends in its zero byte");
        } else if (value->type == platform::kRegDword) {
            fuzz::Check(value->data.size() == 4, "a DWORD value is 4 bytes");
        }
    }
    // The engine's own question: where the voice br4 is.
    const tts::MbrolaRegistry voices(registry, paths, fuzz::Drive().Path() + "/mbrola");
    std::string path;
    if (voices.ReadRegistryString("HKEY_LOCAL_MACHINE", "SOFTWARE\\TCTS\\Mbrola\\databases\\br4\\",
                                  path)) {
        fuzz::Check(path.find('\0') == std::string::npos, "a string read ends at its zero byte");
    }
    return 0;
}
