// Console font lookup through fontconfig. Asking for a face by name alone can give a
// proportional face (fontconfig ranks the family above the spacing), so every step asks for
// FC_SPACING = FC_MONO and checks the answer.
#include "platform/sdl/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace platform::sdl {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// Windows weights run from 1 to 1000 like OpenType's; 0 means the face's normal weight.
int FontconfigWeight(int windows_weight) {
    if (windows_weight <= 0) return FC_WEIGHT_REGULAR;
    return FcWeightFromOpenType(windows_weight > 1000 ? 1000 : windows_weight);
}

bool IsMonospace(FcPattern* font) {
    int spacing = FC_PROPORTIONAL;
    return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch &&
           spacing >= FC_MONO;
}

std::optional<FontFile> Describe(FcPattern* font) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return std::nullopt;
    FontFile found;
    found.path = reinterpret_cast<const char*>(file);
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) == FcResultMatch) found.index = index;
    found.monospace = IsMonospace(font);
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    found.bold = weight >= FC_WEIGHT_DEMIBOLD;
    return found;
}

enum class Take { Best, BestMonospace };

// The installed faces ranked against the request. FcFontMatch is not used: it fills the answer
// with the request's own properties, so a proportional face would come back claiming the
// monospace spacing that was asked for. The ranked faces are the fonts as they are.
std::optional<FontFile> Match(const std::string& family, int fc_weight, Take take) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) return std::nullopt;
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern.get(), FC_SPACING, FC_MONO);
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, fc_weight);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    if (!FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    FcFontSet* ranked = FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result);
    if (!ranked) return std::nullopt;
    std::optional<FontFile> found;
    for (int i = 0; i < ranked->nfont && !found; ++i) {
        FcPattern* font = ranked->fonts[i];
        if (take == Take::BestMonospace && !IsMonospace(font)) continue;
        found = Describe(font);
        if (take == Take::Best) break;
    }
    FcFontSetDestroy(ranked);
    return found;
}

}  // namespace

std::optional<FontFile> FindConsoleFont(std::string_view face_utf8, int windows_weight) {
    if (!FcInit()) return std::nullopt;
    const int weight = FontconfigWeight(windows_weight);
    if (!face_utf8.empty()) {
        auto named = Match(std::string(face_utf8), weight, Take::Best);
        if (named && named->monospace) return named;
    }
    if (auto any = Match("monospace", weight, Take::BestMonospace)) return any;
    return Match("DejaVu Sans Mono", weight, Take::Best);
}

}  // namespace platform::sdl
