/*
 * Shows Windows-1252 text in a modal SDL information box over the program's window, after
 * converting it to UTF-8.
 */
#include "platform/sdl/message_box.h"

#include <SDL2/SDL.h>

#include "platform/text_encoding.h"

namespace platform::sdl {

bool ShowModalMessage(SdlWindow& window, const std::string& text) {
    const std::string utf8 = Cp1252ToUtf8(text);
    // SDL returns 0 when the box was shown, so any failure becomes false.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, "Duplora", utf8.c_str(),
                                    window.NativeWindow()) == 0;
}

}  // namespace platform::sdl
