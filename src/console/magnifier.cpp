// The right-button magnifier: a snapshot of the window taken on the button press, stretched
// over the whole window around the mouse on every move, and dropped on the release.
#include "console/magnifier.h"

#include <algorithm>

namespace console {

namespace {
constexpr int kDefaultFactor = 2;
}

void Magnifier::SetFactor(int factor) {
    factor_ = factor >= 1 ? factor : kDefaultFactor;
}

platform::Rect Magnifier::SourceRect(int x, int y, int factor, platform::Size window_size) {
    if (factor < 1) factor = kDefaultFactor;
    int left = std::max(0, x - x / factor);
    int top = std::max(0, y - y / factor);
    return platform::Rect{left, top, left + window_size.width / factor,
                          top + window_size.height / factor};
}

void Magnifier::ButtonDown(int x, int y, platform::Size window_size) {
    if (showing_) return;
    showing_ = true;
    size_ = window_size;
    window_.TakeSnapshot(size_);
    DrawMagnified(x, y);
}

void Magnifier::MouseMove(int x, int y) {
    if (showing_) DrawMagnified(x, y);
}

void Magnifier::ButtonUp() {
    if (showing_) window_.DropSnapshot();
    showing_ = false;
    window_.Invalidate(true);
}

void Magnifier::DrawMagnified(int x, int y) {
    window_.DrawMagnified(SourceRect(x, y, factor_, size_), size_);
}

}  // namespace console
