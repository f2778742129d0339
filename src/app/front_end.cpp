/*
 * Picks the front end from the forced setting and from whether a display is usable; any other
 * forced value, empty included, defers to the display.
 */
#include "app/front_end.h"

namespace app {

FrontEnd ChooseFrontEnd(const std::string& forced, bool display_usable) {
    if (forced == "terminal") return FrontEnd::Terminal;
    if (forced == "window") return FrontEnd::Window;
    return display_usable ? FrontEnd::Window : FrontEnd::Terminal;
}

}  // namespace app
