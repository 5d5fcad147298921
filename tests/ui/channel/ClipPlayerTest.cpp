// The clip player panel and its playlist pages: the records each user action sends, the strip's
// reports the page follows, and the drag that exchanges two rows.
#include "BusEnd.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/PlayControlEvents.h"
#include "core/ZvProjectModel.h"
#include "SmallProject.h"
#include "framework/ZvFilter.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"
#include "ui/channel/MTableWidget.h"
#include "ui/channel/ZVDDR2TabChildWidget.h"
#include "ui/channel/ZVDDR2TabPlayControlWidget.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

using namespace PlayControlEvents;

namespace {

// A page whose open dialog answers with prepared choices, one list per opening.
class ScriptedPage : public ZVDDR2TabPlayControlWidget
{
public:
    using ZVDDR2TabPlayControlWidget::ZVDDR2TabPlayControlWidget;
    // An empty list in the queue stands for a cancelled dialog. A test must queue its lists before
    // the call that opens the dialog.
    std::deque<QStringList> choices;
    int dialogs = 0;

protected:
    // Overrides the page's own dialog, so SlotAddFile gets its files from the front of the queue
    // and no modal window blocks the test. Once the queue is used up, further openings behave like
    // cancelled ones.
    QStringList ChooseFiles() override
    {
        // Counted before the queue is looked at, so an opening with nothing prepared still shows
        // in the count.
        ++dialogs;
        if (choices.empty())
            return {};
        // Copied before pop_front, which destroys the element that front() refers to.
        QStringList next = choices.front();
        choices.pop_front();
        return next;
    }
};

// Collects what the event manager sends from construction on, for all channels, so it has to exist
// before the action under test. Tests empty the lists after their preparations, so that indexes
// such as all[0] count from the action they check.
struct Records {
    Records()
    {
        // The lambda keeps a pointer to this object; with `context` as the receiver, Qt drops the
        // connection when the object goes. A signal emitted on the test's own thread is delivered
        // before the emitting call returns, so the tests can read the lists at once without
        // waiting.
        QObject::connect(EventManager::instance(), &EventManager::signalChannelPlayStatus, &context,
                         [this](const PlayControl& r) { all.push_back(r); });
        // Stored as channel and file in one string: channel 2 selecting /clips/c.mp4 becomes
        // "2:/clips/c.mp4".
        QObject::connect(EventManager::instance(), &EventManager::signalDDRSeletctFile, &context,
                         [this](qlonglong ch, const QString& file) { selected << QStringLiteral("%1:%2").arg(ch).arg(file); });
    }
    // Reduces the records to their types in the order sent, so one comparison checks number, kind
    // and order together.
    std::vector<int> Types() const
    {
        std::vector<int> t;
        for (const PlayControl& r : all)
            t.push_back(r.nType);
        return t;
    }
    QObject context;
    std::vector<PlayControl> all;
    QStringList selected;
};

// Builds the announcement a strip makes of its source. The tests use type 2 with files, 1 with a
// capture device and 3 with a private live stream; a page without a source reports -1.
SetControlType Source(int channel, int type, const QString& name)
{
    SetControlType t;
    t.nChannel = channel;
    t.nSourceType = type;
    t.strName = name;
    return t;
}

// Reads the text colour of the row's first cell. The row must exist, since item() returns null for
// a missing one.
QColor RowColour(ZVDDR2TabPlayControlWidget& page, int row)
{
    return page.m_pTableWidget->item(row, 0)->foreground().color();
}

// The page marks the row of the current file in orange and the remaining rows in grey; the tests
// compare against these exact values.
const QColor kOrange(255, 100, 32);
const QColor kGrey(203, 203, 203);

class ClipPlayer : public ::testing::Test
{
protected:
    // The configuration is created once and outlives a single test, so whatever a test writes into
    // it has to be reset here. The constructor is relied on to make the object reachable through
    // main_configuration().
    void SetUp() override
    {
        if (!main_configuration())
            new ZvMainConfiguration;
        // No page here has channel 0, so nothing is on air at the start. Without this, the 2 set
        // by the deletion test would make later deletions on channel 2 ask a question.
        main_configuration()->m_iPGMIndex = 0;
    }
    // A page of channel 2 holding three files, as the user added them.
    std::unique_ptr<ScriptedPage> FilePage()
    {
        // Adding the files already sends three add records, and leaves no row selected. Tests that
        // created their Records earlier clear them after this call.
        auto page = std::make_unique<ScriptedPage>(2);
        page->choices.push_back({"/clips/a.mp4", "/clips/b.mp4", "/clips/c.mp4"});
        page->SlotAddFile();
        return page;
    }
};

} // namespace

