// The selection rectangle on a real X server, driven by xdotool: resized by its edges and
// corners it stops at the target's rectangle and reports its corners in the target's own
// coordinates; moved from inside it reports nothing. The desktop has two screens side by side,
// and every case runs over a target on each, the second screen starting at x = 800.
//
// The rectangle and its target run in a child process on the X server, which prints:
//   ready <target x y w h> <box x y w h>      both on screen (global coordinates)
//   select <x1> <y1> <x2> <y2>                 selectBoxPoint
//   idle <box x y w h>                         after each release has been handled
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"
#include "ui/layout/CTopWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

QString Box(const QRect& r)
{
    return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// Prints "idle" once the release that it sees has been handled by the rectangle.
class ReleaseWatcher : public QObject
{
public:
    explicit ReleaseWatcher(QWidget* box) : m_box(box) { box->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, m_box, [this] { Print(QStringLiteral("idle ") + Box(m_box->frameGeometry())); });
        return false;
    }

private:
    QWidget* m_box;
};

} // namespace

// Arguments: the target's global rectangle, then the box's rectangle relative to the target.
ZV_CHILD_ENTRY(SelectionBoxOverTarget, args)
{
    if (args.size() != 8)
        return 2;
    const QRect target(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt());
    const QRect box(args[4].toInt(), args[5].toInt(), args[6].toInt(), args[7].toInt());
    QWidget preview(nullptr, Qt::FramelessWindowHint);
    preview.setStyleSheet(QStringLiteral("background:#204060;"));
    preview.setGeometry(target);
    preview.show();
    if (!QTest::qWaitForWindowExposed(&preview))
        return 3;
    CTopWidget rectangle(&preview);
    rectangle.setGeometry(box.translated(target.topLeft()));
    rectangle.show();
    if (!QTest::qWaitForWindowExposed(&rectangle))
        return 3;
    ReleaseWatcher watcher(&rectangle);
    QObject::connect(&rectangle, &CTopWidget::selectBoxPoint, [](QPoint topLeft, QPoint bottomRight) {
        Print(QStringLiteral("select %1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(bottomRight.x()).arg(bottomRight.y()));
    });
    Print(QStringLiteral("ready %1 %2")
              .arg(Box(QRect(preview.mapToGlobal(QPoint(0, 0)), preview.size())), Box(rectangle.frameGeometry())));
    return QApplication::exec();
}

namespace {

// The child's lines, read as they come.
class BoxOnScreen
{
public:
    BoxOnScreen(const XvfbServer& x, const QRect& target, const QRect& box)
    {
        m_child.setProcessEnvironment(x.ClientEnvironment());
        QStringList args;
        for (const QRect& r : {target, box})
            args << QString::number(r.x()) << QString::number(r.y()) << QString::number(r.width())
                 << QString::number(r.height());
        ChildEntry::Start(m_child, QStringLiteral("SelectionBoxOverTarget"), args);
        m_ready = WaitFor([this] { return Read(), !m_readyLine.isEmpty(); }, 30000);
    }
    ~BoxOnScreen() { m_child.TerminateAndWait(); }

    bool Ready() const { return m_ready; }
    QString ReadyLine() const { return m_readyLine; }
    // Waits for the next "idle" line; returns the box's geometry it names and the "select" lines
    // seen before it.
    bool WaitForIdle(QRect* geometry, QStringList* selects)
    {
        const bool idle = WaitFor([this] { return Read(), !m_idle.isEmpty(); }, 15000);
        if (idle) {
            const QStringList f = m_idle.takeFirst().split(QLatin1Char(' '));
            *geometry = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
        *selects = m_selects;
        m_selects.clear();
        return idle;
    }

private:
    void Read()
    {
        m_buffer += m_child.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
            if (line.startsWith(QLatin1String("ready ")))
                m_readyLine = line;
            else if (line.startsWith(QLatin1String("select ")))
                m_selects << line;
            else if (line.startsWith(QLatin1String("idle ")))
                m_idle << line;
        }
    }

    ChildProcess m_child;
    QByteArray m_buffer;
    QString m_readyLine;
    QStringList m_selects;
    QStringList m_idle;
    bool m_ready = false;
};

QString N(int v)
{
    return QString::number(v);
}

} // namespace

TEST(SelectionRectangleXvfbTest, ResizesWithinTheTargetAndReportsItsCorners)
{
    XvfbServer x({QSize(800, 600), QSize(1024, 768)});
    x.Start();
    const std::vector<QRect> screens = x.ScreenRects();
    ASSERT_EQ(screens[1].topLeft(), QPoint(800, 0));

    // The box starts at (100, 80) in the target, 200 x 150: its right column is 299 and its
    // bottom row 229 in the target's coordinates. The target is 640 x 360 (right 639, bottom 359).
    const QRect box(100, 80, 200, 150);
    const struct {
        const char* what;
        QPoint press;   // in the target's coordinates
        QPoint release; // in the target's coordinates
        QRect geometry; // the box afterwards, in the target's coordinates
        QString select; // the report, empty when none
    } cases[] = {
        {"the right edge pulled past the target's right edge", {297, 150}, {740, 160}, {100, 80, 540, 150},
         QStringLiteral("select 100 80 639 229")},
        {"the bottom-right corner pulled out inside the target", {298, 228}, {348, 268}, {100, 80, 249, 189},
         QStringLiteral("select 100 80 348 268")},
        {"the top-left corner pulled past the target's top-left", {102, 82}, {-50, -40}, {0, 0, 300, 230},
         QStringLiteral("select 0 0 299 229")},
        {"the left edge pushed past the right edge stops on it", {102, 150}, {400, 150}, {299, 80, 1, 150},
         QStringLiteral("select 299 80 299 229")},
        {"moved from inside, partly off the target", {200, 150}, {50, 30}, {-50, -40, 200, 150}, QString()},
    };
    for (const QRect& screen : screens) {
        const QRect target(screen.topLeft() + QPoint(60, 100), QSize(640, 360));
        for (const auto& c : cases) {
            const std::string what = c.what + std::string(" on the screen at x ") + std::to_string(screen.x());
            BoxOnScreen shown(x, target, box);
            ASSERT_TRUE(shown.Ready()) << what;
            EXPECT_EQ(shown.ReadyLine(), QStringLiteral("ready %1 %2").arg(Box(target), Box(box.translated(target.topLeft()))))
                << what;

            const QPoint from = target.topLeft() + c.press;
            const QPoint to = target.topLeft() + c.release;
            // Away from every window first, so the hover over the press point is a real move.
            x.XdoTool({QStringLiteral("mousemove"), N(screen.x() + 5), N(5), QStringLiteral("mousemove"),
                       N(from.x()), N(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                       QStringLiteral("mousemove"), N(to.x()), N(to.y()), QStringLiteral("mouseup"),
                       QStringLiteral("1")});
            QRect geometry;
            QStringList selects;
            ASSERT_TRUE(shown.WaitForIdle(&geometry, &selects)) << what;
            EXPECT_EQ(geometry, c.geometry.translated(target.topLeft())) << what;
            EXPECT_EQ(selects, c.select.isEmpty() ? QStringList() : QStringList{c.select}) << what;
        }
    }
}
