// The console's window in a terminal: a pixel is a cell (font metrics 1 x 1, no frame), so
// the text runs the console draws land on the 80 x 25 cells, which are written to the terminal
// as UTF-8 at the next flush, only where they changed.
#pragma once

#include <string>

#include "platform/host.h"
#include "platform/tty/screen_renderer.h"
#include "platform/tty/terminal.h"
#include "platform/window.h"

namespace platform::tty {

class TtyWindow : public Window {
  public:
    TtyWindow(Host& host, Terminal& terminal, ColourMode mode);

    // The terminal's size in cells (the host tells after a resize).
    void SetTerminalSize(Size size);
    // Writes what changed since the last flush to the terminal.
    void Flush();
    // The next flush writes the whole screen: the terminal's content is not known any more.
    void RepaintWhole() { renderer_.ForgetShown(); }
    // The terminal reported gaining or losing the focus.
    void SetActive(bool active) { active_ = active; }
    const ScreenRenderer& Screen() const { return renderer_; }

    Size WorkArea() override { return size_; }
    SystemMetrics Metrics() override;
    bool CreateFont(const FontRequest&) override { return true; }
    void DeleteFont() override {}
    FontMetrics MeasureFont() override { return {1, 1, 0, 0, 0}; }
    bool Create(const std::string& title, Size outer, const SizeLimits& limits) override;
    void Show(bool maximised) override;
    void Destroy() override;
    void SetTitle(const std::string& title) override { renderer_.SetTitle(title); }
    void DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                  Rgb background) override;
    void ScrollUp(int from_y, int width, int height) override;
    void FillRect(const Rect& rect, Rgb colour) override;
    void Invalidate(bool erase) override;
    bool TakeUpdateRect(Rect& rect) override;
    bool IsActive() override { return active_; }
    Rect WindowRect() override { return {0, 0, kScreenColumns, kScreenRows}; }
    void ShowCaret(int x, int y, int width, int height) override;
    void HideCaret() override;
    void Beep() override { terminal_.Write("\a"); }
    // The magnifier has nothing to enlarge in a terminal.
    void TakeSnapshot(Size) override {}
    void DrawMagnified(const Rect&, Size) override {}
    void DropSnapshot() override {}

  private:
    Host& host_;
    Terminal& terminal_;
    ScreenRenderer renderer_;
    Size size_{kScreenColumns, kScreenRows};
    bool shown_ = false;
    bool paintPending_ = false;
    bool active_ = false;
    int caretColumn_ = 0;
    int caretRow_ = 0;
    std::string output_;
};

}  // namespace platform::tty