TEST_F(ClipPlayer, PanelShowsOnePageAtATimeAndEveryPageKeepsListening)
{
    ZVDDR2TabChildWidget panel;
    ASSERT_EQ(panel.m_channelButtons.size(), 4u);
    EXPECT_TRUE(panel.m_channelButtons[0]->isChecked());
    EXPECT_EQ(panel.stackedWidget->currentWidget(), panel.Page(1));
    EXPECT_EQ(panel.CurrentChannel(), 1);

    // Sent while page 1 is in front: page 2 has to take its source and progress although it is
    // hidden, and page 1 must ignore both.
    emit EventManager::instance()->inputSetChannelType(Source(2, 2, "/clips/two.mp4"));
    emit EventManager::instance()->inputPlayProcess(2, 61000, 122000);
    EXPECT_EQ(panel.Page(2)->Rows(), QStringList{"/clips/two.mp4"});
    // 61000 ms is one minute and one second. The slider has 1000 steps, so 61000 x 1000 / 122000
    // gives 500.
    EXPECT_EQ(panel.Page(2)->m_pLabelPlayTime->text(), QStringLiteral("00:01:01"));
    EXPECT_EQ(panel.Page(2)->horizontalSlider->value(), 500);
    EXPECT_TRUE(panel.Page(1)->Rows().isEmpty());

    panel.m_channelButtons[2]->click();
    EXPECT_EQ(panel.stackedWidget->currentWidget(), panel.Page(3));
    EXPECT_EQ(panel.CurrentChannel(), 3);
    EXPECT_FALSE(panel.m_channelButtons[0]->isChecked());
    // A second click on the button already chosen must not uncheck it, or no page would be marked
    // as shown.
    panel.m_channelButtons[2]->click();
    EXPECT_TRUE(panel.m_channelButtons[2]->isChecked());
    EXPECT_EQ(panel.CurrentChannel(), 3);

    panel.m_channelButtons[1]->click();
    EXPECT_EQ(panel.stackedWidget->currentWidget(), panel.Page(2));
    EXPECT_TRUE(panel.Page(2)->playPushButton->isEnabled());

    // This signal carries no channel, so all four pages must empty themselves, including those
    // that had no source.
    emit EventManager::instance()->inputClearAllDDRInfo();
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_TRUE(panel.Page(ch)->Rows().isEmpty()) << ch;
        EXPECT_EQ(panel.Page(ch)->SourceType(), -1) << ch;
    }
}

