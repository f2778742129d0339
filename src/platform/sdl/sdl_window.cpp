// The SDL window: font resolution and measuring, the window and its renderer, drawing into
// the picture texture, and showing it. The window reports no frame and no caption, so the size
// the console computes from the cells is the client size, and the window is exactly 80 x 25
// cells of the font.
#include "platform/sdl/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/sdl/font_lookup.h"
#include "platform/text_encoding.h"

namespace platform::sdl {
namespace {

constexpr int kDefaultCellHeight = 16;  // a requested height of 0 or less
// CreateFont refuses a height or width above this before it looks for a file, so font_ stays
// closed and DrawingFont falls back to the fixed font. For example, a height of 100000 returns
// false.
constexpr int kLargestCell = 256;       // larger requests fail and the fixed font stands in
// Create refuses an outer size above this on either side. For example, 1000000 x 100 fails without
// making a window.
constexpr int kLargestWindow = 16384;
// WorkArea returns this when video did not start or SDL gives no usable bounds with a positive
// size.
constexpr Size kFallbackWorkArea{1024, 738};

// Rect holds edges and SDL_Rect holds origin plus size. For example, {2, 3, 10, 7} becomes x 2, y
// 3, w 8, h 4.
SDL_Rect ToSdl(const Rect& rect) {
    return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
}

// ARGB8888 with target access lets the renderer draw into the texture. Blending is turned off so
// copying it replaces pixels instead of mixing alpha.
SDL_Texture* CreatePictureTexture(SDL_Renderer* renderer, Size size) {
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                             SDL_TEXTUREACCESS_TARGET, size.width, size.height);
    // A null texture is passed back unchanged, and every caller checks for it.
    if (texture) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    return texture;
}

// The software renderer unless the user names one (SDL_RENDER_DRIVER): drawing 2 000 cells from
// one glyph texture takes it a few milliseconds everywhere, while OpenGL without a graphics card
// (virtual machines, Xvfb) is an order of magnitude slower than that.
// The software renderer shows its picture through the window's framebuffer, and on Linux SDL
// decides how to make that framebuffer by opening an OpenGL context to look at its vendor: that
// loads the whole OpenGL driver (some 70 MB resident with Mesa's LLVM) for nothing. Asking for
// the native framebuffer skips the probe; SDL_FRAMEBUFFER_ACCELERATION still decides if set.
SDL_Renderer* CreateRenderer(SDL_Window* window) {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool chosen = named != nullptr && named[0] != '\0';
    // The hint is set only when no driver is named, so a driver the user picked keeps SDL's own
    // framebuffer choice.
    if (!chosen) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(
        window, -1, SDL_RENDERER_TARGETTEXTURE | (chosen ? 0 : SDL_RENDERER_SOFTWARE));
    // If the software renderer cannot be made, SDL picks any renderer that supports target
    // textures.
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
}

}  // namespace

void ShowMessageBox(const std::string& title, const std::string& text) {
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr);
}

Rgb Picture::At(int x, int y) const {
    // Coordinates outside the picture give a default Rgb instead of reading past the buffer.
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Each row holds width pixels of three bytes. For example, with width 640, pixel (2, 1) starts
    // at (1 * 640 + 2) * 3 = 1926.
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + x) * 3;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
}

