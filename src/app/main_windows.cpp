// Duplora on Windows: the Win32 window, the wave-out device and the installed speech engines
// under the same program. Drive letters are the system's own: C: is the real drive and the
// Windows folder the real one.
#include <memory>
#include <string>

#include "app/program.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/windows_api.h"
#include "servers/win32/windows_engines.h"

#include <objbase.h>

namespace {

// A line for the player (UTF-8) in a message box, beside or instead of the window.
void ShowNotice(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    }
    MessageBoxW(nullptr, wide.c_str(), L"Duplora", MB_OK | MB_ICONERROR);
}

// A message of the text-to-speech engine (Windows-1252) in a box over the game's window, which
// waits until it is closed.
bool ShowModalMessage(const platform::win32::Win32Window& window, const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(1252, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) MultiByteToWideChar(1252, 0, text.data(), size, wide.data(), length);
    return MessageBoxW(static_cast<HWND>(window.Handle()), wide.c_str(), L"Duplora",
                       MB_OK | MB_ICONWARNING) != 0;
}

}  // namespace

int main() {
    // The speech engines are COM objects called from this one thread, a single-threaded
    // apartment.
    const HRESULT com = CoInitialize(nullptr);
    platform::win32::Win32Host host;
    platform::win32::Win32Window window(host);
    if (!window.Ready()) {
        MessageBoxW(nullptr, L"N\u00e3o foi poss\u00edvel abrir a janela do Duplora.", L"Duplora",
                    MB_OK | MB_ICONERROR);
        return 4;
    }
    platform::win32::Win32WaveOut wave_out(host);
    platform::win32::Win32TonePlayer tones;
    app::Program program(
        app::Backend{
            .host = host,
            .window = window,
            .waveOut = wave_out,
            .tones = tones,
            .engines =
                [](console::Console&) {
                    return std::make_unique<servers::win32::WindowsEngines>();
                },
            .notice = ShowNotice,
            .messageBox =
                [&window](const std::string& text) { return ShowModalMessage(window, text); }},
        platform::win32::SystemDrives());
    program.game.RunGame();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
