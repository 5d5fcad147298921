// The main window on real X screens of the sizes operators have (a 1920 x 1080 desk monitor, a
// 1366 x 768 or 1280 x 720 laptop): it opens maximised inside the screen, never wider or taller,
// with every control at its full size. Where the screen is smaller than the console's form, the
// form scrolls inside the window and the close button can be scrolled into view; on a full-HD
// screen the whole form shows at once.
//
// The console runs in a child process on a private Xvfb of each size; the window's place is read
// back from the X server (xdotool), not from Qt.
#include "core/ZvIniConfig.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <ostream>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString RectText(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QString SizeText(const QSize& s)
{
    return QStringLiteral("%1 %2").arg(s.width()).arg(s.height());
}

} // namespace

// The console built as the program builds it, shown as after a login; args are its program
// folder and the file whose appearance ends it. Reports its X window, what of the form shows and
// where the close button is, before and after scrolling it into view.
ZV_CHILD_ENTRY(MainWindowOnScreen, args)
{
    ZvUiEnvironment::Install();
    SetExeDirectoryForTesting(args.value(0).toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvMainWindowOnScreenTest"));
    auto window = std::make_unique<ZVCorvanta>(&mutex, 1280, 720, 25, args.value(0) + "/default.xml");
    window->hide();
    window->InitChannels();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 30000))
        return 2;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);  // layouts settled

    QWidget* form = window->ui.centralWidget;
    auto* area = qobject_cast<QScrollArea*>(window->centralWidget());
    Say(QStringLiteral("id %1").arg(window->winId()));
    Say(QStringLiteral("maximised %1").arg(window->isMaximized() ? 1 : 0));
    Say(QStringLiteral("form ") + SizeText(form->size()) + QLatin1Char(' ') + SizeText(form->minimumSizeHint()));
    const bool horizontal = area && area->horizontalScrollBar()->isVisible();
    const bool vertical = area && area->verticalScrollBar()->isVisible();
    Say(QStringLiteral("scroll bars %1 %2").arg(horizontal ? 1 : 0).arg(vertical ? 1 : 0));
    QPushButton* close = window->ui.closePushButton;
    Say(QStringLiteral("close ") + RectText(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    if (area)
        area->ensureWidgetVisible(close);
    Say(QStringLiteral("close scrolled ") + RectText(QRect(close->mapToGlobal(QPoint(0, 0)), close->size())));
    // Controls of fixed size keep it: the monitors, a strip's preview and the switcher.
    Say(QStringLiteral("programme ") + SizeText(window->ui.m_pPGM->size()));
    Say(QStringLiteral("switcher ") + SizeText(window->ui.widget_19->size()));
    QWidget* strip = window->ui.channelWidget->findChild<QWidget*>(QStringLiteral("channelWidget"));
    Say(QStringLiteral("strip preview ") + SizeText(strip ? strip->size() : QSize()));
    Say(QStringLiteral("shown"));

    zvtest::WaitFor([&] { return QFileInfo::exists(args.value(1)); }, 120000, 50);
    return 0;
}

namespace {

struct Report
{
    QMap<QString, QList<int>> numbers;  // each line's leading words and its numbers
    bool shown = false;
    QList<int> Of(const QString& key) const { return numbers.value(key); }
};

Report Parse(const QByteArray& said)
{
    Report r;
    for (const QByteArray& raw : said.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == QLatin1String("shown"))
            r.shown = true;
        QStringList words, numbers;
        for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            word.toLongLong(&ok);
            (ok ? numbers : words) << word;
        }
        QList<int> values;
        for (const QString& n : numbers)
            values << int(n.toLongLong());
        if (!words.isEmpty())
            r.numbers[words.join(QLatin1Char(' '))] = values;
    }
    return r;
}

QRect RectOf(const QList<int>& v)
{
    return v.size() == 4 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
}

