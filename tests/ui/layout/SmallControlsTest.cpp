// The small controls of the layout editors: the double slider's values and signals, the slider
// with its line edit kept in step, and the title bar that drags and closes its window.
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "ui/layout/ZVDoubleSlider.h"
#include "ui/layout/ZVSimpleTitlebar.h"
#include "ui/layout/ZVSlider.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"
#include "ui/widgets/ZVLineEdit.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

using zvtest::WaitFor;

namespace {

// The tests drive real widgets through their setters and through key and mouse events, then check
// emitted signals, shown text and window positions. Values turns a spy's emissions into a list in
// emission order, so one comparison covers count, order and values, and an empty list means
// silence. Enter commits text through the line edit, which moves the slider behind it. Mouse and
// DragTo send events straight to the title bar, so the tests choose the exact pointer positions; a
// drag needs a press first and lasts until the release.
std::vector<double> Values(const QSignalSpy& spy)
{
    std::vector<double> values;
    for (const QList<QVariant>& args : spy)
        values.push_back(args.at(0).toDouble());
    return values;
}

// Replaces the line edit's text the way an operator does: select all, type, press Return.
void Enter(ZVLineEdit* edit, const QString& text)
{
    edit->selectAll();
    // Typing an empty string sends no keys and would leave the old text, so the selection is
    // deleted with Backspace instead.
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

TEST(SmallControlsTest, DoubleSliderEmitsTheQuantisedValueThenTheExactOne)
{
    const struct {
        const char* what;
        double start;
        // The literal's type picks the overload: 0.5 reaches the double setter, 7000 the integer
        // slot, which only reports 7000 / 10000 = 0.7.
        std::function<void(ZVDoubleSlider&)> act;
        // The integer position at 10000 steps per unit, fraction dropped: 0.12345 gives 1234.5 and
        // so 1234, emitted as 0.1234; -0.00019 gives -1.9 and so -1, emitted as -0.0001.
        int position;
        std::vector<double> emitted;
    } cases[] = {
        {"a new position emits both values", 0, [](ZVDoubleSlider& s) { s.setValue(0.12345); }, 1234,
         {0.1234, 0.12345}},
        {"the same position emits only the exact value", 0.1234, [](ZVDoubleSlider& s) { s.setValue(0.12345); },
         1234, {0.12345}},
        {"blocked: moves and emits nothing", 0, [](ZVDoubleSlider& s) { s.setValue(0.5, true); }, 5000, {}},
        {"negative values truncate toward zero", 0, [](ZVDoubleSlider& s) { s.setValue(-0.00019); }, -1,
         {-0.0001, -0.00019}},
        {"a step of the slider itself emits its value", 0.25,
         [](ZVDoubleSlider& s) { s.triggerAction(QAbstractSlider::SliderSingleStepAdd); }, 2501, {0.2501}},
        {"the integer slot emits without moving", 0.25, [](ZVDoubleSlider& s) { s.setValue(7000); }, 2500, {0.7}},
    };
    for (const auto& c : cases) {
        ZVDoubleSlider slider;
        // Set before the start value, because a slider clamps its position to the current range.
        slider.setRange(-1.0, 1.0);
        slider.setValue(c.start, true);
        // The base slider has an integer signal of the same name, so the overload has to be named.
        QSignalSpy spy(&slider, qOverload<double>(&ZVDoubleSlider::valueChanged));
        c.act(slider);
        // Qualified to read the raw integer position; the class's own value() returns units.
        EXPECT_EQ(slider.QSlider::value(), c.position) << c.what;
        EXPECT_EQ(Values(spy), c.emitted) << c.what;
        // A blocked set must lift its block again, or later changes would go unreported.
        EXPECT_FALSE(slider.signalsBlocked()) << c.what;
    }
}

TEST(SmallControlsTest, DoubleSliderRangeIsInUnits)
{
    ZVDoubleSlider slider;
    EXPECT_EQ(slider.orientation(), Qt::Horizontal);
    EXPECT_EQ(slider.focusPolicy(), Qt::NoFocus);
    QSignalSpy spy(&slider, qOverload<double, double>(&ZVDoubleSlider::rangeChanged));

    slider.setRange(-0.5, 0.75);
    slider.setMinimum(0.25);
    // Limits are cut to whole steps as well: 0.33333 becomes 3333 and is reported as 0.3333.
    // Changing one limit reports both.
    slider.setMaximum(0.33333);
    ASSERT_EQ(spy.size(), 3);
    EXPECT_EQ(spy[0], (QList<QVariant>{-0.5, 0.75}));
    EXPECT_EQ(spy[1], (QList<QVariant>{0.25, 0.75}));
    EXPECT_EQ(spy[2], (QList<QVariant>{0.25, 0.3333}));
    EXPECT_EQ(slider.QSlider::maximum(), 3333);
    EXPECT_DOUBLE_EQ(slider.minimum(), 0.25);
    EXPECT_DOUBLE_EQ(slider.value(), 0.25); // the raised minimum pulled the position up
}

TEST(SmallControlsTest, SliderAndLineEditFollowEachOther)
{
    ZVSlider slider(0, 1);
    ZVLineEdit* edit = slider.lineEdit();
    // The field shows a bare 0 until a value is set; from then on it has two decimals.
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_EQ(edit->property("type").toString(), QStringLiteral("ZVSlider_m_lineEdit"));
    QSignalSpy spy(&slider, &ZVSlider::valueChanged_s);

    slider.setValue(0.5);
    EXPECT_EQ(edit->text(), QStringLiteral("0.50"));
    // One change of position gives two emissions, the quantised value and then the exact one; here
    // both are 0.5.
    EXPECT_EQ(Values(spy), (std::vector<double>{0.5, 0.5}));

    spy.clear();
    Enter(edit, QStringLiteral("0.3"));
    EXPECT_DOUBLE_EQ(slider.value(), 0.3);
    EXPECT_EQ(Values(spy), (std::vector<double>{0.3, 0.3}));
    EXPECT_EQ(edit->text(), QStringLiteral("0.30"));

    spy.clear();
    Enter(edit, QStringLiteral("0.3"));
    EXPECT_EQ(Values(spy), std::vector<double>{0.3}) << "the same position: only the exact value";

    // Taken back: a lone minus or an empty field restores the shown value and moves nothing.
    for (const QString& text : {QStringLiteral("-"), QString()}) {
        spy.clear();
        Enter(edit, text);
        EXPECT_EQ(edit->text(), QStringLiteral("0.30")) << qPrintable(text);
        // Enter selected the whole text first, so this shows that the restored text is left
        // unselected.
        EXPECT_FALSE(edit->hasSelectedText()) << qPrintable(text);
        EXPECT_DOUBLE_EQ(slider.value(), 0.3) << qPrintable(text);
        EXPECT_TRUE(spy.isEmpty()) << qPrintable(text);
    }
}

TEST(SmallControlsTest, SliderLeavesTheFieldAloneWhileTheOperatorTypes)
{
    ZVSlider slider(0, 1);
    // Set while the field has no focus, so it is accepted and gives the 0.2 that must survive
    // below.
    slider.setValue(0.2);
    slider.show();
    // A widget only gets keyboard focus in an active window, so activation is awaited before
    // setFocus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&slider));
    slider.lineEdit()->setFocus();
    ASSERT_TRUE(WaitFor([&] { return slider.lineEdit()->hasFocus(); }, 5000));
    QSignalSpy spy(&slider, &ZVSlider::valueChanged_s);

    // With the field focused the whole call is dropped: position, text and signal all stay as they
    // were.
    slider.setValue(0.7);
    EXPECT_DOUBLE_EQ(slider.value(), 0.2);
    EXPECT_EQ(slider.lineEdit()->text(), QStringLiteral("0.20"));
    EXPECT_TRUE(spy.isEmpty());
}

TEST(SmallControlsTest, SliderWithARaisedMinimumStartsThere)
{
    // The minimum lies above 0, so the slider starts at 1 and the field already shows two
    // decimals.
    ZVSlider slider(1, 5);
    EXPECT_DOUBLE_EQ(slider.value(), 1.0);
    EXPECT_EQ(slider.lineEdit()->text(), QStringLiteral("1.00"));
    EXPECT_DOUBLE_EQ(slider.slider()->maximum(), 5.0);
}

namespace {

// A frameless window with its title bar, counting the moves that reach the window itself.
class TitledWindow : public QWidget
{
public:
    // The bar is a child of the window, which therefore deletes it.
    explicit TitledWindow(int barTop = 0) : bar(new ZVSimpleTitlebar(this))
    {
        // Without a frame, pos() is the top-left corner of the contents, so expected positions
        // need no allowance for decorations.
        setWindowFlags(Qt::FramelessWindowHint);
        bar->setGeometry(0, barTop, 320, 30);
        setGeometry(100, 100, 320, 240);
    }
    ZVSimpleTitlebar* bar;
    // Qt passes a mouse event that a child ignores on to its parent, so this counts the moves the
    // bar did not accept.
    int movesSeen = 0;

protected:
    void mouseMoveEvent(QMouseEvent*) override { ++movesSeen; }
};

void Mouse(QWidget* to, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    // Qt reports no single button for a move, only the held ones in `buttons`. For a release,
    // `buttons` is the state afterwards, hence NoButton from the callers.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, to->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

// A move of the pointer to `global`, with the left button held.
void DragTo(ZVSimpleTitlebar* bar, const QPoint& global)
{
    // The local point is worked out anew for each call, because the bar travels with its window
    // between moves.
    QMouseEvent event(QEvent::MouseMove, bar->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(bar, &event);
}

} // namespace

TEST(SmallControlsTest, TitleBarDragsItsWindowWithTheGrabPointUnderThePointer)
{
    const struct {
        const char* what;
        int barTop;       // the bar's place in the window
        QPoint press;     // on the bar
        QPoint to;        // global pointer position of the move
        // The pointer minus the press point minus the bar's offset in the window. In the third
        // case x is 500 - 30 = 470 and y is 400 - 5 - 40 = 355.
        QPoint expected;  // the window's new top-left corner
        int movesSeen;    // moves that went on to the window
    } cases[] = {
        {"grabbed near its left end", 0, {50, 10}, {400, 300}, {350, 290}, 1},
        {"grabbed near its close button", 0, {280, 20}, {300, 150}, {20, 130}, 1},
        {"a bar below the window's top edge", 40, {30, 5}, {500, 400}, {470, 355}, 1},
    };
    for (const auto& c : cases) {
        TitledWindow window(c.barTop);
        Mouse(window.bar, QEvent::MouseButtonPress, c.press, Qt::LeftButton);
        DragTo(window.bar, c.to);
        EXPECT_EQ(window.pos(), c.expected) << c.what;
        EXPECT_EQ(window.movesSeen, c.movesSeen) << c.what;

        // Released, the bar moves nothing, and the moves go on to the window.
        Mouse(window.bar, QEvent::MouseButtonRelease, window.bar->mapFromGlobal(c.to), Qt::NoButton);
        // Moves the pointer a further 90 px each way, so a drag that had not ended would show in
        // pos().
        DragTo(window.bar, c.to + QPoint(90, 90));
        EXPECT_EQ(window.pos(), c.expected) << c.what;
        EXPECT_EQ(window.movesSeen, c.movesSeen + 1) << c.what;
    }
}

TEST(SmallControlsTest, TitleBarPullsAMaximisedWindowOutAtTheSameFraction)
{
    TitledWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.showMaximized();
    const int maximised = window.screen()->availableGeometry().width();
    // Maximising can take effect later than the call, so both the state and the width are awaited
    // before the bar is sized from them.
    ASSERT_TRUE(WaitFor([&] { return window.isMaximized() && window.width() == maximised; }, 5000));
    // The window has no layout, so the bar must be widened by hand to make three quarters of its
    // width a valid place to grab.
    window.bar->setGeometry(0, 0, maximised, 30);

    // Pressed on the maximised bar; the first move, at three quarters of its width, restores it...
    Mouse(window.bar, QEvent::MouseButtonPress, QPoint(maximised * 3 / 4 - 20, 12), Qt::LeftButton);
    // The move's x sets the fraction, not the press 20 px further left: three quarters of the
    // restored 320 px is 240.
    DragTo(window.bar, QPoint(maximised * 3 / 4, 14));
    ASSERT_TRUE(WaitFor([&] { return !window.isMaximized() && window.width() == 320; }, 5000));
    EXPECT_EQ(window.movesSeen, 0) << "the restoring move stops at the bar";

    // ...the restored 320 px window is grabbed 240 px from its left edge.
    DragTo(window.bar, QPoint(500, 200));
    // x is 500 - 240 = 260. y keeps the height of the press, 12, and not the 14 of the restoring
    // move: 200 - 12 = 188.
    EXPECT_EQ(window.pos(), QPoint(260, 188));
    EXPECT_EQ(window.movesSeen, 0);
    DragTo(window.bar, QPoint(520, 230));
    EXPECT_EQ(window.pos(), QPoint(280, 218)) << "then it follows with the new grab point";
    // Only this third move reaches the window; the restoring move and the one that sets the new
    // grab point both stop at the bar.
    EXPECT_EQ(window.movesSeen, 1);
    Mouse(window.bar, QEvent::MouseButtonRelease, window.bar->mapFromGlobal(QPoint(520, 230)), Qt::NoButton);
}

TEST(SmallControlsTest, TitleBarShowsItsTitleAndClosesItsWindow)
{
    TitledWindow window;
    window.bar->setTitle(QStringLiteral("画中画设置"));
    auto* title = window.bar->findChild<ZVLabel*>(QStringLiteral("ZVSimpleTitlebar_m_title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("画中画设置"));
    // The window must be visible first, or the last check would pass without the close button
    // doing anything.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    auto* close = window.bar->findChild<ZVButton*>(QStringLiteral("close"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
}
