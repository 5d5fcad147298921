// The frameless helper under hand-built mouse and hover events with screen positions: the
// caption strip and edge zones by the pixel, resizing against the minimum size, the rubber-band
// outlines, size cursors, swallowed presses, values shared by all helpers, and giving the
// widget back on detach.
#include "shell/ZVFramelessHelper.h"

#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A top-level widget that counts the presses it receives itself.
class Target : public QWidget
{
public:
    int presses = 0;

protected:
    // Counts only presses that get past the helper's event filter, which is how the tests tell a
    // swallowed press from one passed on.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

// Takes screen positions and converts them for each event, because the widget may have moved since
// the last one. A release reports no held button, and a move names its button only among the held
// ones.
void Mouse(QWidget* w, QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::LeftButton)
{
    const Qt::MouseButtons held = (type == QEvent::MouseButtonRelease) ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent event(type, w->mapFromGlobal(global), global, type == QEvent::MouseMove ? Qt::NoButton : button,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
    QCoreApplication::processEvents();
}

// The helper picks its cursors from hover events, not from mouse moves, so this sends a HoverMove,
// which carries positions local to the widget.
void Hover(QWidget* w, QPoint global)
{
    const QPoint local = w->mapFromGlobal(global);
    QHoverEvent event(QEvent::HoverMove, local, local);
    QApplication::sendEvent(w, &event);
}

void Press(QWidget* w, QPoint from, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, from, button);
}

// No hover comes first: the press position alone decides between moving and resizing. There is a
// single move, so a refused position leaves the starting rectangle and not some step on the way.
void Drag(QWidget* w, QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
{
    Press(w, from, button);
    Mouse(w, QEvent::MouseMove, to, button);
    Mouse(w, QEvent::MouseButtonRelease, to, button);
}

// Finds the outline among the application's top-level widgets, as the helper offers no access to
// it here. It returns the first band found, so it relies on no other rubber band being around;
// null means that there is none.
QRubberBand* Outline()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* band = qobject_cast<QRubberBand*>(w))
            return band;
    }
    return nullptr;
}

// A widget at (100, 100), 300 x 200, no smaller than 120 x 80, with a helper attached.
class FramelessHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Edge width and caption height are shared by all helpers, so they are set for each test
        // instead of relying on what an earlier one left.
        helper.SetEdgeWidth(5);
        helper.SetCaptionHeight(30);
        target.setWindowFlags(Qt::FramelessWindowHint);
        target.setMinimumSize(120, 80);
        target.setGeometry(100, 100, 300, 200);
        helper.AttachTo(&target);
        target.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
        // Without a window frame, frameGeometry equals the geometry set above. The expected
        // rectangles depend on this.
        ASSERT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));
    }
    // Runs even after a failed assertion, so the shared values changed by a test do not reach the
    // tests of other dialogs in the same process.
    void TearDown() override
    {
        helper.SetEdgeWidth(5);
        helper.SetCaptionHeight(30);
    }

    Target target;
    // Declared after the target and so destroyed first, while the widget it is attached to still
    // exists.
    ZVFramelessHelper helper;
};

} // namespace

TEST_F(FramelessHelperTest, CaptionStripAndEdgeZonesByThePixel)
{
    // The caption strip covers offsets 0 to 29 and the left edge zone offsets 0 to 5, so 105
    // resizes and 106 does not. The dragged edge lands on the pointer's pixel: left to 80 gives
    // 399 - 80 + 1 = 320, right to 430 gives 430 - 100 + 1 = 331. Where the top edge and the
    // caption overlap, resizing wins. A size below the minimum is refused, not clamped: left at
    // 280 leaves exactly 120 and is taken, 290 would leave 110 and changes nothing.
    const struct { const char* what; QPoint from; QPoint to; QRect expected; } cases[] = {
        {"29 below the top drags", {250, 129}, {270, 159}, {120, 130, 300, 200}},
        {"30 below the top does not", {250, 130}, {270, 160}, {100, 100, 300, 200}},
        {"5 inside the left edge resizes", {105, 200}, {80, 200}, {80, 100, 320, 200}},
        {"6 inside the left edge does nothing", {106, 200}, {80, 200}, {100, 100, 300, 200}},
        {"right edge reaches a pixel past the frame", {400, 200}, {430, 200}, {100, 100, 331, 200}},
        {"bottom edge", {250, 296}, {250, 320}, {100, 100, 300, 221}},
        {"top edge in the caption strip resizes", {250, 102}, {250, 90}, {100, 90, 300, 210}},
        {"top-left corner", {101, 101}, {90, 95}, {90, 95, 310, 205}},
        {"bottom-right corner", {399, 299}, {409, 319}, {100, 100, 310, 220}},
        {"left edge up to the minimum", {102, 200}, {280, 200}, {280, 100, 120, 200}},
        {"left edge past the minimum stops", {102, 200}, {290, 200}, {100, 100, 300, 200}},
        {"bottom edge past the minimum stops", {250, 298}, {250, 170}, {100, 100, 300, 200}},
        {"pulling an edge across the opposite one changes nothing", {102, 200}, {420, 200}, {100, 100, 300, 200}},
    };
    for (const auto& c : cases) {
        // The helper stays attached throughout, so only the geometry has to be put back between
        // cases.
        target.setGeometry(100, 100, 300, 200);
        Drag(&target, c.from, c.to);
        EXPECT_EQ(target.frameGeometry(), c.expected) << c.what;
    }
}

