// The transition panel and its picture-in-picture corner buttons: what a click on each kind of
// button stores as the chosen transition, how the checked button and its animation follow the
// choice, a short icon list, the single and double click of a corner, and what a move in a
// corner's position dialog stores and sends by the chosen transition and the on-air state.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/CutControlEvents.h"
#include "tests/support/QtPrinters.h"
#include "ui/layout/EffectButton.h"
#include "ui/layout/PIPButton.h"
#include "ui/layout/ZVEffectsDlg.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMovie>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Clicks effect buttons with real mouse events, mostly emits a corner's single-click signal
// directly, and reads back what reached the configuration, the name label, the checked states and
// the movies. The fixture builds a fresh configuration and then a panel with a full icon list.
// Nothing here hands the configuration to the panel, so the results arrive through the global one,
// which SetUp first confirms is the fixture's own. Buttons and panels created inside a test write
// to that same object. The position dialog cases also listen on the shared EventManager, so each
// case has to drop its connection when it ends.
const QString kGif = QStringLiteral(":/ZVCorvanta/Resources/effect/erase/right.gif");
const QString kCorner = QStringLiteral(":/ZVCorvanta/Resources/effect/PIP/left_down.png");

// Order matters: the 32 effect animations come first and the four corner pictures last, 36 entries
// in all.
QStringList Icons()
{
    QStringList icons;
    for (int i = 0; i < 32; ++i)
        icons << kGif;
    for (int i = 0; i < 4; ++i)
        icons << kCorner;
    return icons;
}

// Runs the event loop until a marker timer, started now and due well after a corner's
// single-click wait, has fired: a single click armed before now has been told by then.
void RunPastTheClickWait()
{
    QEventLoop loop;
    // A precise timer avoids the few percent of drift a coarse one may have, and twice the wait
    // leaves a margin over a click timer that was started earlier.
    QTimer::singleShot(2 * PIPButton::kClickWaitMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// GoogleTest builds a new fixture for each test, so no chosen transition carries over from one
// test to the next.
class TransitionPanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The buttons store their choice through the global configuration while the tests read
        // cfg, so every stored value below depends on the two being the same object. A failed
        // assertion here skips the test body.
        ASSERT_EQ(main_configuration(), &cfg);
        ASSERT_TRUE(QMovie(kGif).isValid()) << "the icons are in the program's resources";
    }
    QString Name() const { return panel->findChild<QLabel*>("effectsNameLabel")->text(); }
    // Looks a button up by its full display name, ID included, and returns null when none matches,
    // so callers that can't be sure of the name check the result first.
    EffectButton* ByName(const QString& name)
    {
        for (int pos = 0; pos < EffectButton::kEffectCount; ++pos) {
            if (panel->EffectAt(pos)->DisplayName() == name)
                return panel->EffectAt(pos);
        }
        return nullptr;
    }
    // Adds up the checked flags instead of stopping at the first, so two buttons checked at once
    // show as 2, and a chosen corner, which unchecks them all, shows as 0.
    int CheckedEffects() const
    {
        int n = 0;
        for (int pos = 0; pos < EffectButton::kEffectCount; ++pos)
            n += panel->EffectAt(pos)->isChecked();
        return n;
    }
    bool CornerRed(int corner) const { return panel->CornerAt(corner)->styleSheet().contains("solid red"); }

    // Must stay above the panel: members are built in this order and destroyed in reverse, so the
    // configuration exists for the panel's whole life.
    ZvMainConfiguration cfg;
    std::unique_ptr<ZVEffectsDlg> panel = std::make_unique<ZVEffectsDlg>(Icons());
};

