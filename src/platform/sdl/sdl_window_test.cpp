// The SDL window under SDL's dummy video driver: the font makes the window exactly 80 x 25
// cells, drawn runs show their colours in their cells, a scroll moves the picture, the caret
// sits over the picture and not in it, repaints are coalesced, and the magnifier stretches its
// snapshot. Pictures are read back from the renderer.
#include "platform/sdl/sdl_window.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/sdl/sdl_host.h"

namespace platform::sdl {
namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kGreen{0, 255, 0};

class SdlWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The dummy drivers let SDL start video and audio with no display. They are set before
        // SdlHost and SdlWindow are built.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        host = std::make_unique<SdlHost>();
        window = std::make_unique<SdlWindow>(*host);
        ASSERT_TRUE(window->VideoReady()) << SDL_GetError();
        // The host learns of the window here, so it presents the picture and passes window events
        // to it.
        host->AttachWindow(window.get());
    }

    // Opens the console's window the way the console does: font, metrics, outer size.
    void Open(const FontRequest& request = {"DejaVu Sans Mono", 0, 20, 0}) {
        // The request fields are face, width, height and weight. The default asks for the face's
        // own width at 20 pixels high.
        ASSERT_TRUE(window->CreateFont(request));
        metrics = window->MeasureFont();
        cellWidth = metrics.aveCharWidth;
        cellHeight = metrics.height + metrics.externalLeading;
        const SystemMetrics system = window->Metrics();
        // Metrics reports zero frame and caption, so this is exactly 80 x 25 cells.
        const Size outer{2 * system.cxFrame + 80 * cellWidth,
                         2 * system.cyFrame + 25 * cellHeight + system.cyCaption};
        SizeLimits limits;
        limits.minTrack = {16 * cellWidth, 4 * cellHeight};
        limits.maxTrack = limits.maximised = outer;
        ASSERT_TRUE(window->Create("Duplora", outer, limits));
        window->Show(false);
        // This takes the Paint that Create posted. TakeUpdateRect below clears the repaint and
        // resets paintPosted_, so each test starts with nothing pending.
        DrainMessages();
        Rect all;
        window->TakeUpdateRect(all);
    }

    void DrainMessages() {
        Message message;
        while (host->Peek(message)) {
        }
    }

    Picture Read() {
        Picture picture;
        EXPECT_TRUE(window->ReadPicture(picture));
        return picture;
    }

    // True when every pixel of cell (column, row) is `colour`.
    static bool CellIs(const Picture& p, int column, int row, int width, int height, Rgb colour) {
        // Every pixel of the cell must match. CellHas below needs only one, which suits glyphs
        // whose pixels are partly background.
        for (int y = row * height; y < (row + 1) * height; ++y) {
            for (int x = column * width; x < (column + 1) * width; ++x) {
                if (!(p.At(x, y) == colour)) return false;
            }
        }
        return true;
    }
    bool CellIs(const Picture& p, int column, int row, Rgb colour) const {
        return CellIs(p, column, row, cellWidth, cellHeight, colour);
    }
    bool CellHas(const Picture& p, int column, int row, Rgb colour) const {
        for (int y = row * cellHeight; y < (row + 1) * cellHeight; ++y) {
            for (int x = column * cellWidth; x < (column + 1) * cellWidth; ++x) {
                if (p.At(x, y) == colour) return true;
            }
        }
        return false;
    }

    void DrawCells(int column, int row, const std::string& text, Rgb fg, Rgb bg) {
        window->DrawText(column * cellWidth, row * cellHeight, text.data(), text.size(), fg, bg);
    }

    std::unique_ptr<SdlHost> host;
    std::unique_ptr<SdlWindow> window;
    FontMetrics metrics;
    int cellWidth = 0;
    int cellHeight = 0;
};

TEST_F(SdlWindowTest, ReportsNoFrameSoTheWindowIsExactly80By25Cells) {
    const SystemMetrics system = window->Metrics();
    EXPECT_EQ(system.cxFrame, 0);
    EXPECT_EQ(system.cyFrame, 0);
    EXPECT_EQ(system.cyCaption, 0);
    EXPECT_GT(system.cxScreen, 0);
    const Size work = window->WorkArea();
    EXPECT_GT(work.width, 0);
    // With no usable bounds, the work area falls back to a fixed size, which is also checked
    // against the screen height here.
    EXPECT_LE(work.height, system.cyScreen);

    Open();
    int width = 0, height = 0;
    SDL_GetWindowSize(window->NativeWindow(), &width, &height);
    EXPECT_EQ(width, 80 * cellWidth);
    EXPECT_EQ(height, 25 * cellHeight);
    const Picture picture = Read();
    EXPECT_EQ(picture.width, 80 * cellWidth);
    EXPECT_EQ(picture.height, 25 * cellHeight);
}

