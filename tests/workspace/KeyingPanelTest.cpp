// The keying panel's own controls: the region drawn on the source preview, the eyedropper cursor,
// the swatch, the position record forwarded to the bus, the scene buttons, and the reset.
#include "workspace/ZVMatting.h"

#include "core/EventManager.h"
#include "ui/cg/ZVAdvancedConfig.h"
#include "ui/layout/CTopWidget.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Works the panel through synthetic mouse, enter and click events, with a fresh window and panel
// for each test and the buttons looked up by object name. Outcomes are read back from the panel's
// widgets or caught as signals on the shared EventManager instance. In the position tests the
// dialog's sliders count in thousandths while the records carry fractions, so a slider at 250 must
// arrive as 0.25.
class KeyingPanelTest : public ::testing::Test {
public:
    void SetUp() override
    {
        window.resize(1000, 400);
        panel = new ZVMatting(&window);
        // The panel is already a child of the window here, so it is shown along with it; a child
        // added after show() would stay hidden.
        window.show();
        // A fatal failure in SetUp() makes gtest skip the test body, so no test sends events to a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget* Preview() { return panel->MattingPreview(); }
    // Press at `from`, move to `to` with the button held, release (preview coordinates).
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(Preview(), Qt::LeftButton, {}, from);
        // A move event has no button of its own: the held left button goes in the buttons mask
        // instead. sendEvent() delivers at once and takes no ownership, so the event can live on
        // the stack.
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Preview(), &move);
        QTest::mouseRelease(Preview(), Qt::LeftButton, {}, to);
    }
    // The selection box in preview coordinates.
    QRect Box()
    {
        // The box's geometry is read as global coordinates, as a top-level widget reports it, and
        // only its corner needs mapping; the size carries over.
        const QRect g = panel->SelectBox()->geometry();
        return QRect(Preview()->mapFromGlobal(g.topLeft()), g.size());
    }
    QPushButton* Button(const char* name) { return panel->findChild<QPushButton*>(QString::fromLatin1(name)); }

    QWidget window;
    // Owned by the window as its Qt parent, so the fixture must not delete it.
    ZVMatting* panel = nullptr;
};

TEST_F(KeyingPanelTest, DraggingInRegionModePlacesTheBoxInsideThePreview)
{
    Button("m_pSelectBoxButton")->click();
    struct Case {
        const char* what;
        QPoint from, to;
        // A QRect built from two corners includes both: (10,20) to (110,70) is 101 by 51 pixels.
        QRect box; // preview coordinates, both corners included
    } cases[] = {
        {"inside", {10, 20}, {110, 70}, QRect(QPoint(10, 20), QPoint(110, 70))},
        {"dragged up and left", {200, 150}, {100, 50}, QRect(QPoint(100, 50), QPoint(200, 150))},
        {"past the right and bottom edges", {300, 200}, {900, 700}, QRect(QPoint(300, 200), QPoint(405, 247))},
        {"purely horizontal: unchanged", {50, 60}, {150, 60}, QRect(QPoint(300, 200), QPoint(405, 247))},
        {"purely vertical: unchanged", {50, 60}, {50, 160}, QRect(QPoint(300, 200), QPoint(405, 247))},
    };
    // The cases build on each other. The last two drags have no height or no width and must leave
    // the box of the third case, (300,200) to (405,247), where it was.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Drag(c.from, c.to);
        EXPECT_EQ(Box(), c.box);
    }
    // Reset shrinks the box away and ends region mode: a drag no longer places it.
    panel->resetSlot();
    EXPECT_EQ(panel->SelectBox()->size(), QSize(0, 0));
    // These are the points of the first case, which did place a box while region mode was on.
    Drag({10, 20}, {110, 70});
    EXPECT_EQ(panel->SelectBox()->size(), QSize(0, 0));
}

