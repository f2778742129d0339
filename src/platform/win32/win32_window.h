// The console's window on Windows: a window of class "KvWinCrt" painted with GDI. Its window
// procedure turns the Windows messages the console cares about into the program's messages
// (keys with their virtual-key codes, characters as Windows-1252 bytes, focus, paint, close, the
// right button and the mouse) and queues them on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/win32_host.h"
#include "platform/window.h"

// Windows' handle types, without <windows.h> in the program's headers.
struct HWND__;
struct HFONT__;
struct HDC__;
struct HBITMAP__;

namespace platform::win32 {

class Win32Window : public Window {
  public:
    // Registers the window class; Ready() tells whether that worked.
    explicit Win32Window(Win32Host& host);
    ~Win32Window() override;
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    bool Ready() const { return registered_; }
    // The window (a HWND), null before Create and after Destroy.
    void* Handle() const { return window_; }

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
    void Beep() override;

    void TakeSnapshot(Size size) override;
    void DrawMagnified(const Rect& source, Size destination) override;
    void DropSnapshot() override;

    // The window procedure's work for this window; public for the procedure only.
    // `window` is the HWND Windows calls with: messages come before CreateWindowEx returns.
    intptr_t Procedure(void* window, unsigned message, uintptr_t wparam, intptr_t lparam);

  private:
    void Remember(const Rect& rect);

    Win32Host& host_;
    bool registered_ = false;
    HWND__* window_ = nullptr;
    HFONT__* font_ = nullptr;
    // The window's outer size is asked for in the classic frame's measures; Windows' real frame
    // differs, so sizes are moved by the difference to keep the client area as asked.
    Size frameExtra_;
    SizeLimits limits_;
    bool haveLimits_ = false;
    // The area Windows asked to repaint, kept until the console takes it.
    Rect pending_;
    bool paintPosted_ = false;
    bool destroying_ = false;
    bool caret_ = false;
    // The magnifier's snapshot.
    HDC__* snapshotDc_ = nullptr;
    HBITMAP__* snapshot_ = nullptr;
    void* snapshotOld_ = nullptr;
};

}  // namespace platform::win32