TEST_F(FramelessHelperTest, OutlinesFollowThePointerAndTheWidgetJumpsOnRelease)
{
    helper.EnableResizeOutline(true);
    // The band exists as soon as the switch is on and a widget is attached, before any drag, and
    // stays the same object across drags.
    QRubberBand* band = Outline();
    ASSERT_NE(band, nullptr);
    Press(&target, {400, 200});
    Mouse(&target, QEvent::MouseMove, {450, 200});
    EXPECT_TRUE(band->isVisible());
    // During the drag only the band changes, to 450 - 100 + 1 = 351 wide. The widget takes over
    // that rectangle at the release.
    EXPECT_EQ(band->geometry(), QRect(100, 100, 351, 200));
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));
    Mouse(&target, QEvent::MouseButtonRelease, {450, 200});
    EXPECT_FALSE(band->isVisible());
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 351, 200));

    // The move switch goes on before the resize switch goes off. The other order would pass
    // through a state with both off, in which the helper keeps no band, and `band` could no longer
    // be used.
    helper.EnableMoveOutline(true);
    helper.EnableResizeOutline(false);
    ASSERT_EQ(Outline(), band);  // kept while one outline switch is on
    target.setGeometry(100, 100, 300, 200);
    Press(&target, {250, 110});
    Mouse(&target, QEvent::MouseMove, {300, 140});
    // The pointer went (50, 30) from the press, so the outline stands at (150, 130) in the
    // widget's own size.
    EXPECT_EQ(band->geometry(), QRect(150, 130, 300, 200));
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));
    Mouse(&target, QEvent::MouseButtonRelease, {300, 140});
    EXPECT_EQ(target.frameGeometry(), QRect(150, 130, 300, 200));

    helper.EnableMoveOutline(false);
    EXPECT_EQ(Outline(), nullptr);
}

TEST_F(FramelessHelperTest, HoverShowsSizeCursorsExceptWhenMaximised)
{
    // An unset cursor reads as the arrow.
    const struct { QPoint at; Qt::CursorShape shape; } cases[] = {
        {{102, 200}, Qt::SizeHorCursor},   {{400, 200}, Qt::SizeHorCursor},   {{250, 103}, Qt::SizeVerCursor},
        {{250, 300}, Qt::SizeVerCursor},   {{101, 101}, Qt::SizeFDiagCursor}, {{399, 299}, Qt::SizeFDiagCursor},
        {{399, 101}, Qt::SizeBDiagCursor}, {{101, 299}, Qt::SizeBDiagCursor}, {{250, 200}, Qt::ArrowCursor},
        {{106, 200}, Qt::ArrowCursor},
    };
    for (const auto& c : cases) {
        Hover(&target, c.at);
        EXPECT_EQ(target.cursor().shape(), c.shape) << c.at.x() << "," << c.at.y();
    }

    // Puts a size cursor in place first, so that the arrow expected below shows the helper taking
    // it back when maximised.
    Hover(&target, {102, 200});
    target.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(target.isMaximized());
    const QRect r = target.frameGeometry();
    // One pixel inside the maximised frame, where a normal window would show a size cursor.
    Hover(&target, QPoint(r.left() + 1, r.center().y()));
    EXPECT_EQ(target.cursor().shape(), Qt::ArrowCursor);
    Hover(&target, r.topLeft() + QPoint(1, 1));
    EXPECT_EQ(target.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FramelessHelperTest, OtherButtonsAreSwallowedAndOtherPressesPassOn)
{
    // Once in the caption strip and once on an edge: neither press moves or resizes anything, and
    // neither reaches the widget.
    Drag(&target, {250, 110}, {300, 150}, Qt::RightButton);
    Drag(&target, {102, 200}, {50, 200}, Qt::RightButton);
    EXPECT_EQ(target.presses, 0);
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));

    Press(&target, {250, 200});  // below the caption, away from the edges
    EXPECT_EQ(target.presses, 1);
    Press(&target, {250, 110});  // in the caption strip: passed on as well
    EXPECT_EQ(target.presses, 2);
    Press(&target, {102, 200});  // on an edge: taken by the helper
    EXPECT_EQ(target.presses, 2);
    // Ends the resize begun by the last press, so that the test does not finish in the middle of a
    // drag.
    Mouse(&target, QEvent::MouseButtonRelease, {102, 200});
}

