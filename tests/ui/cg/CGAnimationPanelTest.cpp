// The animation panels a layer builds while its item window is attached: one
// title row and one settings panel per animation, which edit the animation.
#include "cg/CGEventManager.h"
#include "cg/CGPageObject.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCartoon.h"
#include "tests/support/CgTestEnvironment.h"
#include "ui/cg/ZVCGItemWindow.h"
#include "ui/cg/ZVCartoonSetWidget.h"
#include "ui/cg/ZVCartoonTitle.h"
#include "ui/cg/ZVTreeWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidgetItem>

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// Gives each test a page with one layer whose canvas already exists, so AddCartoon builds the
// title and the panel at once. The thread test at the end covers the other order, with animations
// added before the canvas.
class CGAnimationPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::ResetCgStore();
        m_layer = m_page.AddLayer(2, ZVCGLayerParam());
        m_page.CreateCanvas();
    }

    // Finds the title through the tree, so it needs the canvas: GetCartoonTree() is null once that
    // is destroyed. The result is null both for a row without a widget and for a widget of another
    // type.
    ZVCartoonTitle* TitleOf(ZVCartoon* cartoon)
    {
        return qobject_cast<ZVCartoonTitle*>(m_layer->GetCartoonTree()->itemWidget(cartoon->GetTreeItem(), 0));
    }

    ZVCG m_page{1, "page"};
    ZVCGSubItem* m_layer = nullptr;
};

TEST_F(CGAnimationPanel, EachAnimationGetsATitleAndASettingsPanel)
{
    ZVCartoon* first = m_layer->AddCartoon();
    ZVCartoon* second = m_layer->AddCartoon();
    ZVTreeWidget* tree = m_layer->GetCartoonTree();
    ASSERT_NE(tree, nullptr);
    // Without an ancestor isVisibleTo() amounts to isVisible(): the tree is built but not shown.
    EXPECT_FALSE(tree->isVisibleTo(nullptr));
    // The default name's header ends in a space, while the one after SetLayerName below does not;
    // both are compared exactly.
    EXPECT_EQ(tree->headerItem()->text(0), "  动画设置-文字_1 ");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    for (ZVCartoon* cartoon : {first, second}) {
        ASSERT_NE(cartoon->GetSetWidget(), nullptr);
        EXPECT_EQ(cartoon->GetSetWidget()->GetItemWindow(), static_cast<QWidget*>(m_layer->GetWindow()));
        // The title sits on the animation's own row and the panel on its first child row, so
        // folding the row hides the panel and leaves the title.
        EXPECT_EQ(tree->itemWidget(cartoon->GetTreeItem()->child(0), 0), cartoon->GetSetWidget());
        ASSERT_NE(TitleOf(cartoon), nullptr);
    }
    // The newest animation is the current one, its title checked.
    EXPECT_EQ(m_layer->GetCurrentCartoon(), second);
    EXPECT_TRUE(TitleOf(second)->IsChecked());
    EXPECT_FALSE(TitleOf(first)->IsChecked());

    m_layer->SetLayerName("Logo");
    EXPECT_EQ(tree->headerItem()->text(0), "  动画设置-Logo");

    // A QPointer turns null when its object is deleted, so the check at the end does not read a
    // dangling pointer.
    QPointer<ZVCartoonSetWidget> panel = first->GetSetWidget();
    m_page.DestroyCanvas();
    // Objects given to deleteLater() wait for a DeferredDelete event. No event loop runs here, so
    // those events are delivered by hand before the panel is expected to be gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The layer and its animations outlive the canvas; what must be cleared are their pointers to
    // the widgets.
    EXPECT_EQ(m_layer->GetCartoonTree(), nullptr);
    EXPECT_EQ(first->GetSetWidget(), nullptr);
    EXPECT_EQ(first->GetTreeItem(), nullptr);
    EXPECT_TRUE(panel.isNull());
}

