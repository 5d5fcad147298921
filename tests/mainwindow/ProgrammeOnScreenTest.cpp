// The programme on a chosen monitor, on a real X desktop of two monitors side by side: the
// console (in a child process on that desktop) lists both monitors with their places in its
// output settings window, and the programme-on-screen output opens full screen on the second one
// with the four-cell grid chosen there, as a screenshot of the desktop shows.
#include "core/ZvIniConfig.h"
#include "dialog/display/ZVDisplayViewItem.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "output/QGraphicsCardOutputWindow.h"
#include "output/ZvGraphicsCardFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVSetDlg.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// A red programme picture (BGRA).
ZvFrameHolder RedPicture(uint32_t timestamp)
{
    ZvFrameHolder picture = zvtest::BgraFrame(1280, 720, timestamp);
    for (int i = 0; i < 1280 * 720; ++i) {
        uint8_t* px = picture->m_pData + i * 4;
        px[0] = 0;
        px[1] = 0;
        px[2] = 255;
        px[3] = 255;
    }
    return picture;
}

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

} // namespace

// The console on the two-monitor desktop: args are its program folder and the file whose
// appearance ends it. Chooses monitor 2 and the four-cell grid (programme top left and bottom
// right) in the output settings window, switches the programme-on-screen output on and plays a
// red programme until told to stop.
ZV_CHILD_ENTRY(ProgrammeOnSecondScreen, args)
{
    ZvUiEnvironment::Install();
    SetExeDirectoryForTesting(args.value(0).toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvProgrammeOnScreenTest"));
    auto window = std::make_unique<ZVCorvanta>(&mutex, 1280, 720, 25, args.value(0) + "/default.xml");
    window->hide();
    window->InitChannels();

    window->ui.PGMSetPushButton->click();
    QDisplaySelectionDialog& page = window->m_pSetDlg->m_displayPage;
    for (int i = 0; i < page.m_pComboMonitor->count(); ++i)
        Say(QStringLiteral("monitor ") + page.m_pComboMonitor->itemText(i));
    page.m_pComboMonitor->setCurrentIndex(1);
    page.slotFourScreen();
    const QList<ZVDisplayViewItem*> items = page.stackedWidget->currentWidget()->findChildren<ZVDisplayViewItem*>();
    for (ZVDisplayViewItem* item : items)
        if (item->Cell() == page.Cells(1).value(0) || item->Cell() == page.Cells(1).value(3))
            item->setCurrentText(QStringLiteral("PGM"));
    page.m_pstAcceptButton->click();
    window->ui.m_pbMultiShow->setChecked(true);
    if (!window->m_outputs.display || !window->m_outputs.display->Window())
        return 2;
    const QRect placed = window->m_outputs.display->Window()->geometry();
    Say(QStringLiteral("window %1,%2,%3,%4").arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height()));

    ZvFilter* programme = ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player-0"));
    if (!programme)
        return 3;
    bool told = false;
    for (int i = 0; !QFileInfo::exists(args.value(1)); ++i) {
        ZvFrameHolder picture = RedPicture(platform::timeGetTime());
        if (auto nexts = programme->GetNextSnapshot())
            for (ZvFilter* next : *nexts)
                next->InputData(picture);
        zvtest::WaitFor([] { return false; }, 40, 5);
        if (i == 25 && !told) {
            Say(QStringLiteral("shown"));
            told = true;
        }
    }
    window->ui.m_pbMultiShow->setChecked(false);
    return 0;
}

namespace {

TEST(ProgrammeOnScreenTest, OutputOpensFullScreenOnTheChosenMonitorWithTheChosenGrid)
{
    zvtest::XvfbServer desktop({QSize(1280, 720), QSize(1280, 720)});
    desktop.Start();
    zvtest::TempFolder program;
    const QString quit = program.FilePath(QStringLiteral("quit"));
    zvtest::ChildProcess console;
    console.setProcessEnvironment(desktop.ClientEnvironment());
    zvtest::ChildEntry::Start(console, QStringLiteral("ProgrammeOnSecondScreen"), {program.Path(), quit});
    QByteArray said;
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            said += console.readAllStandardOutput();
            return said.contains("shown\n") || console.state() == QProcess::NotRunning;
        },
        90000));
    ASSERT_TRUE(said.contains("shown\n")) << said.constData();
    EXPECT_TRUE(said.contains("monitor Display-1:0,0,1280,720\nmonitor Display-2:1280,0,2560,720\n"))
        << said.constData();
    EXPECT_TRUE(said.contains("window 1280,0,1280,720\n")) << said.constData();

    // Second monitor: the programme in the top-left and bottom-right cells (640 x 360 each), the
    // other two cells black. First monitor: not the programme.
    struct Probe {
        int x, y;
        bool red;
    };
    const Probe probes[] = {{1280 + 10, 10, true},   {1280 + 630, 350, true},  {1280 + 650, 370, true},
                            {2559, 719, true},       {1280 + 960, 180, false}, {1280 + 320, 540, false},
                            {640, 360, false},       {10, 10, false}};
    auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; };
    QImage shot;
    const bool shown = zvtest::WaitFor(
        [&] {
            shot = desktop.Screenshot();
            if (shot.size() != QSize(2560, 720))
                return false;
            for (const Probe& p : probes)
                if (isRed(shot.pixelColor(p.x, p.y)) != p.red)
                    return false;
            return true;
        },
        30000, 300);
    const QString keep = qEnvironmentVariable("ZV_KEEP_DESKTOP_SHOT");
    if (!keep.isEmpty() && !shot.isNull())
        shot.save(keep);
    QFile stop(quit);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(console.WaitForExit(30000));
    EXPECT_EQ(console.exitCode(), 0);

    ASSERT_EQ(shot.size(), QSize(2560, 720));
    EXPECT_TRUE(shown);
    for (const Probe& p : probes)
        EXPECT_EQ(isRed(shot.pixelColor(p.x, p.y)), p.red)
            << p.x << "," << p.y << " is " << shot.pixelColor(p.x, p.y).name().toStdString();
    // Black, not the desktop's background, where a cell shows nothing.
    const QColor empty = shot.pixelColor(1280 + 960, 180);
    EXPECT_LT(empty.red() + empty.green() + empty.blue(), 30) << empty.name().toStdString();
}

} // namespace
