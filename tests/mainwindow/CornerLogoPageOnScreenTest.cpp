// The corner-logo page ("角标") of the real main window on a 1920 x 1080 X screen: after a click
// on its tab the page's scroll area fills the work-page area, without scroll bars, and the four
// corner-logo panels stand in it one below the other, each whole and at full width, drawn where
// they are (their picture-path fields' colour read back from the X server). Building the window
// writes no layout warning of Qt's on standard error.
//
// The console runs in a child process on a private Xvfb; it reports the places of the page and
// the panels on the screen, and the test reads the screen from the X server.
#include "core/ZvIniConfig.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QString Place(const QWidget* w)
{
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Notes which of the widgets it watches have been painted since they were given to it.
class PaintWatch : public QObject
{
public:
    void Watch(QWidget* w)
    {
        m_painted.insert(w, false);
        w->installEventFilter(this);
    }
    bool AllPainted() const
    {
        return !m_painted.isEmpty() && !m_painted.values().contains(false);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_painted.contains(watched))
            m_painted[watched] = true;
        return false;
    }

private:
    QHash<QObject*, bool> m_painted;
};

} // namespace

// The console as after a login, its corner-logo tab clicked; args: its program folder and the
// file whose appearance ends it.
ZV_CHILD_ENTRY(CornerLogoPageOnScreen, args)
{
    ZvUiEnvironment::Install();
    SetExeDirectoryForTesting(args.value(0).toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvCornerLogoPageOnScreenTest"));
    auto window = std::make_unique<ZVCorvanta>(&mutex, 1280, 720, 25, args.value(0) + "/default.xml");
    window->hide();
    window->InitChannels();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 30000))
        return 2;
    // The page is laid out and shown once every panel's picture-path field has been painted.
    PaintWatch paints;
    for (ZVCornerMarkBaseWidget* panel : window->m_listCornerMarks)
        paints.Watch(panel->m_lePicPath);
    QTest::mouseClick(window->ui.cornerMarkPushButton, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    zvtest::WaitFor([&] { return paints.AllPainted(); }, 30000);
    window->repaint();

    Say(QStringLiteral("current %1").arg(window->ui.stackedWidget->currentWidget() == window->ui.cornerMaskPage));
    Say(QStringLiteral("stack ") + Place(window->ui.stackedWidget));
    auto* area = window->ui.cornerMaskPage->findChild<QScrollArea*>(QStringLiteral("cornerMarkScrollArea"));
    if (area) {
        Say(QStringLiteral("area ") + Place(area));
        Say(QStringLiteral("scroll bars %1 %2")
                .arg(area->horizontalScrollBar()->isVisible())
                .arg(area->verticalScrollBar()->isVisible()));
    }
    for (int i = 0; i < window->m_listCornerMarks.size(); ++i) {
        ZVCornerMarkBaseWidget* panel = window->m_listCornerMarks[i];
        Say(QStringLiteral("panel %1 ").arg(i + 1) + Place(panel));
        // All of it can be painted: nothing of it is clipped away by the page or the window.
        Say(QStringLiteral("panel %1 whole %2").arg(i + 1).arg(panel->visibleRegion() == QRegion(panel->rect())));
        Say(QStringLiteral("path %1 ").arg(i + 1) + Place(panel->m_lePicPath));
    }
    Say(QStringLiteral("shown"));
    zvtest::WaitFor([&] { return QFileInfo::exists(args.value(1)); }, 120000, 50);
    return 0;
}

