// The frameless dialog bases under hand-built mouse events with screen positions: the corner
// zones and the move zone of ZVBaseDlg, its corner resizing against the minimum size, no drag
// while maximised, the translucent ZVBaseDlgEX and the switches ZVCGBaseDlg gives its helper.
#include "shell/ZVBaseDlg.h"
#include "shell/ZVBaseDlgEX.h"
#include "shell/ZVCGBaseDlg.h"
#include "shell/ZVFramelessHelper.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Sends one event straight to the widget, bypassing the window system. The local position is
// worked out from the screen position at the moment of sending, so the same screen point stays
// correct after the dialog has moved or changed size between two events of a drag.
void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    // The held buttons follow Qt's convention: a release reports none still down, while a press or
    // a move reports the button of the drag. A hover passes NoButton and so reports none.
    const Qt::MouseButtons held = (type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(button);
    // A move has no button that caused it, so `button()` is NoButton there and the drag button
    // shows only in `buttons()`.
    QMouseEvent event(type, w->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    QCoreApplication::processEvents();
}

// A move with no button held. Sent directly, it arrives whether or not the widget has mouse
// tracking on.
void Hover(QWidget* w, QPoint global)
{
    Mouse(w, QEvent::MouseMove, global, Qt::NoButton);
}

// Hover to pick the zone, press, move, release: one drag as the operator makes it.
void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    Hover(w, from);
    Mouse(w, QEvent::MouseButtonPress, from, button);
    Mouse(w, QEvent::MouseMove, to, button);
    Mouse(w, QEvent::MouseButtonRelease, to, button);
}

// A dialog at (100, 100), 400 x 300, no smaller than 200 x 150: its corner pixels are
// (100, 100) and (499, 399).
struct PlacedDialog
{
    PlacedDialog()
    {
        dialog.setMinimumSize(200, 150);
        dialog.setGeometry(100, 100, 400, 300);
        dialog.show();
        // The fatal ASSERT macros return from the enclosing function and don't compile in a
        // constructor, so failures here are only recorded and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // The tests compare absolute rectangles, so a platform that placed the dialog elsewhere
        // must show up here and not as a wrong drag result.
        EXPECT_EQ(dialog.geometry(), QRect(100, 100, 400, 300));
    }
    ZVBaseDlg dialog;
};

} // namespace

