// The picture-in-picture panel and its layout list on the real switcher state: the five layouts a
// fresh panel offers, publishing and taking off (the mark, the button, the flag, the notices and
// the warning in the program's log), the single check of the list, removing and clearing with
// their questions (the programme taken off the compositor when its layout goes), the chooser and
// the settings window reached from the list and the panel.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "tests/support/EventCatch.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "ui/layout/ZVAddPictureWidget.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/widgets/ZVButton.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

using Rules = ZvPIPModelRules;
template <typename T> using Catch = zvtest::EventCatch<T>;

// The list as text: each thumbnail's style, "*" when checked, "!" when it carries the mark.
QString ListText(const ZVPictureInPictureWidget& list)
{
    QStringList out;
    for (int i = 0; i < list.Count(); ++i) {
        const ZVPictureWidget* t = list.Thumbnail(i);
        out << QString::number(t->GetStyle()) + (t->IsChecked() ? "*" : "") + (t->IsReleated() ? "!" : "");
    }
    return out.join(' ');
}

QString Styles(ZvMainConfiguration& cfg)
{
    QStringList out;
    for (int i = 0; i < Rules::ModelCount(cfg); ++i) {
        ZvPIPModel m;
        cfg.PIPModelAt(i, m);
        out << QString::number(m.first().style);
    }
    return out.join(' ');
}

class PIPPanelTest : public ::testing::Test
{
protected:
    // A program folder of its own: the panel keeps the five layouts it starts with in its
    // "config.ini".
    void SetUp() override { SetExeDirectoryForTesting(m_program.Path().toStdString()); }
    void TearDown() override { SetExeDirectoryForTesting(""); }

    zvtest::TempFolder m_program;
    ZvMainConfiguration cfg;
};

TEST_F(PIPPanelTest, FreshPanelOffersFiveLayoutsAndPublishesTheCheckedOne)
{
    zvtest::ProgramLog log;
    ZVPictureAndChannelSelectWidget panel;
    ZVPictureInPictureWidget& list = *panel.ModelList();
    EXPECT_EQ(ListText(list), "1* 2 3 4 5");
    EXPECT_EQ(Styles(cfg), "1 2 3 4 5");
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("发布"));
    EXPECT_EQ(list.Thumbnail(0)->InlineLabel()->text(), "PGM");

    Catch<bool> published(&EventManager::NotifyPIPPublish);
    Catch<int> changes(&EventManager::NotifyPIPValueChange);
    struct Step {
        const char* what;
        int click;          // thumbnail to click first, -1 none, -2 uncheck all
        const char* list;
        const char* button;
        int index;          // m_publishedModelIndex afterwards
        bool onProgramme;
        int publishNotices; // NotifyPIPPublish so far: true count
        int offNotices;     //                          false count
        int changeNotices;  // NotifyPIPValueChange(1) so far
    };
    const std::vector<Step> steps = {
        {"publish 1", 1, "1 2*! 3 4 5", "取消发布", 1, true, 1, 0, 1},
        {"publish 3 instead", 3, "1 2 3 4*! 5", "取消发布", 3, true, 2, 0, 2},
        {"take off", -1, "1 2 3 4* 5", "发布", -1, false, 2, 1, 2},
        {"publish 0", 0, "1*! 2 3 4 5", "取消发布", 0, true, 3, 1, 3},
        {"nothing checked", -2, "1 2 3 4 5", "发布", -1, false, 3, 2, 3},
    };
    for (const Step& s : steps) {
        if (s.click >= 0)
            QTest::mouseClick(list.Thumbnail(s.click), Qt::LeftButton);
        if (s.click == -2)
            for (int i = 0; i < list.Count(); ++i)
                list.Thumbnail(i)->SetChecked(false);
        panel.PublishButton()->click();
        EXPECT_EQ(ListText(list), s.list) << s.what;
        EXPECT_EQ(panel.PublishButton()->text(), QString::fromUtf8(s.button)) << s.what;
        EXPECT_EQ(panel.PublishButton()->isChecked(), s.index >= 0) << s.what;
        EXPECT_EQ(cfg.m_publishedModelIndex.load(), s.index) << s.what;
        EXPECT_EQ(cfg.m_pipOnProgramme.load(), s.onProgramme) << s.what;
        int on = 0, off = 0;
        for (int i = 0; i < published.count(); ++i)
            (published.at(i) ? on : off)++;
        EXPECT_EQ(on, s.publishNotices) << s.what;
        EXPECT_EQ(off, s.offNotices) << s.what;
        EXPECT_EQ(changes.count(), s.changeNotices) << s.what;
        EXPECT_EQ(cfg.PublishedPictures().size(), s.index >= 0 ? 2 : 0) << s.what;
    }
    EXPECT_EQ(log.Text(ZV_LOG_WARNING).count(QStringLiteral("Publish PIP Failed!")), 2);

    // Selecting the published thumbnail shows "取消发布" without publishing anything.
    QTest::mouseClick(list.Thumbnail(2), Qt::LeftButton);
    panel.PublishButton()->click();
    QTest::mouseClick(list.Thumbnail(0), Qt::LeftButton);
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("发布"));
    const int before = published.count();
    QTest::mouseClick(list.Thumbnail(2), Qt::LeftButton);
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("取消发布"));
    EXPECT_EQ(published.count(), before);

    // The main window stopped its picture-in-picture output.
    panel.ResetSelection();
    EXPECT_EQ(ListText(list), "1* 2 3 4 5");
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("发布"));
}