SdlWindow::SdlWindow(Host& host) : host_(host) {
    // Every SDL call that needs video checks videoReady_ first, so a machine with no display can
    // still build a window object.
    videoReady_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

SdlWindow::~SdlWindow() {
    // Textures and the window are freed while video is still running, and the fonts are closed
    // after them. The subsystem is quit only if this object started it.
    Destroy();
    font_.Close();
    fixedFont_.Close();
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::DisplayIndex() const {
    // With no window yet, or when SDL reports an error (a negative index), the first display is
    // used.
    const int index = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    return index < 0 ? 0 : index;
}

Size SdlWindow::WorkArea() {
    SDL_Rect usable{};
    if (!videoReady_ || SDL_GetDisplayUsableBounds(DisplayIndex(), &usable) != 0 || usable.w <= 0 ||
        usable.h <= 0) {
        return kFallbackWorkArea;
    }
    return {usable.w, usable.h};
}

SystemMetrics SdlWindow::Metrics() {
    SystemMetrics metrics;
    // Frame and caption are reported as zero, so the outer size the console computes equals the
    // picture size. The screen sizes keep whatever SystemMetrics holds when SDL gives no display
    // bounds.
    metrics.cxFrame = metrics.cyFrame = metrics.cyCaption = 0;
    SDL_Rect bounds{};
    if (videoReady_ && SDL_GetDisplayBounds(DisplayIndex(), &bounds) == 0 && bounds.w > 0 &&
        bounds.h > 0) {
        metrics.cxScreen = bounds.w;
        metrics.cyScreen = bounds.h;
    }
    return metrics;
}

bool SdlWindow::CreateFont(const FontRequest& request) {
    // The old font is closed first. A rejected request therefore leaves no console font, and
    // drawing falls back to the fixed font.
    font_.Close();
    const int height = request.height <= 0 ? kDefaultCellHeight : request.height;
    // A negative width becomes 0, the font's own width. For example, {-4, -3} gives the font's own
    // width at height 16.
    const int width = std::max(0, request.width);
    if (height > kLargestCell || width > kLargestCell) return false;
    const auto file = FindConsoleFont(Cp1252ToUtf8(request.face), request.weight);
    if (!file) return false;
    return font_.Open(*file, height, width, request.weight);
}

void SdlWindow::DeleteFont() {
    font_.Close();
}

ConsoleFont* SdlWindow::DrawingFont() {
    if (font_.IsOpen()) return &font_;
    // The fixed font is looked up once only. Without triedFixedFont_, a missing file would be
    // searched for on every draw and measure.
    if (!triedFixedFont_) {
        triedFixedFont_ = true;
        if (const auto file = FindConsoleFont("", 0)) {
            fixedFont_.Open(*file, kDefaultCellHeight, 0, 0);
        }
    }
    return fixedFont_.IsOpen() ? &fixedFont_ : nullptr;
}

FontMetrics SdlWindow::MeasureFont() {
    const ConsoleFont* font = DrawingFont();
    // With no font at all, the metrics are zero. DrawText then still fills backgrounds at least
    // one pixel wide.
    return font ? font->Metrics() : FontMetrics{};
}

bool SdlWindow::Create(const std::string& title, Size outer, const SizeLimits& limits) {
    // An existing window makes a second Create fail, so one object holds one window at a time.
    if (!videoReady_ || window_) return false;
    if (outer.width <= 0 || outer.height <= 0 || outer.width > kLargestWindow ||
        outer.height > kLargestWindow) {
        return false;
    }
    // The window stays hidden until Show. The title arrives in the console's single-byte encoding
    // and SDL wants UTF-8.
    window_ = SDL_CreateWindow(Cp1252ToUtf8(title).c_str(), SDL_WINDOWPOS_UNDEFINED,
                               SDL_WINDOWPOS_UNDEFINED, outer.width, outer.height,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!window_) return false;
    if (limits.minTrack.width > 0 && limits.minTrack.height > 0) {
        SDL_SetWindowMinimumSize(window_, limits.minTrack.width, limits.minTrack.height);
    }
    if (limits.maxTrack.width > 0 && limits.maxTrack.height > 0) {
        SDL_SetWindowMaximumSize(window_, limits.maxTrack.width, limits.maxTrack.height);
    }
    renderer_ = CreateRenderer(window_);
    // The picture is as large as the outer size, since Metrics reports no frame.
    pictureSize_ = outer;
    picture_ = renderer_ ? CreatePictureTexture(renderer_, pictureSize_) : nullptr;
    if (!picture_) {
        // Destroy frees the window and renderer made so far, so a failed Create leaves the object
        // able to try again.
        Destroy();
        return false;
    }
    // The picture is cleared to black before anything is drawn. The Paint posted by Invalidate
    // then asks the console to fill it.
    TargetPicture();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    // Text input starts with the window, so SDL sends SDL_TEXTINPUT for typed characters. Destroy
    // stops it again.
    SDL_StartTextInput();
    Invalidate(false);
    return true;
}

void SdlWindow::Show(bool maximised) {
    if (!window_) return;
    SDL_ShowWindow(window_);
    if (maximised) {
        // A maximised console sits in the top-left corner, capped by its maximum size.
        SDL_Rect usable{};
        if (SDL_GetDisplayUsableBounds(DisplayIndex(), &usable) == 0) {
            SDL_SetWindowPosition(window_, usable.x, usable.y);
        }
        SDL_MaximizeWindow(window_);
    }
    SDL_RaiseWindow(window_);
    // Showing needs a present even when the picture itself did not change.
    changed_ = true;
}

void SdlWindow::DestroyPictures() {
    // The same release is done for all three textures, each left null so a repeated call does
    // nothing.
    for (SDL_Texture** texture : {&snapshot_, &scratch_, &picture_}) {
        if (*texture) SDL_DestroyTexture(*texture);
        *texture = nullptr;
    }
}

void SdlWindow::Destroy() {
    // The fonts stay open for a later Create, but their glyph textures are dropped before the
    // renderer they were drawn with is destroyed.
    font_.DropGlyphTexture();
    fixedFont_.DropGlyphTexture();
    DestroyPictures();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) {
        SDL_StopTextInput();
        SDL_DestroyWindow(window_);
    }
    window_ = nullptr;
    caretShown_ = false;
    // The flags are reset so a later window starts with no pending present or repaint. A Paint
    // already posted is not taken back.
    changed_ = invalid_ = erasePending_ = paintPosted_ = false;
}

void SdlWindow::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, Cp1252ToUtf8(title).c_str());
}