TEST(SdlWindowFont, MeasuresCellsAsTheRequestAsks) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHost host;
    SdlWindow window(host);
    struct Case {
        FontRequest request;
        int width;         // expected cell width, 0: the font's own
        int heightAtMost;  // the font's height is at most this and within 3 pixels of it
    };
    // Negative sizes behave like zero: height -3 becomes 16 and width -4 becomes the font's own
    // width.
    const Case cases[] = {
        {{"DejaVu Sans Mono", 0, 28, 0}, 0, 28},
        {{"DejaVu Sans Mono", 13, 28, 0}, 13, 28},
        {{"Liberation Mono", 10, 21, 0}, 10, 21},
        {{"Lucida Console", 0, 0, 0}, 0, 16},  // no height: 16
        {{"Lucida Console", -4, -3, 0}, 0, 16},
        {{"Lucida Console", 24, 39, 700}, 24, 39},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(window.CreateFont(c.request)) << c.request.face << " " << c.request.height;
        const FontMetrics m = window.MeasureFont();
        EXPECT_LE(m.height, c.heightAtMost) << c.request.face << " " << c.request.height;
        EXPECT_GE(m.height, c.heightAtMost - 3) << c.request.face << " " << c.request.height;
        if (c.width > 0) {
            EXPECT_EQ(m.aveCharWidth, c.width);
        }
        EXPECT_GT(m.aveCharWidth, 0);
        EXPECT_GT(m.ascent, 0);
        EXPECT_LE(m.ascent, m.height);
        EXPECT_GE(m.externalLeading, 0);
        EXPECT_EQ(m.overhang, 0);
    }
}

TEST(SdlWindowFont, AnUnusableRequestLeavesTheFixedFont) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    SdlHost host;
    SdlWindow window(host);
    // Both sizes are above the largest cell, so both requests fail before any font file is
    // searched for. The font made from the first request stays closed.
    EXPECT_FALSE(window.CreateFont({"DejaVu Sans Mono", 0, 100000, 0}));
    EXPECT_FALSE(window.CreateFont({"DejaVu Sans Mono", 100000, 20, 0}));
    // With no console font, MeasureFont opens the fixed font at 16 pixels.
    const FontMetrics fixed = window.MeasureFont();
    EXPECT_GT(fixed.aveCharWidth, 0);
    EXPECT_LE(fixed.height, 16);
    EXPECT_GT(fixed.height, 8);
}

TEST_F(SdlWindowTest, DrawnTextShowsItsColoursInItsCells) {
    Open();
    DrawCells(2, 1, "A ", kWhite, kBlue);
    DrawCells(4, 1, "g", kRed, kGreen);
    const Picture p = Read();
    EXPECT_TRUE(CellHas(p, 2, 1, kWhite));  // the A's stems
    EXPECT_TRUE(CellHas(p, 2, 1, kBlue));
    EXPECT_TRUE(CellIs(p, 3, 1, kBlue));  // the space is all background
    EXPECT_TRUE(CellHas(p, 4, 1, kRed));
    EXPECT_TRUE(CellHas(p, 4, 1, kGreen));
    for (Rgb shown : {kWhite, kBlue, kRed, kGreen}) {
        EXPECT_FALSE(CellHas(p, 1, 1, shown));
        EXPECT_FALSE(CellHas(p, 5, 1, shown));
        EXPECT_FALSE(CellHas(p, 2, 0, shown));
        EXPECT_FALSE(CellHas(p, 2, 2, shown));
    }
}