TEST_F(ClipPlayer, AddingSkipsRowsThatExistAndRefusesNonFileSources)
{
    Records sent;
    ScriptedPage page(1);
    // The second list repeats b and a and brings one new name, A.mp4. Names are compared with
    // case, so it counts as a different file from a.mp4.
    page.choices = {{"/clips/a.mp4", "/clips/b.mp4"}, {"/clips/b.mp4", "/clips/A.mp4", "/clips/a.mp4"}, {}};
    page.SlotAddFile();
    page.SlotAddFile();
    page.SlotAddFile(); // cancelled
    EXPECT_EQ(page.Rows(), (QStringList{"/clips/a.mp4", "/clips/b.mp4", "/clips/A.mp4"}));
    // One record goes out for each row really added: two from the first dialog, one from the
    // second, none from the cancelled third. The repeated names send nothing.
    ASSERT_EQ(sent.Types(), (std::vector<int>{PLAY_CONTROL_ADD_FILE, PLAY_CONTROL_ADD_FILE, PLAY_CONTROL_ADD_FILE}));
    EXPECT_EQ(sent.all[2].strFile, QStringLiteral("/clips/A.mp4"));
    EXPECT_EQ(sent.all[2].nChannel, 1);
    // Adding files to a page that had no source turns it into a file page.
    EXPECT_EQ(page.SourceType(), 2);
    EXPECT_TRUE(page.nextMusicPushButton->isEnabled());

    // A capture device on the channel: files cannot be added.
    ScriptedPage device(3);
    // Channel 3 is named in the announcement, so the page of channel 1, still alive here, is not
    // concerned.
    emit EventManager::instance()->inputSetChannelType(Source(3, 1, "USB Camera"));
    sent.all.clear();
    device.choices = {{"/clips/a.mp4"}};
    // Has to be in place before the slot runs, because the message box is modal and the call would
    // not return without an answer.
    zvtest::MessageBoxAnswerer boxes;
    device.SlotAddFile();
    EXPECT_EQ(boxes.Texts(), QStringList{"只有本地音视频文件才能添加列表"});
    // The refusal comes before the dialog opens. A list is waiting in the queue, so a dialog
    // opened by mistake would add a.mp4 and show up in the rows as well.
    EXPECT_EQ(device.dialogs, 0);
    EXPECT_EQ(device.Rows(), QStringList{"USB Camera"});
    EXPECT_TRUE(sent.all.empty());
    EXPECT_FALSE(device.playPushButton->isEnabled());
    EXPECT_FALSE(device.m_pSpeedComboBox->isEnabled());
}

TEST_F(ClipPlayer, DeletingAndClearingOnAirAskFirst)
{
    Records sent;
    // Puts the page's channel on air, which is the condition for the question before deleting.
    main_configuration()->m_iPGMIndex = 2;
    ScriptedPage page(2);
    page.choices = {{"/clips/only.mp4"}};
    page.SlotAddFile();
    page.m_pTableWidget->setCurrentCell(0, 0);
    sent.all.clear();
    {
        // After "No" the row must still be there and no record may have gone out: the question
        // comes before any change.
        zvtest::MessageBoxAnswerer boxes({"No"});
        page.SlotDelFile();
        EXPECT_EQ(boxes.Texts(), QStringList{"当前通道正在播出，是否删除？"});
        EXPECT_EQ(page.Rows().size(), 1);
        EXPECT_TRUE(sent.all.empty());
    }
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        page.SlotDelFile();
        // Deleting the only row leaves the channel without a file, so a clear record follows the
        // delete record, in that order. The page then falls back to having no source.
        EXPECT_EQ(sent.Types(), (std::vector<int>{PLAY_CONTROL_DELETE_FILE, PLAY_CONTROL_CLEAR}));
        EXPECT_EQ(sent.all[0].strFile, QStringLiteral("/clips/only.mp4"));
        EXPECT_TRUE(page.Rows().isEmpty());
        EXPECT_EQ(page.SourceType(), -1);
        EXPECT_FALSE(page.playPushButton->isEnabled());
    }

    // Clearing a page without a source sends nothing and asks nothing.
    sent.all.clear();
    {
        // The channel is still on air here, so it is the missing source that keeps the question
        // away.
        zvtest::MessageBoxAnswerer boxes;
        page.SlotClearFile();
        EXPECT_TRUE(boxes.Texts().isEmpty());
    }
    EXPECT_TRUE(sent.all.empty());

    // Deleting a row that is not the last tells the strip which row is now selected.
    main_configuration()->m_iPGMIndex = 0;
    // With the programme index back at 0 the deletion below raises no box, and so needs no
    // answerer.
    auto files = FilePage();
    files->m_pTableWidget->setCurrentCell(1, 0);
    sent.all.clear();
    sent.selected.clear();
    files->SlotDelFile();
    EXPECT_EQ(files->Rows(), (QStringList{"/clips/a.mp4", "/clips/c.mp4"}));
    EXPECT_EQ(sent.Types(), std::vector<int>{PLAY_CONTROL_DELETE_FILE});
    ASSERT_EQ(sent.selected.size(), 1);
    // Only the channel and folder are compared: whether a or c becomes the selected row after b
    // has gone is left open.
    EXPECT_TRUE(sent.selected[0].startsWith("2:/clips/"));
}