TEST_F(CGAnimationPanel, ClickingATitleMakesItsAnimationCurrentAndTellsThePage)
{
    ZVCartoon* first = m_layer->AddCartoon();
    ZVCartoon* second = m_layer->AddCartoon();
    // Created after both animations are added, so it counts what the clicks cause and nothing from
    // the setup.
    QSignalSpy chosen(&m_page, &ZVCG::signalChooseCartoonC2W);

    QTest::mouseClick(TitleOf(first), Qt::LeftButton);
    EXPECT_EQ(m_layer->GetCurrentCartoon(), first);
    EXPECT_TRUE(TitleOf(first)->IsChecked());
    EXPECT_FALSE(TitleOf(second)->IsChecked());
    EXPECT_TRUE(first->GetTreeItem()->isExpanded());
    EXPECT_FALSE(second->GetTreeItem()->isExpanded());
    // The page is told once, with the animation's index as the second argument. The count is still
    // 1 after the second click, since the current animation did not change.
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(1).toInt(), first->GetIndex());

    // A second click unticks the row and folds it; the animation stays current.
    QTest::mouseClick(TitleOf(first), Qt::LeftButton);
    EXPECT_FALSE(TitleOf(first)->IsChecked());
    EXPECT_FALSE(first->GetTreeItem()->isExpanded());
    EXPECT_EQ(m_layer->GetCurrentCartoon(), first);
    EXPECT_EQ(chosen.count(), 1);
}

TEST_F(CGAnimationPanel, PanelEditsTheAnimation)
{
    // Stored before the animation is added, so that the panel can list the name when it is built.
    ASSERT_TRUE(ZVCGGlobalSetting::GetInstance()->AddEffect("弹跳", R"({"move":[{"percent":1}]})"));
    ZVCartoon* cartoon = m_layer->AddCartoon();
    ZVCartoonSetWidget* panel = cartoon->GetSetWidget();
    // The fields are found by object name, so renaming one in the panel makes findChild return
    // null and the assertion below fail.
    auto* effect = panel->findChild<QComboBox*>("m_uiEffect");
    auto* repeat = panel->findChild<QComboBox*>("m_uiRepeat");
    auto* duration = panel->findChild<QLineEdit*>("m_uiDuration");
    ASSERT_TRUE(effect && repeat && duration);
    EXPECT_EQ(duration->text(), "3");
    EXPECT_EQ(repeat->currentText(), "1");

    effect->setCurrentText("淡出");
    EXPECT_EQ(cartoon->GetEffectType(), 110);
    effect->setCurrentText("弹跳");
    EXPECT_EQ(cartoon->GetEffectType(), 113);
    EXPECT_EQ(cartoon->GetStoredArgs(), QJsonObject({{"move", QJsonArray{QJsonObject{{"percent", 1}}}}}));
    // A listed name whose stored effect is gone falls back to the still animation.
    ZVCGGlobalSetting::GetInstance()->UpdateEffect("弹跳", QByteArray());
    // The box already shows the stored effect's name, and choosing the same entry again would
    // signal no change. Moving to another entry first makes the next line a real choice.
    effect->setCurrentText("淡入");
    effect->setCurrentText("弹跳");
    EXPECT_EQ(effect->currentText(), "静止");
    EXPECT_EQ(cartoon->GetEffectType(), 0);

    // Starts after the effect changes, so the two announcements expected below are the repeat and
    // the duration.
    QSignalSpy announced(CGEventManager::GetInstance(), &CGEventManager::signalSetAnimate);
    repeat->setCurrentIndex(4);
    EXPECT_EQ(cartoon->GetRepeat(), 4);
    // The tree is never shown in the console; shown here, so a field can hold
    // the keyboard focus as it would in an editor.
    ZVTreeWidget* tree = m_layer->GetCartoonTree();
    // The panel lies in a child row, so the row must be open before its field can be visible and
    // take the focus.
    cartoon->GetTreeItem()->setExpanded(true);
    tree->show();
    QApplication::setActiveWindow(tree);
    // Activation arrives from the window system some time later, and hasFocus() is true only
    // inside the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree));
    duration->setFocus();
    ASSERT_TRUE(duration->hasFocus());
    // Selecting the old text makes the typing replace it; otherwise "2.5" would be added to the
    // "3" already there.
    duration->selectAll();
    QTest::keyClicks(duration, "2.5");
    QTest::keyClick(duration, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(cartoon->GetDuration(), 2.5f);
    ASSERT_EQ(announced.count(), 2);
    // The second announcement carries the duration as argument 1 and the repeat chosen earlier as
    // argument 3.
    EXPECT_FLOAT_EQ(announced.at(1).at(1).toFloat(), 2.5f);
    EXPECT_EQ(announced.at(1).at(3).toInt(), 4);

    // A total time through the layer is shared out over the repeats.
    m_layer->SetCartoonDuration(10.0f, cartoon->GetIndex());
    // 10 seconds over 4 repeats gives 2.5 for each.
    EXPECT_EQ(duration->text(), "2.5");
    repeat->setCurrentIndex(0);
    // With the first repeat entry chosen the total is not shared out: 8 seconds leaves the
    // duration at 2.5.
    m_layer->SetCartoonDuration(8.0f, cartoon->GetIndex());
    EXPECT_FLOAT_EQ(cartoon->GetDuration(), 2.5f);
    m_layer->SetCartoonDelayTime(1.5f, cartoon->GetIndex());
    EXPECT_FLOAT_EQ(cartoon->GetDelayTime(), 1.5f);
}

TEST_F(CGAnimationPanel, DetachedPanelNoLongerEditsTheAnimation)
{
    ZVCartoon* cartoon = m_layer->AddCartoon();
    ZVCartoonSetWidget* panel = cartoon->GetSetWidget();
    panel->DetachFromCartoon();
    EXPECT_TRUE(cartoon->IsDetach());
    // Detaching is not a toggle: a second call must leave the animation detached.
    panel->DetachFromCartoon();
    EXPECT_TRUE(cartoon->IsDetach());

    QSignalSpy previews(panel, &ZVCartoonSetWidget::signalBeginPreview);
    panel->findChild<QComboBox*>("m_uiEffect")->setCurrentText("淡出");
    panel->findChild<QComboBox*>("m_uiRepeat")->setCurrentIndex(5);
    panel->findChild<QPushButton*>("m_uiPreView")->click();
    // The values are those from before the edits: choosing this effect on an attached panel gives
    // 110, as PanelEditsTheAnimation shows, and a new animation repeats once.
    EXPECT_EQ(cartoon->GetEffectType(), 113);
    EXPECT_EQ(cartoon->GetRepeat(), 1);
    EXPECT_EQ(previews.count(), 0);
}

TEST_F(CGAnimationPanel, PreviewButtonIsAnnouncedWithTheLayer)
{
    ZVCartoon* cartoon = m_layer->AddCartoon();
    QSignalSpy notices(CGEventManager::GetInstance(), &CGEventManager::signalPreviewNoticeFromUnder);
    // The click is observed on the shared event manager, not on the panel, so the arguments have
    // to identify both the layer and the animation.
    cartoon->GetSetWidget()->findChild<QPushButton*>("m_uiPreView")->click();
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.at(0).at(0).toInt(), m_layer->GetLayerIndex());
    EXPECT_EQ(notices.at(0).at(1).toInt(), cartoon->GetIndex());
}

