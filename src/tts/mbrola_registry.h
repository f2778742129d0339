// The registry as the engine reads it: string values of the REGEDIT4 file, and the MBROLA
// voices installed without one. A voice database answers under
// HKEY_LOCAL_MACHINE\SOFTWARE\TCTS\Mbrola\databases\NAME\ (the key's default value) as the
// MBROLA installer registers it on Windows, in this order:
//
//   1. the key in the REGEDIT4 file (the player's own word),
//   2. /usr/share/mbrola/NAME/NAME, where Linux distributions install MBROLA voices (NAME as
//      asked, then in lower case): a native path,
//   3. C:\tarvel\irematts\NAME, the program's own voice: a Windows path.
#pragma once

#include <string>
#include <string_view>

#include "platform/paths.h"
#include "platform/registry.h"

namespace tts {

class MbrolaRegistry {
  public:
    MbrolaRegistry(const platform::Registry& registry, const platform::Paths& paths,
                   std::string system_voices = "/usr/share/mbrola",
                   std::string own_voices = "C:\\tarvel\\irematts")
        : registry_(registry),
          paths_(paths),
          systemVoices_(std::move(system_voices)),
          ownVoices_(std::move(own_voices)) {}

    // The REG_SZ value named by `path` under `root`: the text after the last "\" of `path` is
    // the value's name (empty: the key's default value), the text before it the key. false
    // when there is no "\", no such key or value, or the value is of another type (a
    // REG_EXPAND_SZ included). The value ends at its first zero byte.
    bool ReadRegistryString(std::string_view root, std::string_view path, std::string& value) const;

  private:
    bool InstalledVoice(std::string_view root, std::string_view key, std::string_view name,
                        std::string& value) const;

    const platform::Registry& registry_;
    const platform::Paths& paths_;
    std::string systemVoices_;
    std::string ownVoices_;
};

// The native path of a path the engine was given: a path beginning with "/" is already native
// (what the registry answers for a voice installed the Linux way); any other is a Windows path
// and goes through the drive mapping.
std::string NativePath(const platform::Paths& paths, const std::string& path);

}  // namespace tts