TEST_F(KeyingPanelTest, EnteringThePreviewShowsTheEyedropperUnlessRegionModeIsOn)
{
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Preview(), &enter);
    EXPECT_EQ(Preview()->cursor().shape(), Qt::BitmapCursor) << "before the eyedropper was ever used";
    // Takes the eyedropper off again, so that the arrow expected below can't be confused with a
    // cursor left from the first enter event.
    Preview()->unsetCursor();
    Button("m_pSelectBoxButton")->click();
    QApplication::sendEvent(Preview(), &enter);
    EXPECT_EQ(Preview()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(KeyingPanelTest, SwatchPositionRecordsAndReset)
{
    QPushButton* swatch = Button("m_pColorButton");
    panel->setColorButtons(QStringLiteral("#12ab34"));
    EXPECT_EQ(swatch->styleSheet(), QStringLiteral("QPushButton{background:#12ab34;}"));

    // Only records for the fusion bus (9) are forwarded.
    std::vector<int> forwarded;
    // Context object of the connection. Declared after the vector, it is destroyed first and cuts
    // the connection before the lambda's reference to the vector dangles; EventManager itself
    // outlives the test.
    QObject receiver;
    QObject::connect(EventManager::instance(), &EventManager::inputChangeSize, &receiver,
                     [&](const InputEvents::CChangeSizeInfo& info) { forwarded.push_back(info.nType); });
    for (int index : {9, 8, 10}) {
        InputEvents::CChangeSizeInfo info;
        info.nType = index;
        info.nIndex = -1;
        info.dbX = 0.25;
        panel->slotinputChangeSize(info);
    }
    EXPECT_EQ(forwarded, std::vector<int>{9});

    // Reset: swatch cleared, parameters back (index 8 last).
    QSignalSpy params(EventManager::instance(), &EventManager::NotifyKeyMattingParam);
    panel->resetSlot();
    EXPECT_EQ(swatch->styleSheet(), QStringLiteral("QPushButton{border: 1px solid #434343;}"));
    ASSERT_FALSE(params.isEmpty());
    EXPECT_EQ(params.last().at(0).toInt(), 8);
}

TEST_F(KeyingPanelTest, ThePositionButtonRunsThePositionDialogWhoseSlidersMoveTheKeyedPicture)
{
    // The button runs the panel's own position dialog modally; a slider moved there reaches the
    // fusion bus as a position record of index 9.
    std::vector<double> xs;
    QObject receiver;
    QObject::connect(EventManager::instance(), &EventManager::inputChangeSize, &receiver,
                     [&](const InputEvents::CChangeSizeInfo& info) {
                         if (info.nType == 9)
                             xs.push_back(info.dbX);
                     });
    bool shown = false;
    // Must be queued before the click: click() doesn't return while the modal dialog runs, so this
    // code gets its turn from the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = panel->findChild<ZVLocationSetDlg*>();
        shown = dialog && dialog->isVisible();
        if (!dialog)
            return;
        if (auto* x = dialog->findChild<QSlider*>(QStringLiteral("posXHorizontalSlider")))
            x->setValue(250);
        // Ends the modal loop and lets click() return. It runs even if the slider wasn't found, so
        // that case fails on the empty list below.
        dialog->reject();
    });
    Button("m_pUserDefineLocationButton")->click();
    EXPECT_TRUE(shown);
    // Fatal because back() on an empty vector is undefined.
    ASSERT_FALSE(xs.empty());
    EXPECT_DOUBLE_EQ(xs.back(), 0.25);
}

} // namespace

TEST_F(KeyingPanelTest, EachSceneButtonSendsItsPlaceOnceAndThePositionDialogShowsIt)
{
    std::vector<InputEvents::CChangeSizeInfo> records;
    QObject receiver;
    QObject::connect(EventManager::instance(), &EventManager::inputChangeSize, &receiver,
                     [&](const InputEvents::CChangeSizeInfo& info) { records.push_back(info); });
    ZVLocationSetDlg* dialog = panel->LocationDialog();
    auto slider = [&](const char* name) { return dialog->findChild<QSlider*>(QString::fromLatin1(name))->value(); };
    EXPECT_TRUE(Button("m_pSceneOneButton")->isChecked()) << "scene one at the start";
    // Scene one comes last because it is already checked at the start; by then scene three is
    // checked, so its click is a real change.
    const struct {
        const char* button;
        double x, y, size;
        int sx, sy, ssize; // the dialog's sliders
    } scenes[] = {
        {"m_pSceneTwoButton", 0.05, 0.35, 0.65, 50, 350, 650},
        {"m_pSceneThreeButton", 0.6, 0.6, 0.4, 600, 600, 400},
        {"m_pSceneOneButton", 0.0, 0.0, 1.0, 0, 0, 1000},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.button);
        // Cleared for each scene, so the size check below proves that one click sends exactly one
        // record although three sliders change.
        records.clear();
        Button(scene.button)->click();
        for (const char* name : {"m_pSceneOneButton", "m_pSceneTwoButton", "m_pSceneThreeButton"})
            EXPECT_EQ(Button(name)->isChecked(), std::strcmp(name, scene.button) == 0) << name;
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].nType, 9);
        EXPECT_EQ(records[0].nIndex, -1);
        // The record must match Fraction() of the slider value to double precision; the plain
        // decimal in the table is held only to 1e-6.
        EXPECT_DOUBLE_EQ(records[0].dbX, ZVLocationSetDlg::Fraction(scene.sx));
        EXPECT_DOUBLE_EQ(records[0].dbY, ZVLocationSetDlg::Fraction(scene.sy));
        EXPECT_DOUBLE_EQ(records[0].dbSize, ZVLocationSetDlg::Fraction(scene.ssize));
        EXPECT_NEAR(records[0].dbX, scene.x, 1e-6);
        EXPECT_EQ(slider("posXHorizontalSlider"), scene.sx);
        EXPECT_EQ(slider("posYHorizontalSlider"), scene.sy);
        EXPECT_EQ(slider("sizeHorizontalSlider"), scene.ssize);
    }
    // A later adjustment in the dialog starts from the scene's place.
    Button("m_pSceneThreeButton")->click();
    records.clear();
    // Scene three left the sliders at 600, 600 and 400. Moving X alone to 500 must send 0.5 with
    // the scene's Y and size, not those of an earlier scene.
    dialog->findChild<QSlider*>(QStringLiteral("posXHorizontalSlider"))->setValue(500);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_DOUBLE_EQ(records[0].dbX, 0.5);
    EXPECT_DOUBLE_EQ(records[0].dbY, ZVLocationSetDlg::Fraction(600));
    EXPECT_DOUBLE_EQ(records[0].dbSize, ZVLocationSetDlg::Fraction(400));
}
