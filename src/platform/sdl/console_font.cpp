// The console font: sizing a face to a cell height, its metrics, and its glyph texture.
// Glyph pictures from SDL2_ttf put the baseline at the font's ascent, so a glyph drawn at the
// top of its cell sits on the cell's baseline; glyphs that start left of their origin (negative
// minx) come with that much blank space before them, which the cell picture takes back.
#include "platform/sdl/console_font.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/sdl/font_lookup.h"
#include "platform/text_encoding.h"

namespace platform::sdl {
namespace {

constexpr int kGlyphColumns = 16;  // the glyph texture holds 16 x 16 glyphs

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

// A glyph's picture as it shows in its cell: widened or squeezed to the cell width, shifted by
// the glyph's left bearing when that is negative, and cut at the cell's edges, so that every
// draw is a plain copy and a cell's pixels never depend on its neighbours.
Surface ConsoleFont::CellPicture(char32_t code_point) {
    const SDL_Color white{255, 255, 255, 255};
    Surface rendered(TTF_RenderGlyph32_Blended(font_, code_point, white));
    if (!rendered) return nullptr;
    Surface picture(SDL_ConvertSurfaceFormat(rendered.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!picture) return nullptr;
    if (scaleX_ != 1.0f) {
        const int width = std::max(1, static_cast<int>(std::lround(picture->w * scaleX_)));
        Surface scaled(
            SDL_CreateRGBSurfaceWithFormat(0, width, picture->h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!scaled || SDL_SoftStretchLinear(picture.get(), nullptr, scaled.get(), nullptr) != 0) {
            return nullptr;
        }
        picture = std::move(scaled);
    }
    Surface cell(SDL_CreateRGBSurfaceWithFormat(0, metrics_.aveCharWidth, metrics_.height, 32,
                                                SDL_PIXELFORMAT_ARGB8888));
    if (!cell) return nullptr;
    SDL_FillRect(cell.get(), nullptr, 0);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    TTF_GlyphMetrics32(font_, code_point, &minx, &maxx, &miny, &maxy, &advance);
    SDL_Rect place{static_cast<int>(std::lround(std::min(minx, 0) * scaleX_)), 0, picture->w,
                   picture->h};
    SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
    if (SDL_BlitSurface(picture.get(), nullptr, cell.get(), &place) != 0) return nullptr;
    return cell;
}

bool ConsoleFont::BuildGlyphTexture(SDL_Renderer* renderer) {
    DropGlyphTexture();
    const int cell_width = metrics_.aveCharWidth;
    const int cell_height = metrics_.height;
    Surface sheet(SDL_CreateRGBSurfaceWithFormat(
        0, cell_width * kGlyphColumns, cell_height * kGlyphColumns, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!sheet) return false;
    SDL_FillRect(sheet.get(), nullptr, 0);
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t code_point = Cp1252ToCodePoint(static_cast<uint8_t>(byte));
        if (!HasGlyph(code_point)) continue;
        Surface picture = CellPicture(code_point);
        if (!picture) continue;
        SDL_Rect slot{(byte % kGlyphColumns) * cell_width, (byte / kGlyphColumns) * cell_height,
                      cell_width, cell_height};
        SDL_SetSurfaceBlendMode(picture.get(), SDL_BLENDMODE_NONE);
        if (SDL_BlitSurface(picture.get(), nullptr, sheet.get(), &slot) != 0) continue;
        glyphs_[byte].source = {(byte % kGlyphColumns) * cell_width,
                                (byte / kGlyphColumns) * cell_height, cell_width, cell_height};
        glyphs_[byte].drawn = true;
    }
    glyphTexture_ = SDL_CreateTextureFromSurface(renderer, sheet.get());
    if (!glyphTexture_) {
        glyphs_.fill(Glyph{});
        return false;
    }
    SDL_SetTextureBlendMode(glyphTexture_, SDL_BLENDMODE_BLEND);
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
        const SDL_Rect target{x + static_cast<int>(i) * cell_width, y, cell_width, metrics_.height};
        SDL_RenderCopy(renderer, glyphTexture_, &glyph.source, &target);
    }
    return true;
}

}  // namespace platform::sdl