bool SdlWindow::TargetPicture() {
    if (!renderer_ || !picture_) return false;
    // The target is switched only when it differs. SDL_SetRenderTarget returns nonzero on failure,
    // and every drawing call then does nothing.
    if (SDL_GetRenderTarget(renderer_) != picture_ && SDL_SetRenderTarget(renderer_, picture_)) {
        return false;
    }
    return true;
}

void SdlWindow::DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                         Rgb background) {
    if (!text || count == 0 || !TargetPicture()) return;
    ConsoleFont* font = DrawingFont();
    const FontMetrics metrics = font ? font->Metrics() : FontMetrics{};
    // A cell width of at least 1 keeps the division below from dividing by zero when there is no
    // font.
    const int cell_width = std::max(1, metrics.aveCharWidth);
    const int cell_height = metrics.height + metrics.externalLeading;
    // Cells past the right edge cannot be seen; this also keeps every coordinate in range.
    const int64_t visible =
        (static_cast<int64_t>(pictureSize_.width) - x + cell_width - 1) / cell_width;
    // For example, with a width of 640 and cells of 8: x 632 gives (8 + 7) / 8 = 1 cell, x 636
    // gives 1 partly seen cell, and x 640 gives 0, so nothing is drawn.
    if (visible <= 0) return;
    count = std::min(count, static_cast<size_t>(visible));

    // The background is filled for the clipped count of cells first, and the glyphs are drawn over
    // it. Without a font only the background shows.
    const SDL_Rect cells{x, y, static_cast<int>(count) * cell_width, cell_height};
    SDL_SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
    SDL_RenderFillRect(renderer_, &cells);
    if (font) font->DrawGlyphs(renderer_, x, y, text, count, text_colour);
    changed_ = true;
}

