// The Win32 window: class registration, creation at the size the console computes, GDI drawing
// of text runs, the scroll copy, the caret, the magnifier's snapshot, and the window procedure.
// Text is Windows-1252 inside the program; it is handed to Windows as UTF-16, so what shows and
// what is typed does not depend on the system's ANSI code page.
#include "platform/win32/win32_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "platform/win32/windows_api.h"

namespace platform::win32 {
namespace {

// The class is registered by the constructor and named again by Create; a second Win32Window
// reuses the registration already made.
constexpr wchar_t kClassName[] = L"KvWinCrt";
// The same style goes to AdjustWindowRectEx and CreateWindowExW, so the frame measured in Create
// is the frame the window gets.
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;

// One UTF-16 unit per byte, converted through the Windows-1252 table, so the result always has
// exactly count characters; bytes after a NUL are converted too, since count and not the NUL ends
// the run.
std::wstring Wide(const char* text, size_t count) {
    std::wstring wide;
    wide.reserve(count);
    for (size_t i = 0; i < count; ++i)
        wide.push_back(static_cast<wchar_t>(Cp1252ToCodePoint(static_cast<uint8_t>(text[i]))));
    return wide;
}

std::wstring Wide(const std::string& text) {
    return Wide(text.data(), text.size());
}

COLORREF ColourOf(Rgb colour) {
    return RGB(colour.r, colour.g, colour.b);
}

// GetKeyState is negative while the key is down, and it gives the state as of the message now
// being handled rather than the live keyboard.
uint8_t HeldModifiers() {
    uint8_t mods = 0;
    if (GetKeyState(VK_SHIFT) < 0) mods |= kModShift;
    if (GetKeyState(VK_CONTROL) < 0) mods |= kModCtrl;
    if (GetKeyState(VK_MENU) < 0) mods |= kModAlt;
    return mods;
}

// Taken as a signed short because, while the mouse is captured, a point left of or above the
// client area is negative: a low word of 0xFFF6 gives -10, not 65526.
int LowWordX(LPARAM lparam) {
    return static_cast<short>(LOWORD(static_cast<DWORD>(lparam)));
}

int HighWordY(LPARAM lparam) {
    return static_cast<short>(HIWORD(static_cast<DWORD>(lparam)));
}

// WM_NCCREATE carries the `this` that Create passed to CreateWindowExW; once it is stored in the
// user data, later messages reach Procedure. Any message before it finds null and gets the default
// handling.
LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA,
                          reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return self->Procedure(window, message, wparam, lparam);
}

// The window's device context with the console font selected, given back when it goes.
class WindowDc {
  public:
    // With no console font made yet, the stock fixed font is drawn with; the previous font is kept
    // so that it is selected back before the DC is released. If GetDC fails, Get returns null and
    // every caller returns without drawing.
    WindowDc(HWND window, HFONT font) : window_(window), dc_(GetDC(window)) {
        if (dc_ == nullptr) return;
        HGDIOBJ chosen =
            font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FIXED_FONT);
        old_ = SelectObject(dc_, chosen);
    }
    ~WindowDc() {
        if (dc_ == nullptr) return;
        SelectObject(dc_, old_);
        ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

  private:
    HWND window_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

// registered_ is also true when the class already exists; Create makes no window while it is
// false.
Win32Window::Win32Window(Win32Host& host) : host_(host) {
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = WindowProcedure;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    window_class.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kClassName;
    registered_ =
        RegisterClassW(&window_class) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The window goes before the font it draws with. Destroy sets destroying_, so this destruction
// does not post a quit.
Win32Window::~Win32Window() {
    DropSnapshot();
    if (window_ != nullptr) Destroy();
    DeleteFont();
}

Size Win32Window::WorkArea() {
    RECT area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    }
    return {area.right - area.left, area.bottom - area.top};
}

SystemMetrics Win32Window::Metrics() {
    SystemMetrics metrics;
    metrics.cxFrame = GetSystemMetrics(SM_CXFRAME);
    metrics.cyFrame = GetSystemMetrics(SM_CYFRAME);
    metrics.cyCaption = GetSystemMetrics(SM_CYCAPTION);
    metrics.cxScreen = GetSystemMetrics(SM_CXSCREEN);
    metrics.cyScreen = GetSystemMetrics(SM_CYSCREEN);
    return metrics;
}

// The face is cut to LF_FACESIZE - 1 bytes so it fits the font's face name with its NUL. On
// failure font_ stays null and drawing falls back to the stock fixed font.
bool Win32Window::CreateFont(const FontRequest& request) {
    DeleteFont();
    const std::wstring face = Wide(request.face.substr(0, LF_FACESIZE - 1));
    font_ = CreateFontW(request.height, request.width, 0, 0, request.weight, FALSE, FALSE, FALSE,
                        ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0,
                        face.c_str());
    return font_ != nullptr;
}

void Win32Window::DeleteFont() {
    if (font_ == nullptr) return;
    DeleteObject(font_);
    font_ = nullptr;
}

// Measured on the screen DC, so it works before the window exists; if the DC or the metrics cannot
// be had, the fields keep their defaults.
FontMetrics Win32Window::MeasureFont() {
    FontMetrics font;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return font;
    HGDIOBJ chosen =
        font_ != nullptr ? static_cast<HGDIOBJ>(font_) : GetStockObject(SYSTEM_FIXED_FONT);
    HGDIOBJ old = SelectObject(screen, chosen);
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(screen, &metrics)) {
        font.aveCharWidth = metrics.tmAveCharWidth;
        font.height = metrics.tmHeight;
        font.externalLeading = metrics.tmExternalLeading;
        font.ascent = metrics.tmAscent;
        font.overhang = metrics.tmOverhang;
    }
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return font;
}

// Returns true at once if a window already exists, and false if the class was not registered.
// outer is a size for the classic frame: for 640x480 with frames of 4 and a caption of 19, the
// client is 632x453. If the present frame needs 648x492 around that, frameExtra_ becomes 8x12 and
// is added to every limit in WM_GETMINMAXINFO.
bool Win32Window::Create(const std::string& title, Size outer, const SizeLimits& limits) {
    if (!registered_ || window_ != nullptr) return window_ != nullptr;
    // The client area the classic frame would leave, and the outer size today's frame needs
    // around it.
    const SystemMetrics classic = Metrics();
    RECT client{0, 0, outer.width - 2 * classic.cxFrame,
                outer.height - 2 * classic.cyFrame - classic.cyCaption};
    RECT real = client;
    AdjustWindowRectEx(&real, kStyle, FALSE, 0);
    frameExtra_ = {(real.right - real.left) - outer.width, (real.bottom - real.top) - outer.height};
    limits_ = limits;
    // Set before creation, so every WM_GETMINMAXINFO that reaches Procedure sees the limits.
    haveLimits_ = true;
    // Cleared so that this new window, if destroyed by anything other than Destroy, ends the
    // program.
    destroying_ = false;
    const std::wstring text = Wide(title);
    HWND made = CreateWindowExW(0, kClassName, text.c_str(), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                                real.right - real.left, real.bottom - real.top, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
    if (made == nullptr) return false;
    window_ = made;
    // From here on Post wakes the thread through the window, not with a thread message.
    host_.SetWakeWindow(window_);
    return true;
}

void Win32Window::Show(bool maximised) {
    if (window_ == nullptr) return;
    ShowWindow(window_, maximised ? SW_SHOWMAXIMIZED : SW_SHOW);
    ::UpdateWindow(window_);
}

// destroying_ is set before DestroyWindow, which sends WM_DESTROY, so that WM_DESTROY does not
// post a quit. The wake window is cleared and the pending flag dropped first, so a later Post
// sends a thread message instead of waking a window that is gone.
void Win32Window::Destroy() {
    if (window_ == nullptr) return;
    HWND window = window_;
    destroying_ = true;
    host_.SetWakeWindow(nullptr);
    host_.WakeTaken();
    if (caret_) HideCaret();
    DestroyWindow(window);
    window_ = nullptr;
}

void Win32Window::SetTitle(const std::string& title) {
    if (window_ == nullptr) return;
    SetWindowTextW(window_, Wide(title).c_str());
}

// OPAQUE fills each character cell with the background colour, so a run overwrites what was under
// it.
void Win32Window::DrawText(int x, int y, const char* text, size_t count, Rgb text_colour,
                           Rgb background) {
    if (window_ == nullptr || text == nullptr || count == 0) return;
    const WindowDc dc(window_, font_);
    if (dc.Get() == nullptr) return;
    SetTextColor(dc.Get(), ColourOf(text_colour));
    SetBkColor(dc.Get(), ColourOf(background));
    SetBkMode(dc.Get(), OPAQUE);
    const std::wstring wide = Wide(text, count);
    TextOutW(dc.Get(), x, y, wide.data(), static_cast<int>(wide.size()));
}

// Copies the band that starts at from_y to the top of the client area; the strip below the copied
// height keeps its old pixels.
void Win32Window::ScrollUp(int from_y, int width, int height) {
    if (window_ == nullptr) return;
    const WindowDc dc(window_, font_);
    if (dc.Get() == nullptr) return;
    BitBlt(dc.Get(), 0, 0, width, height, dc.Get(), 0, from_y, SRCCOPY);
}

// right and bottom are exclusive: the filled width is right - left. The brush is selected out
// again before it is deleted.
void Win32Window::FillRect(const Rect& rect, Rgb colour) {
    if (window_ == nullptr) return;
    const WindowDc dc(window_, font_);
    if (dc.Get() == nullptr) return;
    HBRUSH brush = CreateSolidBrush(ColourOf(colour));
    if (brush == nullptr) return;
    HGDIOBJ old = SelectObject(dc.Get(), brush);
    PatBlt(dc.Get(), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, PATCOPY);
    SelectObject(dc.Get(), old);
    DeleteObject(brush);
}

void Win32Window::Invalidate(bool erase) {
    if (window_ == nullptr) return;
    InvalidateRect(window_, nullptr, erase ? TRUE : FALSE);
}

// Grows pending_ to the union of both rectangles and ignores empty ones: (0,0,10,10) and
// (20,5,30,15) give (0,0,30,15).
void Win32Window::Remember(const Rect& rect) {
    if (rect.Empty()) return;
    if (pending_.Empty()) {
        pending_ = rect;
        return;
    }
    pending_.left = std::min(pending_.left, rect.left);
    pending_.top = std::min(pending_.top, rect.top);
    pending_.right = std::max(pending_.right, rect.right);
    pending_.bottom = std::max(pending_.bottom, rect.bottom);
}

// What Windows still holds invalid is taken as well, so that a repaint asked for just now is
// served without waiting for its WM_PAINT.
bool Win32Window::TakeUpdateRect(Rect& rect) {
    if (window_ != nullptr) {
        RECT update{};
        if (GetUpdateRect(window_, &update, TRUE)) {
            Remember(Rect{update.left, update.top, update.right, update.bottom});
            ValidateRect(window_, nullptr);
        }
    }
    // Cleared so that the next WM_PAINT may queue a Paint message again.
    paintPosted_ = false;
    if (pending_.Empty()) return false;
    rect = pending_;
    pending_ = Rect{};
    return true;
}

bool Win32Window::IsActive() {
    return window_ != nullptr && GetActiveWindow() == window_;
}

// The outer rectangle in screen coordinates, frame included; empty when there is no window.
Rect Win32Window::WindowRect() {
    RECT outer{};
    if (window_ == nullptr || !GetWindowRect(window_, &outer)) return {};
    return {outer.left, outer.top, outer.right, outer.bottom};
}

// The caret is made anew on each call, with a null bitmap, so it is solid; caret_ records that it
// exists, so HideCaret destroys only a caret this window made.
void Win32Window::ShowCaret(int x, int y, int width, int height) {
    if (window_ == nullptr) return;
    if (caret_) DestroyCaret();
    caret_ = CreateCaret(window_, nullptr, width, height) != FALSE;
    if (!caret_) return;
    SetCaretPos(x, y);
    ::ShowCaret(window_);
}

void Win32Window::HideCaret() {
    if (!caret_) return;
    DestroyCaret();
    caret_ = false;
}

void Win32Window::Beep() {
    ::MessageBeep(0);
}

// Copies the client area's top-left size pixels into a memory bitmap, replacing any earlier
// snapshot. If either the DC or the bitmap cannot be made, nothing is copied; DrawMagnified then
// draws nothing, and DropSnapshot frees whichever was made.
void Win32Window::TakeSnapshot(Size size) {
    DropSnapshot();
    if (window_ == nullptr || size.width <= 0 || size.height <= 0) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    snapshotDc_ = CreateCompatibleDC(dc);
    snapshot_ = CreateCompatibleBitmap(dc, size.width, size.height);
    if (snapshotDc_ != nullptr && snapshot_ != nullptr) {
        snapshotOld_ = SelectObject(snapshotDc_, snapshot_);
        BitBlt(snapshotDc_, 0, 0, size.width, size.height, dc, 0, 0, SRCCOPY);
    }
    ReleaseDC(window_, dc);
}

// Stretches the source rectangle of the snapshot over destination, starting at the client's top
// left: 100x50 drawn at 400x200 is four times larger.
void Win32Window::DrawMagnified(const Rect& source, Size destination) {
    if (window_ == nullptr || snapshotDc_ == nullptr || snapshot_ == nullptr) return;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    StretchBlt(dc, 0, 0, destination.width, destination.height, snapshotDc_, source.left,
               source.top, source.right - source.left, source.bottom - source.top, SRCCOPY);
    ReleaseDC(window_, dc);
}

// The bitmap is selected out of the memory DC before both are deleted.
void Win32Window::DropSnapshot() {
    if (snapshotDc_ != nullptr && snapshotOld_ != nullptr) SelectObject(snapshotDc_, snapshotOld_);
    if (snapshot_ != nullptr) DeleteObject(snapshot_);
    if (snapshotDc_ != nullptr) DeleteDC(snapshotDc_);
    snapshotDc_ = nullptr;
    snapshot_ = nullptr;
    snapshotOld_ = nullptr;
}

intptr_t Win32Window::Procedure(void* handle, unsigned message, uintptr_t wparam, intptr_t lparam) {
    auto* window = static_cast<HWND>(handle);
    switch (message) {
        case WM_CREATE:
            return 0;
        // Each limit is grown by the frame difference found in Create: a maximum track size of
        // 640x480 becomes 648x492 with the extra in that example.
        case WM_GETMINMAXINFO: {
            if (!haveLimits_) break;
            auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
            const auto moved = [this](Size size) {
                return POINT{size.width + frameExtra_.width, size.height + frameExtra_.height};
            };
            info->ptMaxSize = moved(limits_.maximised);
            info->ptMaxTrackSize = moved(limits_.maxTrack);
            info->ptMinTrackSize = moved(limits_.minTrack);
            return 0;
        }
        case WM_PAINT: {
            // The console paints when it takes the message; Windows is told at once that the
            // area is being served, or it would send WM_PAINT again and again.
            RECT update{};
            if (GetUpdateRect(window, &update, TRUE)) {
                Remember(Rect{update.left, update.top, update.right, update.bottom});
            }
            ValidateRect(window, nullptr);
            // At most one Paint message waits at a time; TakeUpdateRect clears the flag when the
            // console takes the area.
            if (!paintPosted_ && !pending_.Empty()) {
                paintPosted_ = true;
                host_.Queue(Message{MessageKind::Paint});
            }
            return 0;
        }
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
        case WM_KEYUP:
        case WM_SYSKEYUP: {
            // Indexed by message - WM_KEYDOWN over the six messages from WM_KEYDOWN to
            // WM_SYSKEYUP; only the key entries at 0, 1, 4 and 5 are reached here, so
            // WM_SYSKEYDOWN gives SysKeyDown. The low byte of wparam is the virtual key.
            const MessageKind kinds[] = {MessageKind::KeyDown,    MessageKind::KeyUp,
                                         MessageKind::Char,       MessageKind::Char,
                                         MessageKind::SysKeyDown, MessageKind::SysKeyUp};
            Message made{kinds[message - WM_KEYDOWN], static_cast<uint32_t>(wparam & 0xFF)};
            made.mods = HeldModifiers();
            host_.Queue(made);
            // The system's own handling of Alt keys (the window menu) is the console's to
            // decide; it answers Alt+F4 itself.
            return 0;
        }
        case WM_CHAR: {
            // One UTF-16 unit; a character outside Windows-1252 cannot be typed into the game.
            if (auto byte = CodePointToCp1252(static_cast<char32_t>(wparam & 0xFFFF))) {
                Message made{MessageKind::Char, *byte};
                made.mods = HeldModifiers();
                host_.Queue(made);
            }
            return 0;
        }
        // Returning 0 keeps these from the default handling of Alt with a character.
        case WM_SYSCHAR:
        case WM_SYSDEADCHAR:
            return 0;
        case WM_SETFOCUS:
            host_.Queue(Message{MessageKind::SetFocus});
            return 0;
        case WM_KILLFOCUS:
            host_.Queue(Message{MessageKind::KillFocus});
            return 0;
        // The window is not destroyed here: only the program's Close message reacts to it.
        case WM_CLOSE:
            host_.Queue(Message{MessageKind::Close});
            return 0;
        // Capture keeps moves and the release coming while the pointer is outside the window,
        // which is when the signed coordinates go negative.
        case WM_RBUTTONDOWN:
            SetCapture(window);
            host_.Queue(Message{MessageKind::RButtonDown, 0, LowWordX(lparam), HighWordY(lparam)});
            return 0;
        case WM_MOUSEMOVE:
            host_.Queue(Message{MessageKind::MouseMove, 0, LowWordX(lparam), HighWordY(lparam)});
            return 0;
        case WM_RBUTTONUP:
            ReleaseCapture();
            host_.Queue(Message{MessageKind::RButtonUp, 0, LowWordX(lparam), HighWordY(lparam)});
            return 0;
        case WM_DESTROY:
            // A window destroyed by anything but the program's own end ends the program.
            if (!destroying_) {
                host_.SetWakeWindow(nullptr);
                host_.WakeTaken();
                // window_ is cleared so that every later call on this object does nothing. The
                // WM_QUIT posted here becomes a Quit message when the host dispatches it.
                window_ = nullptr;
                PostQuitMessage(0);
            }
            return 0;
        default:
            // A wake posted to the window comes here rather than to the host's thread-message
            // check; clearing the pending flag lets the next Post send another.
            if (message == kWakeWindowsMessage) {
                host_.WakeTaken();
                return 0;
            }
            break;
    }
    // Everything not handled above, including WM_GETMINMAXINFO before Create has set limits, gets
    // the default handling.
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace platform::win32