TEST_F(TransitionPanelTest, ThePanelOffersFourTabsWithTheFirstWipeChosen)
{
    EXPECT_EQ(panel->objectName(), "ZVEffectsDlg");
    EXPECT_EQ(panel->minimumSize(), QSize(600, 400));
    auto* tabs = panel->findChild<QTabWidget*>("tabWidget");
    ASSERT_EQ(tabs->count(), 4);
    const QStringList titles = {"擦除", "滑行", "溶解", "伸缩"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(tabs->tabText(i), titles[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(Name(), "右擦除(ID:101)");
    EXPECT_TRUE(panel->EffectAt(0)->isChecked());
    EXPECT_EQ(CheckedEffects(), 1);
    // No click in these tests stores 7, so finding it proves the type is untouched, even though
    // the first wipe is already shown as checked.
    EXPECT_EQ(cfg.m_effectType.load(), 7) << "nothing is chosen until the operator clicks";
    // Children of a hidden window report themselves as not visible whatever their own state, so
    // the corner checks mean something only after this. The visible first effect button below
    // confirms that the window really is up.
    panel->show();
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(panel->CornerAt(c)->isVisible()) << c;
    EXPECT_TRUE(panel->EffectAt(0)->isVisible());
}

TEST_F(TransitionPanelTest, AClickStoresTheTransitionOfItsButton)
{
    // The index is not the position on the tab: the right wipe, ID 101, is at position 0 but
    // stores index 1, while the left wipe, ID 102, stores index 0.
    struct Case {
        QString name;
        int type, index;
        QString tip;
    };
    const std::vector<Case> cases = {
        {"左擦除(ID:102)", 3, 0, "左擦除"},      {"右擦除(ID:101)", 3, 1, "右擦除"},
        {"下擦除(ID:103)", 3, 3, "下擦除"},      {"左上擦除(ID:108)", 3, 4, "左上擦除"},
        {"右滑行(ID:201)", 2, 0, "右滑行"},      {"左上滑行(ID:208)", 2, 7, "左上滑行"},
        {"交叉淡出淡入(ID:304)", 4, 3, "交叉淡出淡入"}, {"水平拉伸扩张(ID:308)", 4, 7, "水平拉伸扩张"},
        {"右交叉伸展(ID:401)", 1, 0, "右交叉伸展"}, {"竖向拉伸(ID:408)", 1, 7, "竖向拉伸"},
    };
    // The panel starts with the right wipe as its current effect, so the first case already has a
    // predecessor whose movie must be stopped.
    EffectButton* previous = panel->CurrentEffect();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EffectButton* b = ByName(c.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->toolTip(), c.tip);
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(cfg.m_effectType.load(), c.type);
        EXPECT_EQ(cfg.m_effectIndex.load(), c.index);
        EXPECT_EQ(Name(), c.name);
        EXPECT_TRUE(b->isChecked());
        EXPECT_EQ(CheckedEffects(), 1);
        EXPECT_EQ(panel->CurrentEffect(), b);
        EXPECT_EQ(b->Movie()->state(), QMovie::Running);
        // One movie can't be both running and stopped, so the predecessor is checked only when it
        // is another button. Stopping must also rewind it to frame 0, so that an unchosen button
        // shows its first picture.
        if (previous != b) {
            EXPECT_EQ(previous->Movie()->state(), QMovie::NotRunning);
            EXPECT_EQ(previous->Movie()->currentFrameNumber(), 0);
        }
        previous = b;
    }
    // Every one of the 32 buttons stores a distinct pair.
    std::set<std::pair<int, int>> pairs;
    // A set drops duplicates, so two buttons sharing a type and index would leave fewer than 32
    // entries.
    for (int pos = 0; pos < EffectButton::kEffectCount; ++pos)
        pairs.insert({panel->EffectAt(pos)->Type(), panel->EffectAt(pos)->Index()});
    EXPECT_EQ(pairs.size(), 32u);
}

TEST_F(TransitionPanelTest, ClickingTheChosenButtonAgainKeepsIt)
{
    EffectButton* b = ByName("淡入(ID:301)");
    QTest::mouseClick(b, Qt::LeftButton);
    // Overwrites the stored type so that the second click has to write it again. Without this the
    // 4 left by the first click would satisfy the check below.
    cfg.m_effectType = 7;
    QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_TRUE(b->isChecked());
    EXPECT_EQ(b->Movie()->state(), QMovie::Running);
    EXPECT_EQ(cfg.m_effectType.load(), 4);
    EXPECT_EQ(cfg.m_effectIndex.load(), 0);
}

TEST_F(TransitionPanelTest, ACornerReplacesTheEffectAndAnEffectPaintsTheCornersWhiteAgain)
{
    struct Case {
        int corner;
        QString name;
    };
    const std::vector<Case> cases = {
        {0, "左下画中画(ID:501)"}, {1, "右下画中画(ID:502)"}, {2, "左上画中画(ID:503)"}, {3, "右上画中画(ID:504)"}};
    for (const Case& c : cases) {
        // Emitting the signal directly skips the wait that a real click needs before it counts as
        // single.
        emit panel->CornerAt(c.corner)->buttonSingleClicked();
        EXPECT_EQ(cfg.m_effectType.load(), 0) << c.corner;
        EXPECT_EQ(cfg.m_effectIndex.load(), c.corner);
        EXPECT_EQ(Name(), c.name);
        EXPECT_EQ(CheckedEffects(), 0);
        EXPECT_EQ(panel->CurrentCorner(), panel->CornerAt(c.corner));
        for (int other = 0; other < 4; ++other)
            EXPECT_EQ(CornerRed(other), other == c.corner) << c.corner << " / " << other;
        // The corner's dialog is back at its preset.
        ZVLocationSetDlg* dlg = panel->CornerAt(c.corner)->LocationDlg();
        // Corners 1 and 3 are on the right, with X at 1, and corners 0 and 1 at the bottom, with Y
        // at 1. Corner 1 is therefore preset to (1, 1) and corner 2 to (0, 0). The size is a float
        // widened to double, which does not equal the literal 0.3.
        EXPECT_EQ(dlg->X(), c.corner % 2 == 1 ? 1.0 : 0.0);
        EXPECT_EQ(dlg->Y(), c.corner < 2 ? 1.0 : 0.0);
        EXPECT_EQ(dlg->Size(), double(0.3f));
    }
    // Choosing a corner leaves the current effect pointer set; the effect is merely unchecked and
    // its movie is not running.
    EXPECT_EQ(panel->CurrentEffect()->Movie()->state(), QMovie::NotRunning);

    EffectButton* slide = ByName("上滑行(ID:204)");
    QTest::mouseClick(slide, Qt::LeftButton);
    for (int c = 0; c < 4; ++c)
        EXPECT_FALSE(CornerRed(c)) << c;
    EXPECT_TRUE(slide->isChecked());
    EXPECT_EQ(CheckedEffects(), 1);
    EXPECT_EQ(cfg.m_effectType.load(), 2);
    EXPECT_EQ(cfg.m_effectIndex.load(), 3);
}

TEST_F(TransitionPanelTest, AShortIconListGivesButtonsWithoutIcons)
{
    // With no icons neither clicked button has a movie. With two, the last button still has none
    // but the one at position 1 does, so the second click goes from a button without a movie to
    // one with it.
    for (const QStringList& icons : {QStringList(), QStringList{kGif, kGif}}) {
        ZVEffectsDlg shortPanel(icons);
        EXPECT_EQ(shortPanel.EffectAt(31)->Movie(), nullptr);
        EXPECT_TRUE(shortPanel.EffectAt(31)->icon().isNull());
        EXPECT_TRUE(shortPanel.CornerAt(3)->IconPath().isEmpty());
        QTest::mouseClick(shortPanel.EffectAt(31), Qt::LeftButton);
        EXPECT_EQ(cfg.m_effectType.load(), 1);
        EXPECT_EQ(cfg.m_effectIndex.load(), 7);
        QTest::mouseClick(shortPanel.EffectAt(1), Qt::LeftButton); // the previous one has no movie to stop
        EXPECT_EQ(cfg.m_effectIndex.load(), 0);
    }
}

TEST_F(TransitionPanelTest, AButtonOfAnUnknownPairHasNoNameButStoresItsPair)
{
    // Stands alone without a panel, which shows that the button itself writes the pair on a click.
    EffectButton b(QString(), 5, 2);
    EXPECT_TRUE(b.DisplayName().isEmpty());
    EXPECT_TRUE(b.toolTip().isEmpty());
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(cfg.m_effectType.load(), 5);
    EXPECT_EQ(cfg.m_effectIndex.load(), 2);
}

TEST_F(TransitionPanelTest, ACornerTellsASingleClickFromADoubleClick)
{
    PIPButton button(kCorner, 1);
    QSignalSpy single(&button, &PIPButton::buttonSingleClicked);
    QSignalSpy clicked(&button, &QPushButton::clicked);

    QTest::mouseClick(&button, Qt::LeftButton);
    // Each single click must be reported before the next is sent, so that the two count
    // separately. The wait returns as soon as the signal comes, and 2000 ms is only the limit.
    ASSERT_TRUE(single.wait(2000));
    QTest::mouseClick(&button, Qt::LeftButton);
    ASSERT_TRUE(single.wait(2000));
    EXPECT_EQ(single.count(), 2);
    EXPECT_EQ(clicked.count(), 0) << "a left click never reaches the button's own handling";

    QTest::mouseClick(&button, Qt::RightButton);
    // An absent signal can only be shown by letting the time in which it would have come go by.
    RunPastTheClickWait();
    EXPECT_EQ(single.count(), 2) << "a right click is no single click";

    // A double click runs the corner's position dialog (closed here as soon as it shows) and
    // cancels the pending single click.
    bool ran = false;
    // Has to be queued before the double click, because that call does not return until the modal
    // dialog closes. The timer fires inside the dialog's own event loop, records that it is
    // showing and closes it.
    QTimer::singleShot(0, [&] {
        ZVLocationSetDlg* dlg = button.LocationDlg();
        ran = dlg->isVisible() && QApplication::activeModalWidget() == dlg;
        dlg->close();
    });
    QTest::mouseDClick(&button, Qt::LeftButton);
    EXPECT_TRUE(ran);
    RunPastTheClickWait();
    EXPECT_EQ(single.count(), 2);
}

TEST_F(TransitionPanelTest, ACornersDialogMovesThePictureInPictureOnlyWhileItIsChosen)
{
    // In each case, stored tells whether the dialog's position reaches the configuration, and sent
    // whether each slider step also starts a cut.
    struct Case {
        const char* what;
        int effectType;
        bool onAir;
        bool stored;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"a wipe chosen", 3, false, false, false},
        {"a wipe chosen, picture-in-picture on air", 3, true, false, false},
        {"picture-in-picture chosen, not on air", 0, false, true, false},
        {"picture-in-picture chosen and on air", 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Puts the dialog back to its preset, so the slider values below are real changes again; a
        // slider set to the value it already has signals nothing. It also stores type 0, so the
        // case's own type has to be written afterwards.
        emit panel->CornerAt(2)->buttonSingleClicked();
        ASSERT_EQ(cfg.m_effectIndex.load(), 2);
        cfg.m_effectType = c.effectType;
        cfg.m_pipTransitionOnAir = c.onAir;
        cfg.m_pipX = 0.5f;
        cfg.m_pipY = 0.5f;
        cfg.m_pipSize = 0.5f;
        std::vector<CutControlEvents::AutoCutStart> starts;
        // Declared after the vector and so destroyed before it at the end of each case, which
        // drops the connection while the vector the lambda fills still exists.
        QObject context;
        QObject::connect(EventManager::instance(), &EventManager::inputAutoCutStart, &context,
                         [&](const CutControlEvents::AutoCutStart& s) { starts.push_back(s); });

        ZVLocationSetDlg* dlg = panel->CornerAt(2)->LocationDlg();
        // The sliders count in thousandths: 250 becomes 0.25 and 400 becomes 0.4. Each move is a
        // separate step, hence two events when on air.
        dlg->findChild<QSlider*>("posXHorizontalSlider")->setValue(250);
        dlg->findChild<QSlider*>("sizeHorizontalSlider")->setValue(400);
        // A record meant for another corner's dialog changes nothing.
        panel->CornerAt(2)->slotinputChangeSize({1, 3, 0.9, 0.9, 0.9});
        panel->CornerAt(2)->slotinputChangeSize({0, 2, 0.9, 0.9, 0.9});

        // A stored free position replaces the corner's index with -1. The whole position is
        // written, not just what moved: Y goes from 0.5 to the preset's 0 although its slider was
        // never touched.
        EXPECT_EQ(cfg.m_effectIndex.load(), c.stored ? -1 : 2);
        EXPECT_EQ(cfg.m_pipX.load(), c.stored ? 0.25f : 0.5f);
        EXPECT_EQ(cfg.m_pipY.load(), c.stored ? 0.0f : 0.5f);
        EXPECT_EQ(cfg.m_pipSize.load(), c.stored ? 0.4f : 0.5f);
        ASSERT_EQ(starts.size(), c.sent ? 2u : 0u);
        if (c.sent) {
            EXPECT_EQ(starts[0].fPipX, 0.25f);
            EXPECT_EQ(starts[0].fPipSize, 0.3f) << "the first step still has the preset size";
            const CutControlEvents::AutoCutStart& s = starts[1];
            EXPECT_EQ(s.nEffectType, 0);
            EXPECT_EQ(s.nEffectIndex, -1);
            EXPECT_EQ(s.nDuration, 1);
            EXPECT_TRUE(s.bStart);
            EXPECT_FALSE(s.bTBar);
            EXPECT_EQ(s.nTBarPos, 0);
            EXPECT_EQ(s.fPipX, 0.25f);
            EXPECT_EQ(s.fPipY, 0.0f);
            EXPECT_EQ(s.fPipSize, 0.4f);
        }
    }
    // After a free position, a single click on a corner names the corner again.
    cfg.m_pipTransitionOnAir = false;
    // The last case left the index at -1, so the 1 expected below can only come from this signal.
    emit panel->CornerAt(1)->buttonSingleClicked();
    EXPECT_EQ(cfg.m_effectType.load(), 0);
    EXPECT_EQ(cfg.m_effectIndex.load(), 1);
}

} // namespace