TEST_F(PIPPanelTest, RemovingAskForThePublishedLayoutAndTakeTheProgrammeOffTheCompositor)
{
    ZVPictureAndChannelSelectWidget panel;
    ZVPictureInPictureWidget& list = *panel.ModelList();
    Catch<bool> published(&EventManager::NotifyPIPPublish);
    QTest::mouseClick(list.Thumbnail(3), Qt::LeftButton);
    panel.PublishButton()->click();

    // A layout before the published one: no question, the published index follows its layout.
    {
        zvtest::MessageBoxAnswerer boxes({}, "No");
        QTest::mouseClick(list.Thumbnail(1), Qt::LeftButton);
        panel.ToolButton("subtractButton")->click();
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_EQ(ListText(list), "1 3 4! 5");
    EXPECT_EQ(Styles(cfg), "1 3 4 5");
    EXPECT_EQ(cfg.m_publishedModelIndex.load(), 2);

    // The published one: asked; "No" keeps it on air.
    QTest::mouseClick(list.Thumbnail(2), Qt::LeftButton);
    {
        zvtest::MessageBoxAnswerer boxes({"No"});
        panel.ToolButton("subtractButton")->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前画中画正在播出，是否删除")});
    }
    EXPECT_EQ(Styles(cfg), "1 3 4 5");
    EXPECT_TRUE(cfg.m_pipOnProgramme.load());
    // "Yes": removed, nothing published, and the programme goes back to its channel.
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        panel.ToolButton("subtractButton")->click();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ListText(list), "1 3 5");
    EXPECT_EQ(Styles(cfg), "1 3 5");
    EXPECT_EQ(cfg.m_publishedModelIndex.load(), -1);
    EXPECT_TRUE(cfg.PublishedPictures().isEmpty());
    EXPECT_FALSE(cfg.m_pipOnProgramme.load());
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("发布"));
    ASSERT_EQ(published.count(), 2);
    EXPECT_FALSE(published.at(1));

    // Clearing the list while a layout is on air: asked, all gone, the programme taken off.
    QTest::mouseClick(list.Thumbnail(0), Qt::LeftButton);
    panel.PublishButton()->click();
    {
        zvtest::MessageBoxAnswerer boxes({"No"});
        panel.ToolButton("clearButton")->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("清空将会清除全部画中画，是否确认清空")});
    }
    EXPECT_EQ(Styles(cfg), "1 3 5");
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        panel.ToolButton("clearButton")->click();
    }
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(Rules::ModelCount(cfg), 0);
    EXPECT_EQ(cfg.m_publishedModelIndex.load(), -1);
    EXPECT_FALSE(cfg.m_pipOnProgramme.load());
    ASSERT_EQ(published.count(), 4);
    EXPECT_FALSE(published.at(3));
    EXPECT_EQ(panel.PublishButton()->text(), QStringLiteral("发布"));

    // With nothing left the settings tool opens nothing.
    zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> none({[](ZVPictureInPictureSetWidget* w) { w->close(); }});
    panel.ToolButton("setup")->click();
    EXPECT_EQ(none.Count(), 0);
}

