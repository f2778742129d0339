// The X server of a test, the program on it and the programs that drive its pointer. Every wait
// here looks again and again until its condition holds, under a generous limit, so that a slow
// machine only makes a test slower.
#include "platform/sdl/testing/x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/testing/xwd_picture.h"

namespace platform::sdl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kServerStartLimit = 30s;
constexpr auto kToolLimit = 30s;
constexpr auto kLookAgain = 100ms;
// A window of 80 x 25 cells, the size that DrawTopLine draws.
constexpr int kColumns = 80;
constexpr int kRows = 25;

// The display number Xvfb writes to `fd` once it listens (-displayfd).
int ReadDisplayNumber(int fd) {
    // Reads one byte at a time until a newline, end of file, a read error or 30 s; "1\n" gives 1,
    // and no digits give -1.
    std::string digits;
    const auto deadline = std::chrono::steady_clock::now() + kServerStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // Polls for one second at a time, so the deadline is checked at least once a second.
        if (poll(&ready, 1, 1000) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;  // the server ended
        if (c == '\n') break;
        digits += c;
    }
    return digits.empty() ? -1 : std::atoi(digits.c_str());
}

// Pixels of the top `height` lines of the window at `window` on `screen` that differ from
// `expected`.
int DifferingPixels(const Picture& screen, const Rect& window, const Picture& expected,
                    int height) {
    int differing = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            // The caller checks that the window is the expected picture's size first, so these
            // positions stay inside the screen.
            if (!(screen.At(window.left + x, window.top + y) == expected.At(x, y))) ++differing;
        }
    }
    return differing;
}

std::string DisplayName(const XvfbDisplay& display) {
    return ":" + std::to_string(display.Number());
}

}  // namespace

std::string FindInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    // With PATH unset, /usr/bin and /bin are searched; an empty entry means the current folder,
    // and the first executable found wins.
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

std::string ReadLog(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

XvfbDisplay::XvfbDisplay(const std::string& program, const std::string& folder) : folder_(folder) {
    fs::create_directories(folder);
    int ready[2];
    // O_CLOEXEC keeps both pipe ends out of child programs except the write end passed as
    // inherit_fd; if pipe2 fails, no server starts and Number() stays -1.
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    // -displayfd: the server picks a free display and writes its number once it listens.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{program, "-displayfd", std::to_string(ready[1]), "-screen", "0",
                                 "1280x800x24", "-fbdir", folder, "-nolisten", "tcp", "-br"},
        EnvironmentWith({}, {}), Log(), ready[1]);
    // The parent's copy of the write end is closed, so a server that ends without writing a number
    // gives end of file instead of waiting out the limit.
    close(ready[1]);
    number_ = ReadDisplayNumber(ready[0]);
    close(ready[0]);
}

bool XvfbDisplay::ReadScreen(Picture& screen) const {
    return ReadXwdPicture(folder_ + "/Xvfb_screen0", screen);
}

