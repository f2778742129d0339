// The right-button magnifier of the console window: while the right button is held, a snapshot
// of the window is shown enlarged around the mouse, so that the point under the mouse keeps its
// relative place in the window.
#pragma once

#include "platform/window.h"

namespace console {

class Magnifier {
  public:
    explicit Magnifier(platform::Window& window) : window_(window) {}

    // The enlargement (magnifyFactor); a factor below 1 gives the default 2.
    void SetFactor(int factor);
    int Factor() const { return factor_; }
    bool Showing() const { return showing_; }

    // The right button goes down at client point (x, y) of a window of `window_size`.
    void ButtonDown(int x, int y, platform::Size window_size);
    void MouseMove(int x, int y);
    // The release: the snapshot goes and the window is painted again, background and all.
    void ButtonUp();

    // The part of the snapshot shown for the point (x, y): it starts at x - x / factor,
    // y - y / factor (never below 0) and is the window's size divided by the factor.
    static platform::Rect SourceRect(int x, int y, int factor, platform::Size window_size);

  private:
    void DrawMagnified(int x, int y);

    platform::Window& window_;
    int factor_ = 2;
    bool showing_ = false;
    platform::Size size_;
};

}  // namespace console