TEST(FramelessDialogTest, BasesSetTheirWindowFlagsAndAttributes)
{
    ZVBaseDlg base;
    EXPECT_TRUE(base.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(base.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(base.windowType(), Qt::Dialog);
    EXPECT_TRUE(base.testAttribute(Qt::WA_MouseTracking));
    // Before any mouse event the region is already the move zone.
    EXPECT_EQ(base.HotRegionCode(), ZVBaseDlg::kMove);

    ZVBaseDlgEX translucent;
    EXPECT_TRUE(translucent.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(translucent.windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_EQ(translucent.windowType(), Qt::Dialog);
    EXPECT_TRUE(translucent.testAttribute(Qt::WA_TranslucentBackground));

    // The CG base replaces the dialog's flags with the frameless hint alone (a widget without a
    // parent is always a window).
    ZVCGBaseDlg cg(nullptr, 1);
    EXPECT_EQ(cg.windowFlags(), Qt::FramelessWindowHint | Qt::Window);
    EXPECT_TRUE(cg.isWindow());
}

TEST(FramelessDialogTest, HoverPicksTheCornerZonesAndTheirCursors)
{
    PlacedDialog placed;
    ZVBaseDlg& d = placed.dialog;
    // A corner zone is a square of 3 x 3 pixels and both coordinates must lie in it: 102 is offset
    // 2 and counts, 103 is offset 3 and does not. At the far corner the zone runs back from the
    // last pixel, 499 - 2 = 497. One dialog serves all cases, so a move case after a corner case
    // also shows that the size cursor is taken back.
    const struct { QPoint at; int region; Qt::CursorShape cursor; } cases[] = {
        {{100, 100}, ZVBaseDlg::kTopLeft, Qt::SizeFDiagCursor},
        {{102, 102}, ZVBaseDlg::kTopLeft, Qt::SizeFDiagCursor},
        {{103, 102}, ZVBaseDlg::kMove, Qt::ArrowCursor},
        {{102, 103}, ZVBaseDlg::kMove, Qt::ArrowCursor},
        {{499, 399}, ZVBaseDlg::kBottomRight, Qt::SizeFDiagCursor},
        {{497, 397}, ZVBaseDlg::kBottomRight, Qt::SizeFDiagCursor},
        {{100, 399}, ZVBaseDlg::kBottomLeft, Qt::SizeBDiagCursor},
        {{499, 100}, ZVBaseDlg::kTopRight, Qt::SizeBDiagCursor},
        // The edges between the corners are not resize zones.
        {{499, 250}, ZVBaseDlg::kMove, Qt::ArrowCursor},
        {{300, 399}, ZVBaseDlg::kMove, Qt::ArrowCursor},
        {{300, 250}, ZVBaseDlg::kMove, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        Hover(&d, c.at);
        EXPECT_EQ(d.HotRegionCode(), c.region) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(d.cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
}

TEST(FramelessDialogTest, CornerDragsResizeByTheirRules)
{
    // The dragged corner goes to the pointer, whatever the offset of the press within the zone.
    // Top-left to (150, 120) keeps the far pixel (499, 399), so the width is 499 - 150 + 1 = 350.
    // A right or bottom edge takes the plain difference, 550 - 100 = 450. Below the minimum the
    // corners differ: top-left refuses the whole change, bottom-right is held at 200 x 150, and
    // bottom-left and top-right still follow the pointer, so the opposite side is pushed away.
    // Bottom-left at x 450 would leave 50 pixels, becomes 200 wide and ends at 649.
    const struct { const char* what; QPoint from; QPoint to; QRect expected; } cases[] = {
        {"top-left", {101, 101}, {150, 120}, {150, 120, 350, 280}},
        {"top-left up to the minimum", {101, 101}, {290, 120}, {290, 120, 210, 280}},
        {"top-left past the minimum stops", {101, 101}, {350, 300}, {100, 100, 400, 300}},
        {"bottom-right lands a pixel before the pointer", {498, 398}, {550, 450}, {100, 100, 450, 350}},
        {"bottom-right never below the minimum", {498, 398}, {200, 200}, {100, 100, 200, 150}},
        {"bottom-left", {101, 398}, {50, 450}, {50, 100, 450, 350}},
        {"bottom-left past the minimum slides right", {101, 398}, {450, 398}, {450, 100, 200, 298}},
        {"top-right", {498, 101}, {600, 50}, {100, 50, 500, 350}},
        {"top-right past the minimum slides down", {498, 101}, {498, 380}, {100, 380, 398, 150}},
    };
    for (const auto& c : cases) {
        // A fresh dialog for each case, because every expected rectangle is worked out from the
        // starting geometry.
        PlacedDialog placed;
        Drag(&placed.dialog, c.from, c.to);
        EXPECT_EQ(placed.dialog.geometry(), c.expected) << c.what;
        EXPECT_EQ(placed.dialog.cursor().shape(), Qt::ArrowCursor) << c.what;
        // A grab left behind after the release would keep mouse input tied to this dialog.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << c.what;
    }
}

TEST(FramelessDialogTest, DragsMoveTheDialogUnlessMaximisedOrNotTheLeftButton)
{
    {
        PlacedDialog placed;
        // The dialog moves by the pointer's offset, (+40, -50), from (100, 100) to (140, 50).
        Drag(&placed.dialog, {300, 250}, {340, 200});
        EXPECT_EQ(placed.dialog.geometry(), QRect(140, 50, 400, 300));
        // A press on an edge between the corners drags too.
        Drag(&placed.dialog, {539, 150}, {569, 170});
        EXPECT_EQ(placed.dialog.geometry(), QRect(170, 70, 400, 300));
    }
    {
        PlacedDialog placed;
        // Once in the move zone and once in a corner zone: the hover still picks the zone, but a
        // right press starts neither a move nor a resize.
        Drag(&placed.dialog, {300, 250}, {340, 200}, Qt::RightButton);
        Drag(&placed.dialog, {101, 101}, {150, 150}, Qt::RightButton);
        EXPECT_EQ(placed.dialog.geometry(), QRect(100, 100, 400, 300));
    }
    {
        PlacedDialog placed;
        placed.dialog.showMaximized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(placed.dialog.isMaximized());
        // Read after maximising, since the size depends on the screen. The drag must leave exactly
        // this rectangle.
        const QRect maximised = placed.dialog.geometry();
        const QPoint inside = maximised.center();
        Drag(&placed.dialog, inside, inside + QPoint(40, 30));
        EXPECT_EQ(placed.dialog.geometry(), maximised);
    }
}

TEST(FramelessDialogTest, TranslucentDialogDragsAlsoWhenMaximisedAndPaintsItsShadow)
{
    ZVBaseDlgEX d;
    d.setGeometry(100, 100, 300, 200);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // Moves by (30, 20). The right-button drag after it starts from a point still inside the moved
    // dialog, so only the button makes the difference.
    Drag(&d, {200, 150}, {230, 170});
    EXPECT_EQ(d.pos(), QPoint(130, 120));
    Drag(&d, {200, 150}, {260, 190}, Qt::RightButton);
    EXPECT_EQ(d.pos(), QPoint(130, 120));

    d.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(d.isMaximized());
    const QPoint before = d.pos();
    const QPoint inside = d.geometry().center();
    // Unlike ZVBaseDlg, this dialog still follows the pointer while maximised.
    Drag(&d, inside, inside + QPoint(25, 15));
    EXPECT_EQ(d.pos(), before + QPoint(25, 15));

    // A white body inside three outlines whose opacity falls outwards; the rest stays clear.
    ZVBaseDlgEX painted;
    painted.resize(60, 40);
    QImage image(60, 40, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without DrawWindowBackground in the flags, `render` fills in no background of its own. With
    // the image cleared first, the alpha values read below come from the dialog's own painting.
    painted.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixel(30, 20), qRgba(255, 255, 255, 255));
    const int y = 20;
    // Columns 0, 1 and 2 hold the outlines and column 3 is the first of the opaque body. Row 20 is
    // half way down, away from the corners.
    EXPECT_EQ(qAlpha(image.pixel(3, y)), 255);
    EXPECT_GT(qAlpha(image.pixel(2, y)), qAlpha(image.pixel(1, y)));
    EXPECT_GT(qAlpha(image.pixel(1, y)), qAlpha(image.pixel(0, y)));
    EXPECT_GT(qAlpha(image.pixel(0, y)), 0);
    EXPECT_LT(qAlpha(image.pixel(0, y)), 60);
    EXPECT_EQ(qRed(image.pixel(1, y)), 0);  // black shadow
}

TEST(FramelessDialogTest, CgDialogTypesSetTheHelperSwitches)
{
    struct Switches { bool drag, resize, moveOutline, resizeOutline; };
    auto read = [](const ZVCGBaseDlg& d) {
        const ZVFramelessHelper* h = d.FramelessHelper();
        return Switches{h->IsDragMoveEnabled(), h->IsEdgeResizeEnabled(), h->IsMoveOutlineEnabled(),
                         h->IsResizeOutlineEnabled()};
    };
    // Type -1 means that SetDlgType is not called at all. With `first` false, type 0 is set
    // beforehand, which shows what a type leaves untouched. The unknown type 7 switches everything
    // off like type 0, yet DlgType still returns 7.
    const struct { int type; bool first; Switches expected; } cases[] = {
        // A fresh dialog keeps the helper's defaults whatever its constructor type.
        {-1, true, {true, true, false, false}},
        {1, true, {true, true, true, false}},
        {2, true, {true, true, true, true}},
        {0, true, {false, false, false, false}},
        {7, true, {false, false, false, false}},
        // Type 1 after type 0 leaves edge resizing and the resize outline off.
        {1, false, {true, false, true, false}},
    };
    for (const auto& c : cases) {
        ZVCGBaseDlg d(nullptr, 1);
        if (!c.first)
            d.SetDlgType(0);
        if (c.type != -1)
            d.SetDlgType(c.type);
        const Switches s = read(d);
        EXPECT_EQ(s.drag, c.expected.drag) << c.type;
        EXPECT_EQ(s.resize, c.expected.resize) << c.type;
        EXPECT_EQ(s.moveOutline, c.expected.moveOutline) << c.type;
        EXPECT_EQ(s.resizeOutline, c.expected.resizeOutline) << c.type;
        if (c.type != -1) {
            EXPECT_EQ(d.DlgType(), c.type);
        }
    }
}

TEST(FramelessDialogTest, CgDialogWithoutATypeResizesAtItsEdgesAndTakesItsTitleBarHeight)
{
    ZVCGBaseDlg d(nullptr, 1);
    d.setMinimumSize(100, 80);
    d.setGeometry(100, 100, 300, 200);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    // The right edge lands on the pointer's pixel: 449 - 100 + 1 = 350.
    Drag(&d, {399, 250}, {449, 250});  // right edge, below the caption strip
    EXPECT_EQ(d.geometry(), QRect(100, 100, 350, 200));

    const int before = ZVFramelessHelper::CaptionHeight();
    // Declared after the dialog, so both children are destroyed before their parent, which then
    // does not try to delete objects on the stack.
    QWidget flat(&d), bar(&d);
    flat.setFixedHeight(0);
    d.SetTitleBar(&flat);
    EXPECT_EQ(d.TitleBar(), &flat);
    // A title bar of height 0 is accepted as the title bar but leaves the caption height as it
    // was.
    EXPECT_EQ(ZVFramelessHelper::CaptionHeight(), before);
    bar.setFixedHeight(24);
    d.SetTitleBar(&bar);
    EXPECT_EQ(ZVFramelessHelper::CaptionHeight(), 24);
    // The caption height is shared by all helpers and outlives this dialog, so 24 would carry over
    // into later tests. A temporary helper is enough to set it.
    ZVFramelessHelper().SetCaptionHeight(30);
}