Rect FindWindow(const Picture& screen, Rgb background) {
    // The box starts inverted, so the first match sets it; with no match it stays empty and an
    // empty Rect is returned.
    Rect box{screen.width, screen.height, -1, -1};
    for (int y = 0; y < screen.height; ++y) {
        for (int x = 0; x < screen.width; ++x) {
            if (!(screen.At(x, y) == background)) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            // right and bottom are exclusive, one past the last matching pixel.
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    return box.Empty() ? Rect{} : box;
}

Picture Crop(const Picture& picture, const Rect& area) {
    // An inverted area gives size 0; the pixels start zeroed, three bytes each, which is black.
    Picture out{std::max(0, area.right - area.left), std::max(0, area.bottom - area.top), {}};
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; ++y) {
        for (int x = 0; x < out.width; ++x) {
            const int from_x = area.left + x;
            const int from_y = area.top + y;
            if (from_x < 0 || from_y < 0 || from_x >= picture.width || from_y >= picture.height) {
                continue;
            }
            const Rgb p = picture.At(from_x, from_y);
            const size_t at = (static_cast<size_t>(y) * out.width + x) * 3;
            out.rgb[at] = p.r;
            out.rgb[at + 1] = p.g;
            out.rgb[at + 2] = p.b;
        }
    }
    return out;
}

TopLine DrawTopLine(const std::string& text, int font_height, Rgb text_colour, Rgb background) {
    // setenv overwrites the variable for this whole process, SDL windows created later included.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHost host;
    SdlWindow window(host);
    TopLine line;
    if (!window.VideoReady() || !window.CreateFont({"DejaVu Sans Mono", 0, font_height, 0})) {
        return line;
    }
    const FontMetrics metrics = window.MeasureFont();
    const int cell_width = metrics.aveCharWidth;
    // A cell is as high as the font plus its external leading, the same sum used for the 80 x 25
    // window.
    const int cell_height = metrics.height + metrics.externalLeading;
    if (!window.Create("", {kColumns * cell_width, kRows * cell_height}, {})) return line;
    std::string cells = text;
    // Padded with spaces to 80 cells so the background fills the whole row; longer text is cut to
    // 80.
    cells.resize(kColumns, ' ');
    window.DrawText(metrics.overhang, 0, cells.data(), cells.size(), text_colour, background);
    if (!window.ReadPicture(line.picture)) return line;
    line.cellWidth = cell_width;
    line.cellHeight = cell_height;
    return line;
}

std::unique_ptr<ChildProcess> StartProgram(const XvfbDisplay& display, const std::string& drive,
                                           const std::string& log) {
    const fs::path program = fs::path(DUPLORA_BINARY_DIR) / "duplora";
    // DISPLAY points at the test's server; SDL_VIDEODRIVER and WAYLAND_DISPLAY are removed so
    // neither this process's driver choice nor a Wayland session steers the program off that
    // display.
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{program.string()},
        EnvironmentWith({"DISPLAY=" + DisplayName(display), "DUPLORA_FRONTEND=window",
                         "SDL_AUDIODRIVER=dummy", "KORVAL_DRIVE_C=" + drive},
                        {"SDL_VIDEODRIVER", "WAYLAND_DISPLAY"}),
        log);
}

TopLineSeen WaitForTopLine(const XvfbDisplay& display, ChildProcess& program, const TopLine& line,
                           Rgb background, std::chrono::milliseconds limit) {
    TopLineSeen seen;
    Picture screen;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Stops on a match, when the limit passes or when the program has ended (Running reaps it).
    while (std::chrono::steady_clock::now() < deadline && program.Running()) {
        if (display.ReadScreen(screen)) {
            seen.window = FindWindow(screen, background);
            // The top line is compared only when the window has exactly the expected size, which
            // also keeps DifferingPixels inside the screen.
            if (seen.window.right - seen.window.left == line.picture.width &&
                seen.window.bottom - seen.window.top == line.picture.height) {
                seen.differing =
                    DifferingPixels(screen, seen.window, line.picture, line.cellHeight);
                if (seen.differing == 0) break;
            }
        }
        // Also sleeps after a failed read, as when the screen file does not exist yet.
        std::this_thread::sleep_for(kLookAgain);
    }
    return seen;
}

bool RunXdotool(const std::string& xdotool, const XvfbDisplay& display,
                const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<std::string> argv{xdotool};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    ChildProcess tool(argv, EnvironmentWith({"DISPLAY=" + DisplayName(display)}, {}), log);
    const auto deadline = std::chrono::steady_clock::now() + kToolLimit;
    // Checks every 10 ms; a tool still running at the deadline leaves ExitCode at -1, so the
    // result is false and the tool is stopped when it goes out of scope.
    while (tool.Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return tool.ExitCode() == 0;
}

}  // namespace platform::sdl::testing
