// The real program on an X display of a test's own: the X server (Xvfb, which keeps its screen
// in a file), `duplora` started on it with a test drive, its window read from that file, and the
// pointer moved and its buttons pressed with xdotool, as a user's mouse would do it.
//
//   XvfbDisplay display(FindInPath("Xvfb"), drive.Path() + "/x");
//   auto game = StartProgram(display, drive.Path(), drive.Path() + "/duplora.log");
//   const TopLineSeen seen = WaitForTopLine(display, *game, line, kBackground, 60s);
//   RunXdotool(xdotool, display, {"mousemove", "--sync", "100", "50", "mousedown", "3"});
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_window.h"
#include "platform/sdl/testing/child_process.h"
#include "platform/window.h"

namespace platform::sdl::testing {

// The path of the executable `name` in PATH; empty when there is none.
std::string FindInPath(const std::string& name);
// The whole text of a log file, for failure messages.
std::string ReadLog(const std::string& path);

// An X server of the test's own on the first free display, its screen kept in `folder`; it is
// stopped when the object goes.
class XvfbDisplay {
  public:
    XvfbDisplay(const std::string& program, const std::string& folder);

    int Number() const { return number_; }  // -1 when the server did not start
    std::string Log() const { return folder_ + "/xvfb.log"; }
    // False while the screen file is missing or unreadable.
    bool ReadScreen(Picture& screen) const;

  private:
    std::string folder_;
    std::unique_ptr<ChildProcess> server_;
    int number_ = -1;
};

// The program's window on `screen`: the bounding box of its background colour (the root window
// is black). Empty when the colour is nowhere.
Rect FindWindow(const Picture& screen, Rgb background);
// The part `area` of `picture`; the part of it outside the picture is black.
Picture Crop(const Picture& picture, const Rect& area);

struct TopLine {
    Picture picture;  // a whole window of 80 x 25 cells; only its top line is drawn
    int cellWidth = 0;
    int cellHeight = 0;
};
// `text` (Windows-1252) as the console draws its top line in cells of DejaVu Sans Mono
// `font_height` pixels high, by an SDL window of this process on SDL's dummy driver. No picture
// (cell width 0) when SDL could not draw.
TopLine DrawTopLine(const std::string& text, int font_height, Rgb text_colour, Rgb background);

// `duplora` from the build folder, in its window on `display`, silent, with drive C: at `drive`;
// its output goes to `log`.
std::unique_ptr<ChildProcess> StartProgram(const XvfbDisplay& display, const std::string& drive,
                                           const std::string& log);

struct TopLineSeen {
    Rect window;         // where the window was last seen on the screen; empty: never
    int differing = -1;  // pixels of the top line that differed then; -1: never compared
};
// Reads the screen until a window of 80 x 25 cells of `line`'s size shows `line` as its top
// line, `program` ends or `limit` passes.
TopLineSeen WaitForTopLine(const XvfbDisplay& display, ChildProcess& program, const TopLine& line,
                           Rgb background, std::chrono::milliseconds limit);

// Runs `xdotool` (a path) with `arguments` on `display` and waits for it to end; true when it
// ended with success. Its output goes to `log`.
bool RunXdotool(const std::string& xdotool, const XvfbDisplay& display,
                const std::vector<std::string>& arguments, const std::string& log);

}  // namespace platform::sdl::testing