struct ScreenCase
{
    QSize screen;
    QRect workArea;  // what a desktop's panels leave of the screen; null: the whole screen
    bool formFits;   // the whole form shows at once, no scroll bar
    const char* name;
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Publishes the desktop's work area on the root window, as a desktop with panels does.
void SetWorkArea(const zvtest::XvfbServer& x, const QRect& area)
{
    const QString value =
        QStringLiteral("%1, %2, %3, %4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
    const QString property = QStringLiteral("_NET_WORKAREA");
    zvtest::ToolProcess::RunChecked(QStringLiteral("xprop"),
                                    {QStringLiteral("-display"), x.Display(), QStringLiteral("-root"),
                                     QStringLiteral("-f"), property, QStringLiteral("32c"), QStringLiteral("-set"),
                                     property, value});
}

class MainWindowOnScreenTest : public ::testing::TestWithParam<ScreenCase>
{
};

TEST_P(MainWindowOnScreenTest, OpensMaximisedInsideTheScreenWithEveryControlAtFullSize)
{
    const ScreenCase c = GetParam();
    zvtest::XvfbServer x(c.screen);
    x.Start();
    if (!c.workArea.isNull())
        SetWorkArea(x, c.workArea);
    zvtest::TempFolder program;
    const QString quit = program.FilePath(QStringLiteral("quit"));
    zvtest::ChildProcess console;
    console.setProcessEnvironment(x.ClientEnvironment());
    zvtest::ChildEntry::Start(console, QStringLiteral("MainWindowOnScreen"), {program.Path(), quit});
    QByteArray said;
    zvtest::WaitFor(
        [&] {
            said += console.readAllStandardOutput();
            return said.contains("shown\n") || console.state() == QProcess::NotRunning;
        },
        90000);
    const Report r = Parse(said);
    ASSERT_TRUE(r.shown) << said.constData();
    const QList<int> id = r.Of(QStringLiteral("id"));
    ASSERT_EQ(id.size(), 1) << said.constData();
    const QRect placed = x.WindowGeometry(QString::number(id[0]));

    QFile stop(quit);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(console.WaitForExit(30000));

    // The work area, not a pixel more (there is no window manager to maximise it).
    const QRect screen = c.workArea.isNull() ? QRect(QPoint(0, 0), c.screen) : c.workArea;
    EXPECT_EQ(placed, screen) << said.constData();
    EXPECT_EQ(r.Of(QStringLiteral("maximised")), QList<int>{1});

    // Never squeezed: the form at least at its minimum, fixed controls at their sizes.
    const QList<int> form = r.Of(QStringLiteral("form"));
    ASSERT_EQ(form.size(), 4) << said.constData();
    EXPECT_GE(form[0], form[2]) << said.constData();
    EXPECT_GE(form[1], form[3]) << said.constData();
    EXPECT_EQ(r.Of(QStringLiteral("programme")), (QList<int>{550, 324}));
    EXPECT_EQ(r.Of(QStringLiteral("strip preview")), (QList<int>{268, 170}));
    EXPECT_EQ(r.Of(QStringLiteral("switcher")).value(0), 789);

    const QRect close = RectOf(r.Of(QStringLiteral("close")));
    const QRect scrolled = RectOf(r.Of(QStringLiteral("close scrolled")));
    EXPECT_EQ(close.size(), QSize(26, 26)) << said.constData();
    EXPECT_TRUE(screen.contains(scrolled)) << said.constData();
    const QList<int> bars = r.Of(QStringLiteral("scroll bars"));
    const QList<int> none{0, 0};
    if (c.formFits) {
        EXPECT_EQ(bars, none) << said.constData();
        EXPECT_TRUE(screen.contains(close)) << said.constData();
        EXPECT_LE(form[0], c.screen.width());
    } else {
        EXPECT_NE(bars, none) << said.constData();
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowOnScreenTest,
                         ::testing::Values(
                             ScreenCase{QSize(1920, 1080), QRect(), true, "FullHd"},
                             ScreenCase{QSize(1920, 1080), QRect(0, 28, 1920, 1052), true, "FullHdTopPanel"},
                             ScreenCase{QSize(1920, 1080), QRect(0, 0, 1920, 1040), true, "FullHdTaskBar"},
                             ScreenCase{QSize(1366, 768), QRect(), false, "Laptop1366x768"},
                             ScreenCase{QSize(1280, 720), QRect(0, 0, 1280, 680), false, "Laptop1280x720TaskBar"}),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

} // namespace
