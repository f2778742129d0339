// The window's software renderer shows its picture through the window's own framebuffer: SDL is
// not let to open an OpenGL context to choose one, which would load the whole OpenGL driver
// (tens of megabytes resident) into a program that never draws with it. SDL's offscreen video
// driver makes that choice as a display's driver does.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/sdl_window.h"

namespace platform::sdl {
namespace {

std::string LoadedFiles() {
    std::ifstream maps("/proc/self/maps");
    std::ostringstream text;
    text << maps.rdbuf();
    return text.str();
}

TEST(SoftwareRendererTest, ShowsThePictureWithoutLoadingOpenGl) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");
    unsetenv("SDL_RENDER_DRIVER");
    {
        SdlHost host;
        SdlWindow window(host);
        ASSERT_TRUE(window.VideoReady()) << SDL_GetError();
        ASSERT_TRUE(window.CreateFont({"DejaVu Sans Mono", 0, 16, 0}));
        const FontMetrics metrics = window.MeasureFont();
        ASSERT_TRUE(window.Create("Duplora", {80 * metrics.aveCharWidth, 25 * metrics.height}, {}));
        window.Show(false);
        window.DrawText(0, 0, "Duplora", 7, {255, 255, 255}, {0, 0, 0});
        window.PresentIfChanged();
        Picture picture;
        ASSERT_TRUE(window.ReadPicture(picture));
        EXPECT_EQ(picture.At(0, 0), (Rgb{0, 0, 0}));

        const std::string loaded = LoadedFiles();
        for (const char* driver : {"libGL", "libEGL", "_dri.so", "libLLVM"}) {
            EXPECT_EQ(loaded.find(driver), std::string::npos) << driver;
        }
    }
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

}  // namespace
}  // namespace platform::sdl