TEST_F(PIPPanelTest, ChooserAndSettingsWindowChangeTheListAndItsLayouts)
{
    ZVPictureAndChannelSelectWidget panel;
    ZVPictureInPictureWidget& list = *panel.ModelList();
    Catch<int> changes(&EventManager::NotifyPIPValueChange);

    // The chooser adds what the operator confirms; nothing for "确认添加" without a template.
    zvtest::ModalAnswerer<ZVAddPictureWidget> chooser({[](ZVAddPictureWidget* d) {
        d->AddButton()->click();
        QTest::mouseClick(d->Templates()[7], Qt::LeftButton);
        d->AddButton()->click();
        QTest::mouseClick(d->Templates()[6], Qt::LeftButton);
        d->AddButton()->click();
        d->CancelButton()->click();
    }});
    panel.ToolButton("addButton")->click();
    EXPECT_EQ(chooser.Count(), 1);
    EXPECT_EQ(ListText(list), "1* 2 3 4 5 8 7");
    EXPECT_EQ(Styles(cfg), "1 2 3 4 5 8 7");

    // The set-up button of the checked thumbnail (layout 5, template 8): its window edits it,
    // the preview shows it.
    QTest::mouseClick(list.Thumbnail(5), Qt::LeftButton);
    QList<QString> shows;
    auto c = QObject::connect(EventManager::instance(), &EventManager::NotifyPIPSetUPDlgShow,
                              [&](int x, int y, bool show) { shows << QStringLiteral("%1,%2,%3").arg(x).arg(y).arg(show); });
    zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> editor({[](ZVPictureInPictureSetWidget* w) {
        EXPECT_EQ(w->ModelIndex(), 5);
        w->Page(3)->XSlider()->setValue(0.7); // D
        w->Page(1)->ChannelCombo()->setCurrentIndex(4); // B on channel 4
        w->close();
    }});
    list.Thumbnail(5)->SetupButton()->click();
    QObject::disconnect(c);
    ASSERT_EQ(editor.Count(), 1);
    EXPECT_EQ(cfg.m_setupModelIndex.load(), 5);
    const QPoint place = ZVPictureInPictureWidget::SetupPreviewPlace(QGuiApplication::primaryScreen()->size());
    ASSERT_FALSE(shows.isEmpty());
    EXPECT_EQ(shows.first(), QStringLiteral("%1,%2,1").arg(place.x()).arg(place.y()));
    EXPECT_EQ(shows.last(), "0,0,0");
    ZvPIPModel m;
    cfg.PIPModelAt(5, m);
    EXPECT_FLOAT_EQ(m[4].x, 0.7f); // D, fifth in template order
    EXPECT_EQ(m[2].channel, 4);    // B
    EXPECT_EQ(list.Thumbnail(5)->findChild<QLabel*>("ZVABCDE_m_labelB")->text(), "4");
    EXPECT_EQ(changes.at(0), 2);   // the preview pointed at the layout first

    // The panel's own settings tool edits the checked layout too, without the preview.
    QTest::mouseClick(list.Thumbnail(1), Qt::LeftButton);
    shows.clear();
    zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> tool({[](ZVPictureInPictureSetWidget* w) {
        w->Page(0)->YSlider()->setValue(0.5);
        w->close();
    }});
    panel.ToolButton("setup")->click();
    ASSERT_EQ(tool.Count(), 1);
    cfg.PIPModelAt(1, m);
    EXPECT_FLOAT_EQ(m[1].y, 0.5f);
}

TEST(PIPModelListPlaceTest, SettingsWindowAndPreviewAreCentredOnTheScreen)
{
    EXPECT_EQ(ZVPictureInPictureWidget::SetupWindowPlace({1920, 1080}), QPoint(700, 125));
    EXPECT_EQ(ZVPictureInPictureWidget::SetupPreviewPlace({1920, 1080}), QPoint(700, 655));
    EXPECT_EQ(ZVPictureInPictureWidget::SetupWindowPlace({1281, 1023}), QPoint(380, 96));
}

TEST(PIPModelListTest, ThumbnailsKeepOneCheckAndMarkThePublishedOne)
{
    ZVPictureInPictureWidget list;
    QSignalSpy selected(&list, &ZVPictureInPictureWidget::select_s);
    EXPECT_EQ(list.CreateModelThumbnail(0), 0); // nothing added, nothing to check
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(list.CreateModelThumbnail(3), 1);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 3);
    EXPECT_EQ(list.CreateModelThumbnail(6), 2);
    EXPECT_EQ(list.CreateModelThumbnail(2), 3);
    EXPECT_EQ(selected.count(), 1); // the old selection stays
    EXPECT_EQ(ListText(list), "3* 6 2");

    QTest::mouseClick(list.Thumbnail(2), Qt::LeftButton);
    EXPECT_EQ(selected.last().at(0).toInt(), 2);
    EXPECT_EQ(list.MarkPublished(), 2);
    EXPECT_EQ(list.MarkPublished(), -1); // the marked one again: mark cleared
    EXPECT_EQ(list.MarkPublished(), 2);
    list.SelectFirst();
    EXPECT_EQ(ListText(list), "3* 6 2!");
    EXPECT_TRUE(list.IsReleatedAt(2));
    EXPECT_FALSE(list.IsReleatedAt(7));

    for (int i = 0; i < 3; ++i)
        list.Thumbnail(i)->SetChecked(false);
    EXPECT_EQ(list.CreateModelThumbnail(0), 3); // no check: thumbnail 0 checked again
    EXPECT_EQ(list.CheckedIndex(), 0);
    EXPECT_EQ(list.RemoveChecked(), 0);
    EXPECT_EQ(list.RemoveChecked(), -1);
    EXPECT_EQ(ListText(list), "6 2!");
}

} // namespace