TEST_F(ClipPlayer, PlayPauseStopAndModesSendTheirRecords)
{
    Records sent;
    auto page = FilePage();
    sent.all.clear();
    {
        zvtest::MessageBoxAnswerer boxes;
        page->SlotPlay();
        EXPECT_EQ(boxes.Texts(), QStringList{"请先选中要播放的文件"});
    }
    // The button must not stay pressed after a refused start, or it would show a channel that
    // plays.
    EXPECT_FALSE(page->playPushButton->isChecked());
    EXPECT_TRUE(sent.all.empty());

    // SlotPlay toggles. The first call starts b; the selection then moves to c, and the second
    // call pauses. The pause record must still name b, since the selection says nothing about what
    // is playing.
    page->m_pTableWidget->setCurrentCell(1, 0);
    page->SlotPlay();
    page->m_pTableWidget->setCurrentCell(2, 0); // selected meanwhile
    page->SlotPlay();
    ASSERT_EQ(sent.all.size(), 2u);
    EXPECT_EQ(sent.all[0].nType, PLAY_CONTROL_PLAY);
    EXPECT_TRUE(sent.all[0].bPlay);
    EXPECT_EQ(sent.all[0].strFile, QStringLiteral("/clips/b.mp4"));
    // The play record identifies its file by name and leaves the row index at -1.
    EXPECT_EQ(sent.all[0].nIndex, -1);
    EXPECT_FALSE(sent.all[1].bPlay);
    EXPECT_EQ(sent.all[1].strFile, QStringLiteral("/clips/b.mp4")) << "pausing names the file that plays";
    EXPECT_EQ(RowColour(*page, 1), kOrange);
    EXPECT_EQ(RowColour(*page, 0), kGrey);

    sent.all.clear();
    // Row 2 is still selected, so this start takes c, not the paused b, and the stop record that
    // follows names c.
    page->SlotPlay();
    page->SlotPause();
    EXPECT_EQ(sent.Types(), (std::vector<int>{PLAY_CONTROL_PLAY, PLAY_CONTROL_STOP}));
    EXPECT_EQ(sent.all[1].strFile, QStringLiteral("/clips/c.mp4"));
    EXPECT_FALSE(page->IsPlaying());
    EXPECT_FALSE(page->pausePushButton->isEnabled());

    // Repeat, modes and rates.
    sent.all.clear();
    page->flushPushButton->click();
    page->m_cbItemAll->click(); // unchecks single mode as well: two records, both meaning list mode
    // A combo box reports a change only when the index differs from the current one, so both calls
    // move to a new entry: the first entry is rate 0.2, the one at index 6 is 8.0.
    page->m_pSpeedComboBox->setCurrentIndex(0);
    page->m_pSpeedComboBox->setCurrentIndex(6);
    page->SlotBefore();
    page->SlotAfter();
    page->slotDoubleClicked(0, 0);
    // The positions in this list are the indexes used below: 0 is the repeat button, 1 and 2 the
    // mode switch, 3 and 4 the rates, 7 the double click.
    EXPECT_EQ(sent.Types(), (std::vector<int>{PLAY_CONTROL_MODE, PLAY_CONTROL_MODE, PLAY_CONTROL_MODE, PLAY_CONTROL_RATE,
                                              PLAY_CONTROL_RATE, PLAY_CONTROL_PREVIOUS, PLAY_CONTROL_NEXT,
                                              PLAY_CONTROL_OPEN_FILE}));
    EXPECT_TRUE(sent.all[0].bRepeat);
    EXPECT_TRUE(sent.all[0].bSingle);
    for (int i : {1, 2}) {
        EXPECT_TRUE(sent.all[size_t(i)].bList) << "list mode wins over single mode";
        EXPECT_TRUE(sent.all[size_t(i)].bRepeat);
    }
    // The switch to list mode unchecks single mode in a separate step, so single mode is required
    // to be off only in the second of the two records.
    EXPECT_FALSE(sent.all[2].bSingle);
    EXPECT_DOUBLE_EQ(sent.all[3].dRate, 0.2);
    EXPECT_DOUBLE_EQ(sent.all[4].dRate, 8.0);
    EXPECT_EQ(sent.all[7].strFile, QStringLiteral("/clips/a.mp4"));
    EXPECT_EQ(RowColour(*page, 0), kOrange);

    // The strip opens a source: single mode and rate 1 come back, with their records.
    sent.all.clear();
    emit EventManager::instance()->inputSetChannelType(Source(2, 2, "/clips/new.mp4"));
    EXPECT_EQ(page->Rows(), QStringList{"/clips/new.mp4"});
    EXPECT_TRUE(page->m_cbItemOne->isChecked());
    EXPECT_FALSE(page->flushPushButton->isChecked());
    EXPECT_TRUE(page->IsPlaying());
    std::vector<int> types = sent.Types();
    // Going from rate 8.0 back to 1 is one change of the combo box and so one record. The mode
    // boxes and the repeat button may each report, so for modes only a minimum is required.
    EXPECT_EQ(std::count(types.begin(), types.end(), int(PLAY_CONTROL_RATE)), 1);
    EXPECT_GE(std::count(types.begin(), types.end(), int(PLAY_CONTROL_MODE)), 1);
    EXPECT_DOUBLE_EQ(sent.all.back().dRate, 1.0);
}

