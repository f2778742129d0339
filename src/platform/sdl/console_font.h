// The console font on SDL2_ttf: one face opened at a cell height, measured the way the console
// measures its cells, and drawn one glyph per cell from a texture that holds all 256
// Windows-1252 glyphs, each cut to its cell, tinted to the run's colour.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_surface.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "platform/window.h"

typedef struct _TTF_Font TTF_Font;

namespace platform::sdl {

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

struct FontFile;

class ConsoleFont {
  public:
    ConsoleFont();
    ~ConsoleFont();
    ConsoleFont(const ConsoleFont&) = delete;
    ConsoleFont& operator=(const ConsoleFont&) = delete;

    // Opens the face so that its height (ascent + descent) is at most `cell_height` pixels and
    // as close to it as the face allows. A `cell_width` above 0 becomes the cell width, the
    // glyphs squeezed or widened to it; `weight` at 600 or more asks for bold.
    bool Open(const FontFile& file, int cell_height, int cell_width, int weight);
    void Close();
    bool IsOpen() const { return font_ != nullptr; }
    const FontMetrics& Metrics() const { return metrics_; }

    // Draws the glyphs of `count` Windows-1252 characters, one per cell from (x, y), each cut
    // to its cell. Backgrounds are the caller's. False when the glyph texture
    // cannot be made for `renderer`.
    bool DrawGlyphs(SDL_Renderer* renderer, int x, int y, const char* text, size_t count,
                    Rgb colour);
    // Forgets the glyph texture (the renderer is going away).
    void DropGlyphTexture();

  private:
    struct Glyph {
        SDL_Rect source{};  // the glyph's cell in the glyph texture
        bool drawn = false;
    };
    bool BuildGlyphTexture(SDL_Renderer* renderer);
    void Measure(int cell_width);
    Surface CellPicture(char32_t code_point);

    bool ttfStarted_ = false;
    TTF_Font* font_ = nullptr;
    FontMetrics metrics_;
    float scaleX_ = 1.0f;
    SDL_Texture* glyphTexture_ = nullptr;
    SDL_Renderer* textureOwner_ = nullptr;
    std::array<Glyph, 256> glyphs_{};
};

}  // namespace platform::sdl
