// The selection rectangle's hover regions and cursors, and its eyedropper mode, on the offscreen
// platform (where a frameless window's frame is its geometry). Real drags on an X server are in
// SelectionRectangleXvfbTest.
#include "tests/support/QtPrinters.h"
#include "ui/layout/CTopWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void SendMouse(QWidget* to, QEvent::Type type, const QPoint& global, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, to->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void Hover(QWidget* to, const QPoint& global)
{
    SendMouse(to, QEvent::MouseMove, global, Qt::NoButton, Qt::NoButton);
}

} // namespace

TEST(SelectionRectangleTest, HoverChoosesTheEdgeRegionAndItsCursor)
{
    QWidget target;
    target.setGeometry(50, 50, 400, 300);
    // The window spans x 100 to 299 and y 100 to 249 (right and bottom inclusive).
    const struct {
        const char* what;
        QRect window;
        QPoint at;
        int region;
        Qt::CursorShape cursor;
    } cases[] = {
        {"5 px from the top and the left", {100, 100, 200, 150}, {105, 105}, 5, Qt::SizeFDiagCursor},
        {"5 px from the top only", {100, 100, 200, 150}, {150, 105}, 1, Qt::SizeVerCursor},
        {"near the top-right corner", {100, 100, 200, 150}, {295, 105}, 9, Qt::SizeBDiagCursor},
        {"near the bottom-left corner", {100, 100, 200, 150}, {105, 245}, 6, Qt::SizeBDiagCursor},
        {"near the bottom edge", {100, 100, 200, 150}, {150, 245}, 2, Qt::SizeVerCursor},
        {"near the bottom-right corner", {100, 100, 200, 150}, {295, 245}, 10, Qt::SizeFDiagCursor},
        {"near the left edge", {100, 100, 200, 150}, {109, 170}, 4, Qt::SizeHorCursor},
        {"10 px from the left edge is inside", {100, 100, 200, 150}, {110, 170}, 0, Qt::ArrowCursor},
        {"near the right edge", {100, 100, 200, 150}, {290, 170}, 8, Qt::SizeHorCursor},
        {"the middle", {100, 100, 200, 150}, {200, 170}, 0, Qt::ArrowCursor},
        {"a small window: top and left win", {100, 100, 15, 15}, {107, 107}, 5, Qt::SizeFDiagCursor},
    };
    for (const auto& c : cases) {
        CTopWidget box(&target);
        box.setGeometry(c.window);
        Hover(&box, c.at);
        EXPECT_EQ(box.edgeRegion(), c.region) << c.what;
        EXPECT_EQ(box.cursor().shape(), c.cursor) << c.what;
    }
}

TEST(SelectionRectangleTest, EyedropperModeNeitherTracksNorMovesNorResizes)
{
    QWidget target;
    target.setGeometry(50, 50, 400, 300);
    CTopWidget box(&target);
    const QRect start(100, 100, 200, 150);
    box.setGeometry(start);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    EXPECT_TRUE(box.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_TRUE(box.hasMouseTracking());
    EXPECT_TRUE(box.windowFlags() & Qt::FramelessWindowHint);
    QSignalSpy reported(&box, &CTopWidget::selectBoxPoint);

    box.setInhalerColorFlag(true);
    Hover(&box, {295, 170});
    EXPECT_EQ(box.edgeRegion(), 0) << "the region is not tracked";
    // A drag from the middle would move the window...
    SendMouse(&box, QEvent::MouseButtonPress, {200, 170}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&box, QEvent::MouseMove, {260, 210}, Qt::NoButton, Qt::LeftButton);
    SendMouse(&box, QEvent::MouseButtonRelease, {260, 210}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(box.geometry(), start);

    // ...and one from the right edge would resize it; with the region set before, neither happens.
    box.setInhalerColorFlag(false);
    Hover(&box, {295, 170});
    ASSERT_EQ(box.edgeRegion(), 8);
    box.setInhalerColorFlag(true);
    SendMouse(&box, QEvent::MouseButtonPress, {295, 170}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(&box, QEvent::MouseMove, {340, 170}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box.geometry(), start);
    EXPECT_EQ(box.edgeRegion(), 8) << "the last region stays";
    EXPECT_TRUE(reported.isEmpty());

    // Back out of eyedropper mode the same drag resizes.
    box.setInhalerColorFlag(false);
    SendMouse(&box, QEvent::MouseMove, {340, 170}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(box.geometry(), QRect(100, 100, 241, 150));
}