void SdlWindow::ScrollUp(int from_y, int width, int height) {
    if (!TargetPicture()) return;
    // from_y is kept inside the picture and height is cut to what lies below it. For example,
    // from_y -50 with height 100000 becomes 0 and the full picture height.
    from_y = std::clamp(from_y, 0, pictureSize_.height);
    width = std::min(width, pictureSize_.width);
    height = std::min(height, pictureSize_.height - from_y);
    if (width <= 0 || height <= 0) return;
    // The scratch texture is made on the first scroll and reused afterwards. Destroy frees it with
    // the picture.
    if (!scratch_) scratch_ = CreatePictureTexture(renderer_, pictureSize_);
    if (!scratch_ || SDL_SetRenderTarget(renderer_, scratch_) != 0) return;
    const SDL_Rect from{0, from_y, width, height};
    const SDL_Rect to{0, 0, width, height};
    // The band is copied to the same place in scratch, and then from scratch up to the top of the
    // picture. For example, from_y 20 and height 480 move pixel rows 20 to 499 to rows 0 to 479,
    // and rows below that keep their old pixels.
    SDL_RenderCopy(renderer_, picture_, &from, &from);
    TargetPicture();
    SDL_RenderCopy(renderer_, scratch_, &from, &to);
    changed_ = true;
}

void SdlWindow::FillRect(const Rect& rect, Rgb colour) {
    if (rect.Empty() || !TargetPicture()) return;
    const SDL_Rect area = ToSdl(rect);
    SDL_SetRenderDrawColor(renderer_, colour.r, colour.g, colour.b, 255);
    SDL_RenderFillRect(renderer_, &area);
    changed_ = true;
}

void SdlWindow::Invalidate(bool erase) {
    invalid_ = true;
    // An erase requested by any of the coalesced calls is kept until TakeUpdateRect.
    erasePending_ = erasePending_ || erase;
    // Only one Paint message is posted until TakeUpdateRect clears paintPosted_. Repeated
    // Invalidate and OnExposed calls therefore become one repaint.
    if (paintPosted_) return;
    paintPosted_ = true;
    Message paint;
    paint.kind = MessageKind::Paint;
    host_.Post(paint);
}

bool SdlWindow::TakeUpdateRect(Rect& rect) {
    // Cleared even when nothing is invalid, so the next Invalidate posts again.
    paintPosted_ = false;
    if (!invalid_) return false;
    invalid_ = false;
    // Erasing waits until the repaint, so that the black never shows on its own.
    if (erasePending_ && TargetPicture()) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        changed_ = true;
    }
    erasePending_ = false;
    // The update rectangle is always the whole picture, whatever was invalidated.
    rect = {0, 0, pictureSize_.width, pictureSize_.height};
    return true;
}

void SdlWindow::OnExposed() {
    changed_ = true;
    if (window_) Invalidate(false);
}

