// The console font: sizing a face to a cell height, its metrics, and its glyph texture.
// Glyph pictures from SDL2_ttf put the baseline at the font's ascent, so a glyph drawn at the
// top of its cell sits on the cell's baseline; glyphs that start left of their origin (negative
// minx) come with that much blank space before them, which the draw takes back.
#include "platform/sdl/console_font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/sdl/font_lookup.h"
#include "platform/text_encoding.h"

namespace platform::sdl {
namespace {

constexpr int kGlyphColumns = 16;  // the glyph texture holds 16 x 16 glyphs

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Bytes without a visible glyph: the C0 and C1 controls (the five unassigned Windows-1252
// bytes map to C1 controls) and the space, which is all background.
bool HasGlyph(char32_t code_point) {
    return code_point > 0x20 && !(code_point >= 0x7F && code_point < 0xA0);
}

int Advance(TTF_Font* font, char32_t code_point) {
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(font, code_point, &minx, &maxx, &miny, &maxy, &advance) != 0) return 0;
    return advance;
}

// The largest point size whose font height does not exceed `cell_height`; font heights grow
// with the point size, so a bisection finds it in a few steps.
int FitPointSize(TTF_Font* font, int cell_height) {
    int low = 1;
    int high = cell_height * 2 + 8;
    int best = 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        if (TTF_SetFontSize(font, middle) == 0 && TTF_FontHeight(font) <= cell_height) {
            best = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return best;
}

}  // namespace

// Each cell owns its pixels: ink that a glyph has beyond its advance is cut at the cell's
// edges, so the picture of a cell never depends on the order its neighbours were drawn in.
void ConsoleFont::ClipToCell(int cell_x, int cell_width, SDL_Rect& source, SDL_Rect& target) const {
    const int left_cut = std::max(0, cell_x - target.x);
    const int right_cut = std::max(0, target.x + target.w - (cell_x + cell_width));
    if (left_cut == 0 && right_cut == 0) return;
    const int source_left = static_cast<int>(std::lround(left_cut / scaleX_));
    const int source_right = static_cast<int>(std::lround(right_cut / scaleX_));
    source.x += source_left;
    source.w -= source_left + source_right;
    target.x += left_cut;
    target.w -= left_cut + right_cut;
}

ConsoleFont::ConsoleFont() {
    ttfStarted_ = TTF_Init() == 0;
}

ConsoleFont::~ConsoleFont() {
    Close();
    if (ttfStarted_) TTF_Quit();
}

bool ConsoleFont::Open(const FontFile& file, int cell_height, int cell_width, int weight) {
    Close();
    if (!ttfStarted_ || cell_height <= 0) return false;
    font_ = TTF_OpenFontIndex(file.path.c_str(), cell_height, file.index);
    if (!font_) return false;
    TTF_SetFontSize(font_, FitPointSize(font_, cell_height));
    TTF_SetFontKerning(font_, 0);
    if (weight >= 600 && !file.bold) TTF_SetFontStyle(font_, TTF_STYLE_BOLD);
    Measure(cell_width);
    if (metrics_.aveCharWidth <= 0 || metrics_.height <= 0) {
        Close();
        return false;
    }
    return true;
}

void ConsoleFont::Close() {
    DropGlyphTexture();
    if (font_) TTF_CloseFont(font_);
    font_ = nullptr;
    metrics_ = FontMetrics{};
    scaleX_ = 1.0f;
}

// The cell is as wide as the face's average character; for a monospace face that is the
// advance of "0". For a proportional face (the last fallback only) the mean of the lower-case
// letters and the space stands in for the face's own average.
void ConsoleFont::Measure(int cell_width) {
    int natural = Advance(font_, U'0');
    if (!TTF_FontFaceIsFixedWidth(font_)) {
        int sum = Advance(font_, U' ');
        for (char32_t c = U'a'; c <= U'z'; ++c)
            sum += Advance(font_, c);
        natural = (sum + 13) / 27;
    }
    metrics_.height = TTF_FontHeight(font_);
    metrics_.ascent = TTF_FontAscent(font_);
    metrics_.externalLeading = std::max(0, TTF_FontLineSkip(font_) - metrics_.height);
    metrics_.overhang = 0;
    metrics_.aveCharWidth = cell_width > 0 ? cell_width : natural;
    scaleX_ = (cell_width > 0 && natural > 0) ? static_cast<float>(cell_width) / natural : 1.0f;
}

void ConsoleFont::DropGlyphTexture() {
    if (glyphTexture_) SDL_DestroyTexture(glyphTexture_);
    glyphTexture_ = nullptr;
    textureOwner_ = nullptr;
    glyphs_.fill(Glyph{});
}

bool ConsoleFont::BuildGlyphTexture(SDL_Renderer* renderer) {
    DropGlyphTexture();
    const SDL_Color white{255, 255, 255, 255};
    std::vector<Surface> pictures(256);
    int slot_width = 1;
    int slot_height = metrics_.height;
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code_point = Cp1252ToCodePoint(static_cast<uint8_t>(byte));
        if (!HasGlyph(code_point)) continue;
        pictures[byte].reset(TTF_RenderGlyph32_Blended(font_, code_point, white));
        if (!pictures[byte]) continue;
        slot_width = std::max(slot_width, pictures[byte]->w);
        slot_height = std::max(slot_height, pictures[byte]->h);
    }
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(
        0, slot_width * kGlyphColumns, slot_height * kGlyphColumns, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) return false;
    SDL_FillRect(sheet.get(), nullptr, 0);
    for (int byte = 0; byte < 256; ++byte) {
        SDL_Surface* picture = pictures[byte].get();
        if (!picture) continue;
        Glyph& glyph = glyphs_[byte];
        glyph.source = {(byte % kGlyphColumns) * slot_width, (byte / kGlyphColumns) * slot_height,
                        picture->w, std::min(picture->h, metrics_.height)};
        SDL_Rect place{glyph.source.x, glyph.source.y, picture->w, picture->h};
        SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
        if (SDL_BlitSurface(picture, nullptr, sheet.get(), &place) != 0) continue;
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        const char32_t code_point = Cp1252ToCodePoint(static_cast<uint8_t>(byte));
        TTF_GlyphMetrics32(font_, code_point, &minx, &maxx, &miny, &maxy, &advance);
        glyph.offsetX = static_cast<int>(std::lround(std::min(minx, 0) * scaleX_));
        glyph.drawn = true;
    }
    glyphTexture_ = SDL_CreateTextureFromSurface(renderer, sheet.get());
    if (!glyphTexture_) {
        glyphs_.fill(Glyph{});
        return false;
    }
    SDL_SetTextureBlendMode(glyphTexture_, SDL_BLENDMODE_BLEND);
    if (scaleX_ != 1.0f) SDL_SetTextureScaleMode(glyphTexture_, SDL_ScaleModeLinear);
    textureOwner_ = renderer;
    return true;
}

bool ConsoleFont::DrawGlyphs(SDL_Renderer* renderer, int x, int y, const char* text, size_t count,
                             Rgb colour) {
    if (!font_ || !renderer) return false;
    if (textureOwner_ != renderer && !BuildGlyphTexture(renderer)) return false;
    SDL_SetTextureColorMod(glyphTexture_, colour.r, colour.g, colour.b);
    const int cell_width = metrics_.aveCharWidth;
    for (size_t i = 0; i < count; ++i) {
        const Glyph& glyph = glyphs_[static_cast<uint8_t>(text[i])];
        if (!glyph.drawn) continue;
        const int cell_x = x + static_cast<int>(i) * cell_width;
        SDL_Rect source = glyph.source;
        SDL_Rect target{cell_x + glyph.offsetX, y,
                        static_cast<int>(std::lround(source.w * scaleX_)), source.h};
        ClipToCell(cell_x, cell_width, source, target);
        if (target.w > 0 && source.w > 0) SDL_RenderCopy(renderer, glyphTexture_, &source, &target);
    }
    return true;
}

}  // namespace platform::sdl
