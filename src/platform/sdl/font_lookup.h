// Finds the file of the console font with fontconfig. The console needs a face whose
// characters all share one width, so a face that is not monospace is passed over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::sdl {

struct FontFile {
    std::string path;
    int index = 0;           // face number within the file
    bool monospace = false;  // the face's characters all have one width
    bool bold = false;       // the face itself is bold (no synthetic emboldening needed)
};

// The face `face_utf8` asked as a monospace face; when it is not there (or only as a
// proportional face), the best monospace match; then DejaVu Sans Mono. `windows_weight` is a
// weight as CreateFontA takes it (0: normal, 700: bold). nullopt when fontconfig finds nothing.
std::optional<FontFile> FindConsoleFont(std::string_view face_utf8, int windows_weight);

}  // namespace platform::sdl
