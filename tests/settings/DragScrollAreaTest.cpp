// The sideways strip scroller: dragging with the left button scrolls by the whole distance from
// the press point at every move, the wheel scrolls 120 px a notch, the scroll bars never show,
// the vertical position never changes, and the area keeps these events to itself.
#include "settings/ZVScrollArea.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A 300 x 100 strip over a 1500 x 400 panel, inside a parent that counts the mouse and wheel
// events that reach it.
class Strip : public QWidget
{
public:
    // The area is a child of this widget because Qt passes an ignored mouse or wheel event on to
    // the parent, where the handlers below count it.
    Strip() : area(new ZVScrollArea(this))
    {
        // A frame would take its width from the viewport. Without one the horizontal range is
        // exactly 1500 - 300 = 1200, the limit the cases are built on.
        area->setFrameShape(QFrame::NoFrame);
        area->setGeometry(0, 0, 300, 100);
        area->GetWidget()->setMinimumSize(1500, 400);
        // The area creates its panel but does not install it, so without this call there would be
        // nothing to scroll.
        area->setWidget(area->GetWidget());
        resize(300, 100);
    }
    ZVScrollArea* area;
    int passedOn = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++passedOn; }
    void mouseMoveEvent(QMouseEvent*) override { ++passedOn; }
    void mouseReleaseEvent(QMouseEvent*) override { ++passedOn; }
    void wheelEvent(QWheelEvent*) override { ++passedOn; }
};

struct Step {
    enum Kind { Press, Move, Release, Wheel } kind;
    QPoint at;              // in the viewport; for Wheel, the angle delta
    Qt::MouseButton button; // Press and Release
    int expected;           // horizontal value afterwards
};

