// The recording-status window's table as the recordings announce themselves, and the output-delay
// window's running time for the counts the main window sends. Both follow the event bus.
#include "core/EventManager.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The table's texts, row by row, cells joined by "|".
QStringList Rows(const QTableWidget* table)
{
    // A cell without an item reads as an empty text, so a row with its last two columns unset
    // comes out as "PGM主码流|关闭||"; the result cannot tell an unset cell from an empty one.
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QString());
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

void Status(int index, bool on)
{
    // The callers compare the table right after this returns, so they rely on the window's slot
    // having run inside the emit, as a direct connection within one thread does.
    OutputEvents::EncodeStauts s;
    s.index = index;
    s.mp4On = on;
    emit EventManager::instance()->inputMP4EncodeStauts(s);
}

void Info(int index, int width, int height, const QString& path)
{
    // A width or height of 0 stands for a size not known yet, and the path is carried whatever the
    // size is; the steps below send 0 x 0 and 960 x 0 to pin that down.
    OutputEvents::MP4EncodeInfo i;
    i.index = index;
    i.width = width;
    i.height = height;
    i.path = path;
    emit EventManager::instance()->inputMP4EncodeInfo(i);
}

TEST(RecordingStatusWindowTest, RowsFollowTheAnnouncementsOfTheirOwnRecording)
{
    ZVMP4OutputConfigDlg dialog;
    QTableWidget* table = dialog.MP4OutputConfigTableWidget;
    QStringList headers;
    for (int c = 0; c < table->columnCount(); ++c)
        headers << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headers, QStringList({"录像通道", "状态", "分辨率", "输出路径"}));
    EXPECT_EQ(Rows(table), QStringList({"PGM主码流|关闭||", "PGM子码流|关闭||"}));

    // Announcements arrive while the window is hidden; one step at a time, with what it shows.
    const struct { const char* step; std::function<void()> send; QStringList rows; } steps[] = {
        {"main on", [] { Status(0, true); }, {"PGM主码流|开启||", "PGM子码流|关闭||"}},
        {"main file", [] { Info(0, 1920, 1080, "/rec/主码流"); }, {"PGM主码流|开启|1920 X 1080|/rec/主码流", "PGM子码流|关闭||"}},
        {"sub unknown size", [] { Info(1, 0, 0, "/rec/sub"); }, {"PGM主码流|开启|1920 X 1080|/rec/主码流", "PGM子码流|关闭||/rec/sub"}},
        {"sub half size", [] { Info(1, 960, 0, "/rec/sub2"); }, {"PGM主码流|开启|1920 X 1080|/rec/主码流", "PGM子码流|关闭||/rec/sub2"}},
        {"index 2", [] { Status(2, true); Info(2, 640, 360, "/x"); }, {"PGM主码流|开启|1920 X 1080|/rec/主码流", "PGM子码流|关闭||/rec/sub2"}},
        {"index -1", [] { Status(-1, true); Info(-1, 640, 360, "/x"); }, {"PGM主码流|开启|1920 X 1080|/rec/主码流", "PGM子码流|关闭||/rec/sub2"}},
        {"main new size", [] { Info(0, 1280, 720, "/rec/2"); }, {"PGM主码流|开启|1280 X 720|/rec/2", "PGM子码流|关闭||/rec/sub2"}},
        {"main zero size keeps", [] { Info(0, 0, 0, "/rec/3"); }, {"PGM主码流|开启|1280 X 720|/rec/3", "PGM子码流|关闭||/rec/sub2"}},
        {"stop both", [] { Status(0, false); Status(1, false); }, {"PGM主码流|关闭|1280 X 720|/rec/3", "PGM子码流|关闭||/rec/sub2"}},
    };
    // The steps share one dialog and each expected table builds on the step before, so they cannot
    // be reordered. For instance, 0 x 0 with "/rec/3" changes the path but leaves 1280 X 720 from
    // the step before, while the second row, which never had a full size, keeps an empty size
    // cell. Indices 2 and -1 match no row and must neither add one nor change one.
    for (const auto& step : steps) {
        step.send();
        EXPECT_EQ(Rows(table), step.rows) << step.step;
        EXPECT_EQ(table->rowCount(), 2) << step.step;
    }

    // Closing hides it; shown again it has what came meanwhile.
    dialog.showNormal();
    dialog.MP4OutputConfigDlgClosePushButton->click();
    EXPECT_FALSE(dialog.isVisible());
    // This announcement arrives between the close and the next show, so the window has to stay
    // connected to the bus while it is hidden.
    Status(1, true);
    dialog.showNormal();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("开启"));

    // Read-only, and the header does not sort.
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(table->horizontalHeader()->sectionsClickable());
    EXPECT_FALSE(table->isSortingEnabled());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    // The rectangle of an item is given in viewport coordinates, so the double click goes to the
    // viewport and not to the table. The dialog is visible again at this point. An in-place editor
    // would turn up as a QLineEdit below the table.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0, 3)).center());
    EXPECT_TRUE(table->findChildren<QLineEdit*>().isEmpty()) << "no editor opened";
}