namespace {

// Each line's leading words and its numbers.
QMap<QString, QList<int>> Parse(const QByteArray& said)
{
    QMap<QString, QList<int>> numbers;
    for (const QByteArray& raw : said.split('\n')) {
        QStringList words;
        QList<int> values;
        for (const QString& word : QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int n = word.toInt(&ok);
            if (ok && !words.isEmpty() && words.last() != QLatin1String("panel") && words.last() != QLatin1String("path"))
                values << n;
            else
                words << word;
        }
        if (!words.isEmpty())
            numbers[words.join(QLatin1Char(' '))] = values;
    }
    return numbers;
}

QRect RectOf(const QList<int>& v)
{
    return v.size() == 4 ? QRect(v[0], v[1], v[2], v[3]) : QRect();
}

TEST(CornerLogoPageOnScreenTest, FourPanelsStandWholeInThePageAndNoLayoutWarning)
{
    zvtest::XvfbServer x(QSize(1920, 1080));
    x.Start();
    zvtest::TempFolder program;
    const QString quit = program.FilePath(QStringLiteral("quit"));
    zvtest::ChildProcess console;
    console.setProcessEnvironment(x.ClientEnvironment());
    zvtest::ChildEntry::Start(console, QStringLiteral("CornerLogoPageOnScreen"), {program.Path(), quit},
                              QProcess::SeparateChannels);
    QByteArray said, errors;
    zvtest::WaitFor(
        [&] {
            said += console.readAllStandardOutput();
            errors += console.readAllStandardError();
            return said.contains("shown\n") || console.state() == QProcess::NotRunning;
        },
        90000);
    ASSERT_TRUE(said.contains("shown\n")) << said.constData() << errors.constData();
    const QMap<QString, QList<int>> r = Parse(said);
    const std::string report = said.toStdString();
    // The X server shows what the console painted once it has taken its drawing: read until each
    // picture-path field's dark face is there (or the time is up, and the checks below say so).
    const QColor pathFace(0x3a, 0x3a, 0x3a);
    auto pathPoint = [&](int i) {
        const QRect path = RectOf(r.value(QStringLiteral("path %1").arg(i)));
        return QPoint(path.right() - 6, path.center().y());
    };
    QImage screen;
    zvtest::WaitFor(
        [&] {
            screen = x.Screenshot();
            for (int i = 1; i <= 4; ++i)
                if (!screen.rect().contains(pathPoint(i)) || screen.pixelColor(pathPoint(i)) != pathFace)
                    return false;
            return true;
        },
        20000, 100);
    QFile stop(quit);
    ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
    stop.close();
    EXPECT_TRUE(console.WaitForExit(30000));
    errors += console.readAllStandardError();

    EXPECT_EQ(r.value(QStringLiteral("current")), QList<int>{1}) << report;
    const QRect stack = RectOf(r.value(QStringLiteral("stack")));
    const QRect area = RectOf(r.value(QStringLiteral("area")));
    ASSERT_FALSE(area.isNull()) << report;
    // The scroll area fills the page (the page is the stack's whole inside) instead of sitting
    // in its corner at its default size.
    EXPECT_TRUE(stack.contains(area)) << report;
    EXPECT_GE(area.width(), stack.width() - 4) << report;
    EXPECT_GE(area.height(), stack.height() - 4) << report;
    EXPECT_EQ(r.value(QStringLiteral("scroll bars")), (QList<int>{0, 0})) << report;

    const QRect desk(QPoint(0, 0), QSize(1920, 1080));
    QRect above;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        const QRect panel = RectOf(r.value(QStringLiteral("panel %1").arg(i)));
        ASSERT_FALSE(panel.isNull()) << report;
        EXPECT_TRUE(area.contains(panel)) << report;
        EXPECT_TRUE(desk.contains(panel)) << report;
        EXPECT_GE(panel.width(), area.width() - 2 * 12) << "the page's width, inside its margins";
        EXPECT_GE(panel.height(), 40) << report;
        EXPECT_EQ(r.value(QStringLiteral("panel %1 whole").arg(i)), QList<int>{1}) << report;
        if (!above.isNull()) {
            EXPECT_GE(panel.top(), above.bottom()) << "one below the other";
        }
        above = panel;
        // What the X server shows there is the panel: its picture-path field's dark face (right
        // of the placeholder text).
        const QRect path = RectOf(r.value(QStringLiteral("path %1").arg(i)));
        ASSERT_TRUE(panel.contains(path)) << report;
        EXPECT_EQ(screen.pixelColor(pathPoint(i)), pathFace);
    }
    EXPECT_FALSE(errors.contains("QLayout")) << errors.constData();
    EXPECT_FALSE(errors.contains("already has a layout")) << errors.constData();
}

} // namespace
