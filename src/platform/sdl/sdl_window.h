// The console's window on SDL2: a window exactly as large as its 80 x 25 cells, whose picture
// lives in a render-target texture (so a run of cells is drawn alone and a scroll moves the
// picture), shown at the host's next Peek or WaitMessage when something changed, with the
// caret drawn over it and never into it.
#pragma once

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_video.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/sdl/console_font.h"
#include "platform/window.h"

namespace platform::sdl {

// A picture read back from the window, three bytes (red, green, blue) per pixel, row-major.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    Rgb At(int x, int y) const;
};

// A message box with an OK button over the desktop, made by SDL without any window of the
// program's; nothing where none can be shown. Both texts are UTF-8.
void ShowMessageBox(const std::string& title, const std::string& text);

class SdlWindow : public Window {
  public:
    // Paint messages go to `host`.
    explicit SdlWindow(Host& host);
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // False when SDL's video could not start (no display): nothing can be shown.
    bool VideoReady() const { return videoReady_; }

    Size WorkArea() override;
    SystemMetrics Metrics() override;
    bool CreateFont(const FontRequest& request) override;
    void DeleteFont() override;
    FontMetrics MeasureFont() override;
    bool Create(const std::string& title, Size outer, const SizeLimits& limits) override;
    void Show(bool maximised) override;
    void Destroy() override;
    void SetTitle(const std::string& title) override;
    void DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                  Rgb background) override;
    void ScrollUp(int from_y, int width, int height) override;
    void FillRect(const Rect& rect, Rgb colour) override;
    void Invalidate(bool erase) override;
    bool TakeUpdateRect(Rect& rect) override;
    bool IsActive() override;
    Rect WindowRect() override;
    void ShowCaret(int x, int y, int width, int height) override;
    void HideCaret() override;
    // Silent: the console's bell has no sound of its own on this backend.
    void Beep() override {}
    void TakeSnapshot(Size size) override;
    void DrawMagnified(const Rect& source, Size destination) override;
    void DropSnapshot() override;

    // Called by the host before it hands out a message or waits: shows the picture when it
    // changed since it was last shown.
    void PresentIfChanged();
    // The window was uncovered or resized: it needs showing again and a Paint message.
    void OnExposed();
    // The picture as it is shown (caret included), read back from the renderer.
    bool ReadPicture(Picture& picture);
    SDL_Window* NativeWindow() const { return window_; }

  private:
    // The font to draw and measure with: the console font, else the stand-in fixed font.
    ConsoleFont* DrawingFont();
    bool TargetPicture();
    void Compose();
    Rgb CaretColour();
    int DisplayIndex() const;
    void DestroyPictures();

    Host& host_;
    bool videoReady_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* picture_ = nullptr;
    SDL_Texture* scratch_ = nullptr;   // for scrolling: a texture cannot be copied onto itself
    SDL_Texture* snapshot_ = nullptr;  // the magnifier's copy of the picture
    Size pictureSize_;
    ConsoleFont font_;
    ConsoleFont fixedFont_;  // the stand-in when the console font cannot be made
    bool triedFixedFont_ = false;
    bool changed_ = false;       // the picture changed since it was last shown
    bool invalid_ = false;       // a repaint is due (TakeUpdateRect)
    bool erasePending_ = false;  // clear to black before the repaint, as the class brush would
    bool paintPosted_ = false;
    bool caretShown_ = false;
    SDL_Rect caret_{};
};

}  // namespace platform::sdl
