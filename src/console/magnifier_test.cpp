// The right-button magnifier: the part of the snapshot shown for a point, and the button's
// round trip through the console window.
#include "console/magnifier.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "platform/virtual/virtual_backend.h"

namespace console {
namespace {

using platform::Message;
using platform::MessageKind;
using platform::Rect;
using platform::Size;
using platform::virt::VirtualBackend;

struct SourceCase {
    int x;
    int y;
    int factor;
    Rect source;
};

TEST(Magnifier, SourceRectangleKeepsThePointInItsRelativePlace) {
    const Size window{648, 428};
    const SourceCase cases[] = {
        {100, 50, 2, {50, 25, 374, 239}},
        {0, 0, 3, {0, 0, 216, 142}},
        {647, 427, 1, {0, 0, 648, 428}},  // factor 1: the snapshot as it is
        {600, 400, 4, {450, 300, 612, 407}},
        {647, 427, 2, {324, 214, 648, 428}},
        {-10, -21, 2, {0, 0, 324, 214}},  // a point left of or above the window
        {99, 33, 7, {85, 29, 177, 90}},
        {100, 50, 0, {50, 25, 374, 239}},  // no usable factor: the default 2
    };
    for (const SourceCase& c : cases) {
        EXPECT_EQ(Magnifier::SourceRect(c.x, c.y, c.factor, window), c.source)
            << "(" << c.x << ", " << c.y << ") x" << c.factor;
    }
}

Message Mouse(MessageKind kind, int x, int y) {
    Message m;
    m.kind = kind;
    m.x = x;
    m.y = y;
    return m;
}

TEST(Magnifier, RightButtonShowsTheSnapshotEnlargedUntilReleased) {
    VirtualBackend vb;
    Console con(vb.Host(), vb.Window(), vb.Tones(), [](Size) {
        Appearance look;
        look.magnifyFactor = 4;
        return look;
    });
    con.Out().Write("texto");
    auto& w = vb.Window();

    vb.Host().Post(Mouse(MessageKind::MouseMove, 10, 10));  // without the button: nothing
    vb.Host().Post(Mouse(MessageKind::RButtonDown, 600, 400));
    vb.Host().Post(Mouse(MessageKind::MouseMove, 100, 40));
    vb.Host().Post(Mouse(MessageKind::RButtonDown, 1, 1));  // already showing: nothing new
    con.PumpMessages();
    EXPECT_TRUE(w.snapshotTaken);
    EXPECT_EQ(w.snapshotSize, (Size{648, 428}));
    ASSERT_EQ(w.magnifiedSources.size(), 2u);
    EXPECT_EQ(w.magnifiedSources[0], (Rect{450, 300, 612, 407}));
    EXPECT_EQ(w.magnifiedSources[1], (Rect{75, 30, 237, 137}));
    EXPECT_EQ(w.magnifiedDestination, (Size{648, 428}));

    // The release drops the snapshot and has the text painted again on a cleared window.
    int erasures = w.erasures;
    vb.Host().Post(Mouse(MessageKind::RButtonUp, 100, 40));
    vb.Host().Post(Mouse(MessageKind::MouseMove, 120, 40));
    con.PumpMessages();
    EXPECT_FALSE(w.snapshotTaken);
    EXPECT_EQ(w.erasures, erasures + 1);
    EXPECT_EQ(w.magnifiedSources.size(), 2u);
    EXPECT_EQ(w.RowUtf8(0), "texto");
}

}  // namespace
}  // namespace console