// Sends one step straight to the viewport. The caller keeps the held buttons between steps,
// because a mouse event must state which buttons are down and a move has no other way to tell a
// drag from hovering.
void Send(ZVScrollArea* area, const Step& s, Qt::MouseButtons& held)
{
    QWidget* viewport = area->viewport();
    if (s.kind == Step::Wheel) {
        // The wheel always turns at the middle of the viewport, and the step's point is used as
        // the angle delta. The pixel delta stays empty, so scrolling has to come from the angle.
        QWheelEvent event(QPointF(150, 50), QPointF(viewport->mapToGlobal(QPoint(150, 50))), QPoint(), s.at, held,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &event);
        // Acceptance is what stops Qt from offering the wheel event to the parent.
        EXPECT_TRUE(event.isAccepted());
        return;
    }
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    if (s.kind == Step::Press) {
        type = QEvent::MouseButtonPress;
        button = s.button;
        // Qt counts the pressed button among those held during its own press event, and no longer
        // counts it during its release. The set is therefore updated before the event is built.
        held |= button;
    } else if (s.kind == Step::Release) {
        type = QEvent::MouseButtonRelease;
        button = s.button;
        held &= ~button;
    }
    QMouseEvent event(type, s.at, viewport->mapToGlobal(s.at), button, held, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

} // namespace

TEST(DragScrollAreaTest, DragAndWheelScrollSideways)
{
    using S = Step;
    // In the first case the press is at x 100 with value 200. Moving to 110 adds 10, giving 210;
    // moving to 112 adds 12, not 2, giving 222. At the edges the value is clamped: 5 - 10 stops at
    // 0, and 1190 + 30 stops at 1200.
    const struct {
        const char* what;
        int start;
        std::vector<Step> steps;
    } cases[] = {
        {"each move scrolls by its whole distance from the press point", 200,
         {{S::Press, {100, 50}, Qt::LeftButton, 200},
          {S::Move, {110, 50}, Qt::NoButton, 210},
          {S::Move, {112, 50}, Qt::NoButton, 222},
          {S::Release, {112, 50}, Qt::LeftButton, 222},
          {S::Move, {180, 50}, Qt::NoButton, 222}}},
        {"dragging left scrolls back, never below 0", 15,
         {{S::Press, {100, 50}, Qt::LeftButton, 15},
          {S::Move, {90, 50}, Qt::NoButton, 5},
          {S::Move, {90, 50}, Qt::NoButton, 0},
          {S::Release, {90, 50}, Qt::LeftButton, 0}}},
        {"nor past the end", 1190,
         {{S::Press, {10, 50}, Qt::LeftButton, 1190}, {S::Move, {40, 50}, Qt::NoButton, 1200}}},
        {"vertical movement does nothing", 300,
         {{S::Press, {100, 10}, Qt::LeftButton, 300}, {S::Move, {100, 90}, Qt::NoButton, 300}}},
        {"the right button starts no drag", 300,
         {{S::Press, {100, 50}, Qt::RightButton, 300}, {S::Move, {200, 50}, Qt::NoButton, 300}}},
        {"moves without a press scroll nothing", 300, {{S::Move, {250, 50}, Qt::NoButton, 300}}},
        {"a notch towards the user scrolls 120 back", 300, {{S::Wheel, {0, -120}, Qt::NoButton, 180}}},
        {"a notch away scrolls 120 on", 0, {{S::Wheel, {0, 120}, Qt::NoButton, 120}}},
        {"never below 0", 50, {{S::Wheel, {0, -120}, Qt::NoButton, 0}}},
        {"a tilt wheel does nothing", 300, {{S::Wheel, {120, 0}, Qt::NoButton, 300}}},
    };
    for (const auto& c : cases) {
        // A new strip for each case, so no press point or scroll position carries over.
        Strip strip;
        strip.show();
        // The scroll ranges depend on the laid-out sizes, so the window must be up before they are
        // checked and a start value is set.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
        ZVScrollArea* area = strip.area;
        ASSERT_EQ(area->horizontalScrollBar()->maximum(), 1200) << c.what;
        // Without a vertical range the value could not leave 0 at all, and the vertical checks in
        // the loop would prove nothing.
        ASSERT_GT(area->verticalScrollBar()->maximum(), 0) << c.what;
        area->horizontalScrollBar()->setValue(c.start);
        Qt::MouseButtons held;
        int n = 0;
        for (const Step& s : c.steps) {
            Send(area, s, held);
            EXPECT_EQ(area->horizontalScrollBar()->value(), s.expected) << c.what << ", step " << n;
            EXPECT_EQ(area->verticalScrollBar()->value(), 0) << c.what << ", step " << n;
            ++n;
        }
        // Covers the moves that scroll nothing, the right button and the tilt wheel as well:
        // events without effect must not reach the parent either.
        EXPECT_EQ(strip.passedOn, 0) << c.what;
        EXPECT_FALSE(area->horizontalScrollBar()->isVisible()) << c.what;
        EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << c.what;
    }
}

TEST(DragScrollAreaTest, AnyPressShowsTheClosedHandUntilRelease)
{
    // The right button is included because it changes the cursor although it starts no drag.
    for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton}) {
        Strip strip;
        Qt::MouseButtons held;
        Send(strip.area, {Step::Press, {100, 50}, button, 0}, held);
        EXPECT_EQ(strip.area->cursor().shape(), Qt::ClosedHandCursor);
        Send(strip.area, {Step::Release, {100, 50}, button, 0}, held);
        // The cursor must be removed, not set to an arrow: the flag is clear only when the widget
        // has none of its own, and the arrow read next is then the inherited one.
        EXPECT_FALSE(strip.area->testAttribute(Qt::WA_SetCursor));
        EXPECT_EQ(strip.area->cursor().shape(), Qt::ArrowCursor);
    }
}

TEST(DragScrollAreaTest, InnerPanelIsOfferedNotInstalled)
{
    ZVScrollArea area;
    QWidget* panel = area.GetWidget();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->objectName(), QStringLiteral("m_widget")) << "its dark style sheet selects it by this name";
    // Creating the panel leaves the area empty. Whoever uses the area must call setWidget, as
    // Strip does, and from then on the area owns the panel.
    EXPECT_EQ(area.widget(), nullptr);
}