TEST(CGAnimationPanelThreads, PageBuiltOnTheCgThreadIsEditedOnTheGuiThread)
{
    zvtest::ResetCgStore();
    // Pages are built on the CG thread and belong to it; their canvas, windows
    // and panels live on the GUI thread, where the editing slots must run.
    ZVCG source(1, "page");
    source.AddLayer(2, ZVCGLayerParam())->AddCartoon();
    // The layer just added answers to index 1, so both animations belong to it; the count of 2
    // below relies on that.
    source.FindLayer(1)->AddCartoon();
    const QByteArray bytes = CGPageToBytes(source, false);
    std::unique_ptr<ZVCG> page;
    // A QObject belongs to the thread that creates it, so the page is rebuilt from bytes inside
    // the other thread. Joining before the page is used keeps the two threads from touching it at
    // once.
    std::thread cgThread([&] { page.reset(CGPageFromBytes(bytes, 2)); });
    cgThread.join();
    ASSERT_NE(page->thread(), QThread::currentThread());

    page->CreateCanvas();
    ZVCGSubItem* layer = page->FindLayer(1);
    const QList<ZVCartoon*> cartoons = layer->GetCartoons();
    ASSERT_EQ(cartoons.size(), 2);
    auto* title = qobject_cast<ZVCartoonTitle*>(layer->GetCartoonTree()->itemWidget(cartoons[0]->GetTreeItem(), 0));
    QSignalSpy chosen(page.get(), &ZVCG::signalChooseItemByIndex);
    // The page's own thread has already ended, so a slot queued to it would not run. The check
    // right after the click passes only if the slot ran here.
    QTest::mouseClick(title, Qt::LeftButton);
    EXPECT_EQ(layer->GetCurrentCartoon(), cartoons[0]);
    // Emits the window's signal directly in place of a mouse click on the canvas. The spy also saw
    // the title click, so a count of 1 means that click did not send this signal.
    emit static_cast<ZVCGItemWindow*>(layer->GetWindow())->signalChoose(1);
    EXPECT_EQ(chosen.count(), 1);
    // The widgets live on this thread, so they are taken down here before the page itself is
    // deleted.
    page->DestroyCanvas();
}

} // namespace