TEST_F(SdlWindowTest, TheCellWidthRequestedKeepsGlyphsInTheirCells) {
    // The cell width is 9 here. The check that columns 9 and 11 stay black shows the glyph is kept
    // inside its 9-pixel cell.
    Open({"DejaVu Sans Mono", 9, 28, 0});  // much narrower than the face's own advance
    DrawCells(10, 3, "W", kWhite, kBlue);
    const Picture p = Read();
    EXPECT_TRUE(CellHas(p, 10, 3, kWhite));
    EXPECT_TRUE(CellIs(p, 11, 3, kBlack));
    EXPECT_TRUE(CellIs(p, 9, 3, kBlack));
}

TEST_F(SdlWindowTest, RunsOfAnyBytesAndLengthStayInsideTheWindow) {
    Open();
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte.push_back(static_cast<char>(b));
    window->DrawText(0, 0, every_byte.data(), every_byte.size(), kWhite, kBlue);
    const std::string endless(100000, 'x');
    // At column 79 only one cell is visible, so 100000 bytes draw a single cell in the
    // bottom-right corner.
    window->DrawText(79 * cellWidth, 24 * cellHeight, endless.data(), endless.size(), kRed, kGreen);
    // The three cells start five cells left of the window and end two cells before it, so column 0
    // of row 5 stays black.
    window->DrawText(-5 * cellWidth, 5 * cellHeight, endless.data(), 3, kRed, kGreen);
    // An x past the right edge leaves no visible cell, and a null text is ignored.
    window->DrawText(100000, 5, endless.data(), endless.size(), kRed, kGreen);
    window->DrawText(0, 0, nullptr, 5, kRed, kGreen);
    const Picture p = Read();
    EXPECT_TRUE(CellIs(p, 0, 0, kBlue));  // byte 0 is blank
    EXPECT_TRUE(CellHas(p, 79, 24, kGreen));
    EXPECT_TRUE(CellIs(p, 0, 5, kBlack));  // the run ended left of the window
}

TEST_F(SdlWindowTest, ScrollUpMovesThePictureUpOneRow) {
    Open();
    DrawCells(0, 0, "X", kWhite, kRed);
    DrawCells(0, 1, "Y", kWhite, kGreen);
    DrawCells(0, 24, "Z", kWhite, kBlue);
    // Rows 1 to 24 move up to rows 0 to 23. Row 24 is not cleared, so Z shows in both rows 23 and
    // 24.
    window->ScrollUp(cellHeight, 80 * cellWidth, 24 * cellHeight);
    const Picture p = Read();
    EXPECT_TRUE(CellHas(p, 0, 0, kGreen));
    EXPECT_FALSE(CellHas(p, 0, 0, kRed));
    EXPECT_TRUE(CellIs(p, 0, 1, kBlack));
    EXPECT_TRUE(CellHas(p, 0, 23, kBlue));
    EXPECT_TRUE(CellHas(p, 0, 24, kBlue));  // left as it was for the console to fill

    // The clamping reduces this to a copy of the whole picture onto itself. A width of 0 in the
    // next call returns at once.
    window->ScrollUp(-50, 100000, 100000);  // out of range: clipped, no harm
    window->ScrollUp(0, 0, 0);
    EXPECT_TRUE(CellHas(Read(), 0, 0, kGreen));
}

TEST_F(SdlWindowTest, TheCaretIsDrawnOverThePictureNotIntoIt) {
    Open();
    const int x = 3 * cellWidth;
    // The bar lies below the baseline of row 1 on the black picture, 2 pixels high, so y + 2 is
    // outside it.
    const int y = 1 * cellHeight + metrics.ascent;
    window->ShowCaret(x, y, cellWidth, 2);
    Picture p = Read();
    EXPECT_EQ(p.At(x, y), kWhite);  // black inverted
    EXPECT_EQ(p.At(x + cellWidth - 1, y + 1), kWhite);
    EXPECT_EQ(p.At(x, y + 2), kBlack);

    // The picture moves under the caret; the caret does not move with it.
    window->ScrollUp(cellHeight, 80 * cellWidth, 24 * cellHeight);
    p = Read();
    EXPECT_EQ(p.At(x, y - cellHeight), kBlack);
    EXPECT_EQ(p.At(x, y), kWhite);

    // White under the caret now inverts to black. Once the caret is hidden, the white cell shows.
    DrawCells(3, 1, " ", kWhite, kWhite);
    EXPECT_EQ(Read().At(x, y), kBlack);  // white inverted

    window->HideCaret();
    EXPECT_EQ(Read().At(x, y), kWhite);
}

