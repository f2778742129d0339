// Duplora on Windows: the Win32 window, the wave-out device and the installed speech engines
// under the same program. Drive letters are the system's own: C: is the real drive and the
// Windows folder the real one.
#include <string>

#include "app/program.h"
#include "platform/win32/win32_host.h"
#include "platform/win32/win32_sound.h"
#include "platform/win32/win32_window.h"
#include "platform/win32/windows_api.h"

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
    app::Program program(app::Backend{.host = host,
                                      .window = window,
                                      .waveOut = wave_out,
                                      .tones = tones,
                                      .notice = ShowNotice},
                         platform::win32::SystemDrives());
    program.game.RunGame();
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