TEST_F(FramelessHelperTest, EdgeWidthAndCaptionHeightAreSharedAndZeroKeepsThem)
{
    // Never attached to a widget: what it sets must still change how `helper` treats the target.
    ZVFramelessHelper other;
    other.SetEdgeWidth(0);
    other.SetCaptionHeight(0);
    EXPECT_EQ(ZVFramelessHelper::EdgeWidth(), 5);
    EXPECT_EQ(ZVFramelessHelper::CaptionHeight(), 30);

    other.SetEdgeWidth(8);
    other.SetCaptionHeight(50);
    EXPECT_EQ(ZVFramelessHelper::EdgeWidth(), 8);
    Drag(&target, {108, 200}, {90, 200});  // 8 inside the left edge now resizes
    // The left edge follows the pointer to 90, and 399 - 90 + 1 = 310. The next drag starts from
    // this rectangle and moves it by (10, 10).
    EXPECT_EQ(target.frameGeometry(), QRect(90, 100, 310, 200));
    Drag(&target, {250, 149}, {260, 159});  // 49 below the top now drags
    EXPECT_EQ(target.frameGeometry(), QRect(100, 110, 310, 200));
}

TEST_F(FramelessHelperTest, SwitchesTurnDraggingAndResizingOff)
{
    helper.EnableDragMove(false);
    Drag(&target, {250, 110}, {300, 150});
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));
    helper.EnableEdgeResize(false);
    Drag(&target, {400, 200}, {450, 200});
    EXPECT_EQ(target.frameGeometry(), QRect(100, 100, 300, 200));
    // With resizing off the edge shows no size cursor either, so the cursor never promises a
    // resize that won't happen.
    Hover(&target, {400, 200});
    EXPECT_EQ(target.cursor().shape(), Qt::ArrowCursor);
    // With resizing off, a press on the top edge inside the caption drags.
    helper.EnableDragMove(true);
    // One pixel below the top, where the edge zone would otherwise win over the caption.
    Drag(&target, {250, 101}, {260, 111});
    EXPECT_EQ(target.frameGeometry(), QRect(110, 110, 300, 200));
}

TEST(FramelessHelperLifetimeTest, DetachGivesTheWidgetBackAndAGoneWidgetIsForgotten)
{
    QWidget widget;
    widget.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Read back from the widget, so the later comparison is with the flags it really had when
    // attached.
    const Qt::WindowFlags attached = widget.windowFlags();
    ZVFramelessHelper helper;
    // Switched on before any widget is attached; the outline must still be there after attaching.
    helper.EnableMoveOutline(true);
    helper.AttachTo(&widget);
    helper.AttachTo(&widget);  // a second attach does nothing
    EXPECT_TRUE(widget.testAttribute(Qt::WA_MouseTracking));
    EXPECT_TRUE(widget.testAttribute(Qt::WA_Hover));
    ASSERT_NE(Outline(), nullptr);

    // Changes the flags while attached, so that detaching has something to undo and the comparison
    // below means something.
    widget.setWindowFlags(Qt::Window);
    helper.DetachFrom(&widget);
    EXPECT_EQ(widget.windowFlags(), attached);
    EXPECT_FALSE(widget.testAttribute(Qt::WA_MouseTracking));
    EXPECT_FALSE(widget.testAttribute(Qt::WA_Hover));
    EXPECT_EQ(Outline(), nullptr);

    // Events are no longer filtered: a right press reaches the widget.
    struct Counter : QObject
    {
        int presses = 0;
        // Returns false so that the press is only counted and goes on to the widget.
        bool eventFilter(QObject*, QEvent* e) override
        {
            presses += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    widget.installEventFilter(&counter);
    // The widget was never placed, so its screen position is asked for instead of assumed; Press
    // converts it back to (5, 5).
    Press(&widget, widget.mapToGlobal(QPoint(5, 5)), Qt::RightButton);
    EXPECT_EQ(counter.presses, 1);

    // A widget destroyed while attached is only forgotten.
    auto gone = std::make_unique<QWidget>();
    helper.AttachTo(gone.get());
    // Destroyed without a detach. A record kept after this would point to a deleted widget when
    // the next call walks through the records.
    gone.reset();
    helper.EnableResizeOutline(true);  // walks the records: none left
    EXPECT_EQ(Outline(), nullptr);
}