TEST_F(ClipPlayer, ProgressSliderAndTimeFollowReports)
{
    // The slider value is playMs x 1000 / totalMs, cut down to a whole number: one second before
    // the end of a day gives 999.99 and shows 999. A total of zero or less gives 0 and must not
    // reach the division.
    const struct {
        qint64 playMs, totalMs;
        int slider;
    } positions[] = {
        {0, 1000, 0},          {500, 1000, 500},     {1000, 1000, 1000}, {5000, 0, 0}, {5000, -1, 0},
        {3600000, 7200000, 500}, // an hour: playMs x 1000 passes 32 bits
        {86399000, 86400000, 999},
    };
    for (const auto& p : positions)
        EXPECT_EQ(ZVDDR2TabPlayControlWidget::SliderPosition(p.playMs, p.totalMs), p.slider) << p.playMs;

    Records sent;
    auto page = FilePage();
    // 3723 seconds are 1 h, 2 min and 3 s. 3723000 x 1000 / 7200000 is 517.08, which shows as 517.
    page->slotinputPlayProcess(2, 3723000, 7200000);
    EXPECT_EQ(page->m_pLabelPlayTime->text(), QStringLiteral("01:02:03"));
    EXPECT_EQ(page->horizontalSlider->value(), 517);
    // A negative play time is shown as zero, not as a negative time.
    page->slotinputPlayProcess(2, -1, 0);
    EXPECT_EQ(page->m_pLabelPlayTime->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(page->horizontalSlider->value(), 0);
    page->slotinputPlayProcess(3, 1000, 2000);
    EXPECT_EQ(page->horizontalSlider->value(), 0) << "another channel's report";

    // Held slider: reports do not move it; releasing at the far right seeks to 1.0.
    emit page->horizontalSlider->sliderPressed();
    // This report alone would put the slider at 500; staying at 0 shows that the user's hold wins.
    page->slotinputPlayProcess(2, 1000, 2000);
    EXPECT_EQ(page->horizontalSlider->value(), 0);
    // Stands for the user's drag. The release turns the slider value into a fraction of the
    // length, 1000 / 1000 = 1.0, and sends it as a single seek record.
    page->horizontalSlider->setValue(1000);
    sent.all.clear();
    emit page->horizontalSlider->sliderReleased();
    ASSERT_EQ(sent.Types(), std::vector<int>{PLAY_CONTROL_SEEK});
    EXPECT_DOUBLE_EQ(sent.all[0].dPosition, 1.0);
    // The release also ends the hold, so the same report now moves the slider to 500.
    page->slotinputPlayProcess(2, 1000, 2000);
    EXPECT_EQ(page->horizontalSlider->value(), 500);

    // A private live stream shows no time.
    ScriptedPage live(4);
    emit EventManager::instance()->inputSetChannelType(Source(4, 3, "ZVDC://guest/7"));
    // For a file these numbers would show 00:01:05 and 500. The stream has no playlist either, so
    // the next button is off while pause stays available.
    live.slotinputPlayProcess(4, 65000, 130000);
    EXPECT_EQ(live.m_pLabelPlayTime->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(live.horizontalSlider->value(), 0);
    EXPECT_FALSE(live.nextMusicPushButton->isEnabled());
    EXPECT_TRUE(live.pausePushButton->isEnabled());
}

TEST_F(ClipPlayer, StripReportsMoveTheCurrentRowOnlyWhenNameAndIndexMatch)
{
    Records sent;
    auto page = FilePage();
    page->choices.push_back({"/clips/a.mp4"}); // the same name twice is refused anyway
    // Index 1 is b.mp4, so name and index disagree and the report is ignored. Indexes count from
    // 0: c.mp4 is at 2, and the next report is accepted.
    emit EventManager::instance()->NotifyDDRPlayFileName(2, "/clips/c.mp4", 1);
    EXPECT_TRUE(sent.selected.isEmpty());
    emit EventManager::instance()->NotifyDDRPlayFileName(2, "/clips/c.mp4", 2);
    EXPECT_EQ(sent.selected, QStringList{"2:/clips/c.mp4"});
    EXPECT_EQ(page->CurrentFile(), QStringLiteral("/clips/c.mp4"));
    EXPECT_EQ(RowColour(*page, 2), kOrange);
    EXPECT_EQ(RowColour(*page, 0), kGrey);

    emit EventManager::instance()->NotifyDDR(2, true, 0);
    EXPECT_TRUE(page->playPushButton->isChecked());
    EXPECT_TRUE(page->pausePushButton->isEnabled());
    // The last argument outranks the playing flag: with 1 the page empties itself although the
    // flag still says true.
    emit EventManager::instance()->NotifyDDR(2, true, 1); // the strip closed its source
    EXPECT_TRUE(page->Rows().isEmpty());
    EXPECT_EQ(page->SourceType(), -1);
    EXPECT_FALSE(page->playPushButton->isEnabled());

    // A playlist restored from a project: rows replaced, an empty list keeps them.
    emit EventManager::instance()->UpdatePlayList(2, {"/p/1.mp4", "/p/2.mp4"}, Source(2, 2, "/p/1.mp4"));
    EXPECT_EQ(page->Rows(), (QStringList{"/p/1.mp4", "/p/2.mp4"}));
    emit EventManager::instance()->UpdatePlayList(2, {}, Source(2, 2, ""));
    EXPECT_EQ(page->Rows().size(), 2);
}

TEST_F(ClipPlayer, DraggingARowOntoAnotherExchangesTheTwoOnly)
{
    Records sent;
    auto page = FilePage();
    // Row positions come from the laid-out table, so the page needs a fixed size and has to be
    // shown before any centre is computed.
    page->resize(600, 400);
    page->show();
    MTableWidget* table = page->m_pTableWidget;
    // Qt's item views receive drag and drop through their viewport, and visualItemRect gives
    // viewport coordinates, so the events go there and not to the table itself.
    QWidget* viewport = table->viewport();
    auto centreOf = [&](int row) { return table->visualItemRect(table->item(row, 0)).center(); };
    QMimeData mime;
    // This is the format Qt's item views use for their own drags. The data is left empty, so the
    // exchange cannot depend on it: the table works from the item it took when the drag entered.
    mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());

    // The current cell and the enter position both name row 0, so the dragged row is unambiguous.
    table->setCurrentCell(0, 0);
    table->item(0, 0)->setForeground(kOrange);
    QDragEnterEvent enter(centreOf(0), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(table->HasDragItem());
    sent.all.clear();
    // Dropping row 0 on row 2 swaps a and c and leaves b in place, giving c, b, a. Moving the row
    // by insertion would give b, c, a instead.
    QDropEvent drop(centreOf(2), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    EXPECT_EQ(page->Rows(), (QStringList{"/clips/c.mp4", "/clips/b.mp4", "/clips/a.mp4"}));
    EXPECT_EQ(RowColour(*page, 2), kOrange) << "the colour goes with the entry";
    EXPECT_NE(drop.dropAction(), Qt::MoveAction) << "the dragging view must not remove the row";
    // One record carries the whole new order, so the receiver replaces its list and need not work
    // out a move.
    ASSERT_EQ(sent.Types(), std::vector<int>{PLAY_CONTROL_LIST});
    EXPECT_EQ(sent.all[0].strPlayList, (QList<QString>{"/clips/c.mp4", "/clips/b.mp4", "/clips/a.mp4"}));
    EXPECT_EQ(sent.all[0].nChannel, 2);
    EXPECT_FALSE(table->HasDragItem());

    // A drag that leaves the list frees its item; a drop outside any row changes nothing.
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(table->HasDragItem());
    QDragLeaveEvent leave;
    QApplication::sendEvent(viewport, &leave);
    EXPECT_FALSE(table->HasDragItem());
    sent.all.clear();
    QApplication::sendEvent(viewport, &enter);
    // Two pixels inside the bottom right corner. At this page size three rows do not reach that
    // far down, so the point belongs to no row.
    QDropEvent nowhere(QPoint(viewport->width() - 2, viewport->height() - 2), Qt::CopyAction | Qt::MoveAction, &mime,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &nowhere);
    EXPECT_EQ(page->Rows(), (QStringList{"/clips/c.mp4", "/clips/b.mp4", "/clips/a.mp4"}));
    EXPECT_TRUE(sent.all.empty());
    // The item taken at the start of the drag must be released on a refused drop too, not just on
    // an exchange.
    EXPECT_FALSE(table->HasDragItem());
}

namespace {

} // namespace

// The page drives a real strip playing ffmpeg-made clips, and follows what the strip reports.
TEST_F(ClipPlayer, PageAndRealStripStayInStep)
{
    using zvtest::WaitFor;
    // Comes before the strip is made, because strips read their picture size, rate and folders
    // from the project.
    channeltest::UseSmallProject();
    BusEnds ends;
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.width = 160;
    params.height = 90;
    params.seconds = 6;
    const QString a = media.Video(QStringLiteral("a.mp4"), params);
    const QString b = media.Video(QStringLiteral("b.mp4"), params);
    const QString c = media.Video(QStringLiteral("c.mp4"), params);
    {
        // The strip and page live in an inner block, so both are gone before the clips and bus
        // ends declared outside it are destroyed.
        ZVChannel strip(1);
        strip.InitFilterGraph();
        // Page and strip hold no reference to each other here. They meet through the event
        // manager, by the channel number 1 they share.
        ScriptedPage page(1);

        // Add: the strip's playlist follows the page.
        page.choices = {{a, b, c}};
        page.SlotAddFile();
        // Read without waiting: the add records reach the strip while SlotAddFile is still
        // running. Opening, pausing and closing take time and are waited for below.
        EXPECT_EQ(strip.PlayList(), (QList<QString>{a, b, c}));

        // Double click: the strip opens and plays the file and reports it; the page follows.
        page.slotDoubleClicked(1, 0);
        // An ASSERT, since nothing that follows makes sense without an open, playing source.
        ASSERT_TRUE(WaitFor([&] { return strip.IsPlaying() && !strip.IsSourceEmpty(); }, 8000));
        EXPECT_EQ(strip.CurrentIndex(), 1);
        EXPECT_TRUE(WaitFor([&] { return page.IsPlaying(); }, 3000));
        EXPECT_EQ(page.CurrentFile(), b);
        // The clip lasts 6 s, so one slider step is 6 ms of play time and the first real progress
        // report is enough.
        EXPECT_TRUE(WaitFor([&] { return page.horizontalSlider->value() > 0; }, 5000)) << "progress reports";
        EXPECT_NE(page.m_pLabelPlayTime->text(), QString());

        // Rate and mode reach the strip.
        page.m_pSpeedComboBox->setCurrentIndex(4);
        EXPECT_DOUBLE_EQ(strip.PlayRate(), 2.0);
        // Leaves rate 2.0 again, so the steps below do not run through the short clip at double
        // speed.
        page.m_pSpeedComboBox->setCurrentIndex(3);

        // Pause from the page: the strip pauses and says so; play again.
        page.m_pTableWidget->setCurrentCell(1, 0);
        // Pauses only because the page has followed the strip and knows it is playing; a page out
        // of step would send a start here.
        page.SlotPlay();
        EXPECT_TRUE(WaitFor([&] { return !strip.IsPlaying(); }, 3000));
        EXPECT_FALSE(page.IsPlaying());
        page.SlotPlay();
        EXPECT_TRUE(WaitFor([&] { return strip.IsPlaying(); }, 3000));

        // Next: the strip moves on and the page marks the new file.
        page.SlotAfter();
        // Both conditions are in one wait, because the strip may reach index 2 before its report
        // has reached the page.
        EXPECT_TRUE(WaitFor([&] { return strip.CurrentIndex() == 2 && page.CurrentFile() == c; }, 8000))
            << strip.CurrentIndex();

        // Reorder by dragging row 0 onto row 2: the strip gets the new order.
        page.resize(600, 400);
        page.show();
        MTableWidget* table = page.m_pTableWidget;
        QMimeData mime;
        mime.setData(QStringLiteral("application/x-qabstractitemmodeldatalist"), QByteArray());
        table->setCurrentCell(0, 0);
        // Same drag as in the table test, this time with a strip listening: the order c, b, a must
        // arrive in its playlist as well.
        QDragEnterEvent enter(table->visualItemRect(table->item(0, 0)).center(), Qt::CopyAction, &mime,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &enter);
        QDropEvent drop(table->visualItemRect(table->item(2, 0)).center(), Qt::CopyAction, &mime, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &drop);
        EXPECT_EQ(page.Rows(), (QStringList{c, b, a}));
        EXPECT_EQ(strip.PlayList(), (QList<QString>{c, b, a}));

        // Stop, delete and clear.
        page.SlotPause();
        EXPECT_TRUE(WaitFor([&] { return !strip.IsPlaying(); }, 3000));
        // The strip took the free programme bus when it opened: both ask first.
        zvtest::MessageBoxAnswerer boxes({}, QStringLiteral("Yes"));
        // After the exchange row 2 holds a.mp4, so the deletion leaves c and b.
        table->setCurrentCell(2, 0);
        page.SlotDelFile();
        EXPECT_EQ(strip.PlayList(), (QList<QString>{c, b}));
        page.SlotClearFile();
        // Compares the first two questions, so the deletion must ask before the clearing does.
        EXPECT_EQ(boxes.Texts().mid(0, 2),
                  (QStringList{"当前通道正在播出，是否删除？", "当前通道正在播出，是否清空？"}));
        EXPECT_TRUE(page.Rows().isEmpty());
        // The list and the source are waited for together: clearing has to empty the playlist and
        // also close the clip that was open.
        EXPECT_TRUE(WaitFor([&] { return strip.PlayList().isEmpty() && strip.IsSourceEmpty(); }, 3000));
    }
}