TEST(OutputDelayWindowTest, RunningTimeFollowsTheDelayedSeconds)
{
    ZVOutputDelayDlg dialog;
    EXPECT_EQ(dialog.timeLabel->text(), QStringLiteral("00:00:00"));
    // 3661 is 1 hour, 1 minute and 1 second. Hours do not wrap at a day: 360000 seconds are 100
    // hours, and the field grows to three digits. Negative counts show as zero.
    const struct { long long seconds; const char* text; } cases[] = {
        {-5, "00:00:00"},   {0, "00:00:00"},     {1, "00:00:01"},     {59, "00:00:59"},
        {60, "00:01:00"},   {3599, "00:59:59"},  {3600, "01:00:00"},  {3661, "01:01:01"},
        {86399, "23:59:59"}, {360000, "100:00:00"}, {-3600, "00:00:00"},
    };
    for (const auto& c : cases) {
        // One dialog takes all the counts in turn. That gives the last case its weight: -3600
        // follows 360000, so a negative count has to reset the label and not just leave the old
        // text standing.
        emit EventManager::instance()->NotifyDealyChannel(c.seconds);
        EXPECT_EQ(dialog.timeLabel->text(), QString::fromLatin1(c.text)) << c.seconds;
    }
    // The stop of the live push sends 0.
    emit EventManager::instance()->NotifyDealyChannel(4000);
    // The 4000 before it puts 01:06:40 on the label, so the zero has something to clear.
    emit EventManager::instance()->NotifyDealyChannel(0);
    EXPECT_EQ(dialog.timeLabel->text(), QStringLiteral("00:00:00"));
}

TEST(OutputDelayWindowTest, FixedWindowWithItsPictureSurface)
{
    ZVOutputDelayDlg dialog;
    // Equal minimum and maximum sizes are what keep the window from being resized.
    EXPECT_EQ(dialog.minimumSize(), QSize(668, 551));
    EXPECT_EQ(dialog.maximumSize(), QSize(668, 551));
    // An ASSERT, because the lines below read through the pointer.
    ASSERT_NE(dialog.GetVideoWidget(), nullptr);
    EXPECT_EQ(dialog.GetVideoWidget()->size(), QSize(600, 450));
    EXPECT_EQ(dialog.GetVideoWidget()->parentWidget(), &dialog);
    EXPECT_EQ(dialog.label->text(), QStringLiteral("输出延时"));
    // The sliders are there and touch nothing.
    dialog.leftVerticalSlider->setValue(40);
    EXPECT_EQ(dialog.timeLabel->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(dialog.rightVerticalSlider->maximum(), 99);
    dialog.show();
    dialog.outputDelayDlgClosePushButton->click();
    EXPECT_FALSE(dialog.isVisible());
    // The close button hides the dialog without destroying its picture surface, so a pointer to
    // the surface stays good as long as the dialog object lives.
    EXPECT_NE(dialog.GetVideoWidget(), nullptr);
}

} // namespace