TEST_F(SdlWindowTest, RepaintRequestsCoalesceIntoOnePaintMessage) {
    Open();
    window->Invalidate(false);
    window->Invalidate(false);
    // Neither the two Invalidate calls nor OnExposed post again while a Paint is pending, so one
    // message comes out.
    window->OnExposed();
    int paints = 0;
    Message message;
    while (host->Peek(message))
        paints += message.kind == MessageKind::Paint;
    EXPECT_EQ(paints, 1);
    Rect rect;
    ASSERT_TRUE(window->TakeUpdateRect(rect));
    EXPECT_EQ(rect, (Rect{0, 0, 80 * cellWidth, 25 * cellHeight}));
    // The first TakeUpdateRect cleared invalid_, so a second one has nothing to report.
    EXPECT_FALSE(window->TakeUpdateRect(rect));
}

TEST_F(SdlWindowTest, ExposureEventsBecomeOnePaint) {
    Open();
    // Two window events are pushed into SDL's queue, and draining the host yields one Paint.
    for (SDL_WindowEventID id : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = id;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }
    int paints = 0;
    Message message;
    while (host->Peek(message))
        paints += message.kind == MessageKind::Paint;
    EXPECT_EQ(paints, 1);
    Rect rect;
    EXPECT_TRUE(window->TakeUpdateRect(rect));
}

TEST_F(SdlWindowTest, ErasingWaitsForTheRepaint) {
    Open();
    DrawCells(0, 0, " ", kWhite, kRed);
    // Invalidate(true) only records the erase. The red cell stays until TakeUpdateRect clears the
    // picture to black.
    window->Invalidate(true);
    EXPECT_TRUE(CellIs(Read(), 0, 0, kRed));
    Rect rect;
    ASSERT_TRUE(window->TakeUpdateRect(rect));
    EXPECT_TRUE(CellIs(Read(), 0, 0, kBlack));
}

TEST_F(SdlWindowTest, TheMagnifierStretchesItsSnapshot) {
    Open();
    const int width = 80 * cellWidth;
    const int height = 25 * cellHeight;
    window->FillRect({0, 0, width / 4, height / 4}, kRed);
    window->FillRect({width / 4, 0, width, height}, kBlue);
    // The snapshot is a separate texture, so the green fill below does not change it.
    window->TakeSnapshot({width, height});
    window->FillRect({0, 0, width, height}, kGreen);  // the snapshot keeps the old picture
    // The top-left half-size area is stretched to twice its size. The red quarter (width/4 by
    // height/4) then covers up to width/2 by height/2, so (width/2 - 2, height/2 - 2) is just
    // inside it.
    window->DrawMagnified({0, 0, width / 2, height / 2}, {width, height});
    Picture p = Read();
    EXPECT_EQ(p.At(width / 2 - 2, height / 2 - 2), kRed);
    EXPECT_EQ(p.At(width - 1, 0), kBlue);
    window->DropSnapshot();
    window->FillRect({0, 0, width, height}, kGreen);
    // With the snapshot dropped, DrawMagnified draws nothing and the green fill remains.
    window->DrawMagnified({0, 0, width / 2, height / 2}, {width, height});
    EXPECT_EQ(Read().At(0, 0), kGreen);
}

TEST_F(SdlWindowTest, TitlesAreShownInUtf8) {
    Open();
    // SetTitle passes the title through Cp1252ToUtf8, and the test compares the UTF-8 title that
    // SDL reports.
    window->SetTitle("Mem\xF3ria \x80");
    EXPECT_STREQ(SDL_GetWindowTitle(window->NativeWindow()), "Memória €");
}

TEST_F(SdlWindowTest, RefusesUnusableSizesAndASecondWindow) {
    ASSERT_TRUE(window->CreateFont({"DejaVu Sans Mono", 0, 16, 0}));
    // Sizes that are zero, negative or above the window limit are refused before any window is
    // made, so the later Create still succeeds.
    for (Size size : {Size{0, 100}, Size{100, -1}, Size{1000000, 100}}) {
        EXPECT_FALSE(window->Create("x", size, {})) << size.width << "x" << size.height;
    }
    EXPECT_TRUE(window->Create("x", {640, 400}, {}));
    // A window already exists, so the second Create is refused.
    EXPECT_FALSE(window->Create("x", {640, 400}, {}));
}

}  // namespace
}  // namespace platform::sdl
