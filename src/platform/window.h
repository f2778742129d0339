// The console's one window as a backend shows it: a pixel surface the console draws text runs
// on, with a title, a caret and a snapshot for the magnifier. The console owns the characters;
// a backend only shows what it is told to draw. Coordinates are client pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// What CreateFontA is asked for. Face and sizes come from the VIDEO settings.
struct FontRequest {
    std::string face;  // Windows-1252
    int width = 0;     // 0: the font chooses
    int height = 0;
    int weight = 0;  // 0: normal
};

// The text metrics the console measures its cells with.
struct FontMetrics {
    int aveCharWidth = 8;
    int height = 16;
    int externalLeading = 0;
    int ascent = 12;
    int overhang = 0;
};

// The system metrics the window size is computed from. A backend whose window frame is not
// the program's to size reports 0 for the frame and the caption.
struct SystemMetrics {
    int cxFrame = 0;
    int cyFrame = 0;
    int cyCaption = 0;
    int cxScreen = 1024;
    int cyScreen = 768;
};

struct SizeLimits {
    Size minTrack;
    Size maxTrack;
    Size maximised;
};

class Window {
  public:
    virtual ~Window() = default;

    // The usable desktop area, for the font size formulas.
    virtual Size WorkArea() = 0;
    virtual SystemMetrics Metrics() = 0;
    // Creates the console font; false when it cannot, and the stock fixed font is used instead.
    virtual bool CreateFont(const FontRequest& request) = 0;
    virtual void DeleteFont() = 0;
    // Metrics of the console font, or of the stock fixed font when there is none.
    virtual FontMetrics MeasureFont() = 0;

    // Creates the window with its outer size. Called once.
    virtual bool Create(const std::string& title, Size outer, const SizeLimits& limits) = 0;
    virtual void Show(bool maximised) = 0;
    virtual void Destroy() = 0;
    virtual void SetTitle(const std::string& title) = 0;  // Windows-1252

    // Draws `count` Windows-1252 characters with an opaque background, top-left at (x, y).
    virtual void DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                          Rgb background) = 0;
    // Moves the picture of the area (0, from_y, width, from_y + height) to y = 0.
    virtual void ScrollUp(int from_y, int width, int height) = 0;
    virtual void FillRect(const Rect& rect, Rgb colour) = 0;

    // Marks the whole client area for repainting and posts a Paint message once.
    virtual void Invalidate(bool erase) = 0;
    // Takes and clears the region to repaint (BeginPaint); false when nothing is invalid.
    virtual bool TakeUpdateRect(Rect& rect) = 0;

    virtual bool IsActive() = 0;
    virtual Rect WindowRect() = 0;  // screen coordinates of the outer window

    virtual void ShowCaret(int x, int y, int width, int height) = 0;
    virtual void HideCaret() = 0;
    virtual void Beep() = 0;

    // Magnifier: keep a copy of the window's picture, show part of it stretched over the
    // whole client area, and let it go.
    virtual void TakeSnapshot(Size size) = 0;
    virtual void DrawMagnified(const Rect& source, Size destination) = 0;
    virtual void DropSnapshot() = 0;
};

}  // namespace platform