bool SdlWindow::IsActive() {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

Rect SdlWindow::WindowRect() {
    if (!window_) return {};
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    // The position and size are those of the client area. SDL's border sizes widen them to the
    // outer rectangle, or add nothing if SDL cannot report borders.
    return {x - left, y - top, x + width + right, y + height + bottom};
}

void SdlWindow::ShowCaret(int x, int y, int width, int height) {
    caretShown_ = true;
    // A zero or negative size is raised to 1 pixel, so the caret always has an area to invert.
    caret_ = {x, y, std::max(1, width), std::max(1, height)};
    changed_ = true;
}

void SdlWindow::HideCaret() {
    // changed_ is set only when a caret was showing, so hiding it again does not cause another
    // present.
    if (caretShown_) changed_ = true;
    caretShown_ = false;
}

void SdlWindow::TakeSnapshot(Size size) {
    DropSnapshot();
    if (!TargetPicture()) return;
    // The snapshot is at least 1 pixel on each side and at most the picture. It copies the
    // picture's top-left corner of that size.
    size.width = std::clamp(size.width, 1, pictureSize_.width);
    size.height = std::clamp(size.height, 1, pictureSize_.height);
    snapshot_ = CreatePictureTexture(renderer_, size);
    if (!snapshot_ || SDL_SetRenderTarget(renderer_, snapshot_) != 0) {
        DropSnapshot();
        return;
    }
    const SDL_Rect area{0, 0, size.width, size.height};
    SDL_RenderCopy(renderer_, picture_, &area, &area);
    // Drawing goes back to the picture so later DrawText and FillRect calls do not land in the
    // snapshot.
    TargetPicture();
}

void SdlWindow::DrawMagnified(const Rect& source, Size destination) {
    // Without a snapshot this draws nothing, so after DropSnapshot the picture keeps what was last
    // drawn.
    if (!snapshot_ || source.Empty() || destination.width <= 0 || destination.height <= 0 ||
        !TargetPicture()) {
        return;
    }
    const SDL_Rect from = ToSdl(source);
    const SDL_Rect to{0, 0, destination.width, destination.height};
    // The source area of the snapshot is stretched over the destination size, anchored at the
    // picture's top-left corner.
    SDL_RenderCopy(renderer_, snapshot_, &from, &to);
    changed_ = true;
}

void SdlWindow::DropSnapshot() {
    if (snapshot_) SDL_DestroyTexture(snapshot_);
    snapshot_ = nullptr;
}

// The caret inverts what lies under it, as a Windows caret does; the colour is read from the
// picture where the bar starts, which is the cell's background below the baseline.
Rgb SdlWindow::CaretColour() {
    Rgb under{0, 0, 0};
    if (TargetPicture()) {
        // The read point is clamped into the picture, so a caret partly outside it still gets a
        // colour.
        const SDL_Rect pixel{std::clamp(caret_.x, 0, pictureSize_.width - 1),
                             std::clamp(caret_.y, 0, pictureSize_.height - 1), 1, 1};
        uint8_t rgb[4] = {};
        if (SDL_RenderReadPixels(renderer_, &pixel, SDL_PIXELFORMAT_RGB24, rgb, 4) == 0) {
            under = {rgb[0], rgb[1], rgb[2]};
        }
    }
    // For example, black under the caret gives white, and white under it gives black.
    return {static_cast<uint8_t>(255 - under.r), static_cast<uint8_t>(255 - under.g),
            static_cast<uint8_t>(255 - under.b)};
}

void SdlWindow::Compose() {
    // The caret colour is read first, because CaretColour reads from the picture, and the window
    // becomes the render target on the next line.
    const Rgb caret = caretShown_ ? CaretColour() : Rgb{};
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect whole{0, 0, pictureSize_.width, pictureSize_.height};
    // The picture is copied to the window and the caret is filled on top. The caret never enters
    // the picture, so a scroll moves the text under a caret that stays put.
    SDL_RenderCopy(renderer_, picture_, &whole, &whole);
    if (caretShown_) {
        SDL_SetRenderDrawColor(renderer_, caret.r, caret.g, caret.b, 255);
        SDL_RenderFillRect(renderer_, &caret_);
    }
}

void SdlWindow::PresentIfChanged() {
    if (!changed_ || !renderer_ || !picture_) return;
    Compose();
    SDL_RenderPresent(renderer_);
    // Cleared only after a present, so a change made while nothing could be shown is presented
    // later.
    changed_ = false;
}

bool SdlWindow::ReadPicture(Picture& picture) {
    if (!renderer_ || !picture_) return false;
    // Compose draws into the window's target, so what is read includes the caret.
    Compose();
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
        return false;
    }
    picture.width = width;
    picture.height = height;
    // The pitch is width * 3, matching RGB24's three bytes per pixel with no row padding.
    picture.rgb.assign(static_cast<size_t>(width) * height * 3, 0);
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, picture.rgb.data(),
                                width * 3) == 0;
}

}  // namespace platform::sdl
