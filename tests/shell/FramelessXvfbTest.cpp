// Frameless dialogs on a real X server, moved and resized with the pointer by xdotool: the
// message box by its title bar and its bottom-right corner, the CG box by its caption strip and
// its right edge. The windows run in the screenshot tool (--show), which reports every change
// of their geometry.
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// One catalogue window shown by the screenshot tool on the X server.
class ShownWindow
{
public:
    ShownWindow(const XvfbServer& x, const QString& name)
    {
        m_tool.setProcessEnvironment(x.ClientEnvironment());
        m_tool.start(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_screenshots"),
                     {QStringLiteral("--show"), name});
        m_ready = m_tool.waitForStarted(10000) && WaitFor([this] { return Read(), !m_geometry.isNull(); }, 30000);
    }
    bool Ready() const { return m_ready; }
    QRect Geometry()
    {
        Read();
        return m_geometry;
    }
    // Waits until the window reports `expected`, or gives up and returns what it has.
    QRect WaitForGeometry(const QRect& expected)
    {
        WaitFor([&] { return Geometry() == expected; }, 10000);
        return m_geometry;
    }
    QString Errors() { return QString::fromLocal8Bit(m_tool.readAllStandardError()); }

private:
    void Read()
    {
        m_buffer += m_tool.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            const QList<QByteArray> f = m_buffer.left(end).split(' ');
            m_buffer.remove(0, end + 1);
            if (f.size() == 5 && (f[0] == "ready" || f[0] == "geometry"))
                m_geometry = QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt());
        }
    }

    ChildProcess m_tool;
    QByteArray m_buffer;
    QRect m_geometry;
    bool m_ready = false;
};

QString N(int v)
{
    return QString::number(v);
}

} // namespace

TEST(FramelessXvfbTest, DialogsMoveAndResizeUnderThePointer)
{
    ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/zv_screenshots")));
    XvfbServer x;
    x.Start();

    // Each case: the window, the press point from its top-left corner (negative: from its
    // bottom-right pixel), the drag, and the geometry that must follow from the start one.
    const struct {
        const char* what;
        const char* window;
        QPoint press;
        QPoint by;
        std::function<QRect(const QRect&)> expected;
    } cases[] = {
        {"message box by its title bar", "message_box", {60, 15}, {120, 70},
         [](const QRect& r) { return r.translated(120, 70); }},
        {"message box by its bottom-right corner", "message_box", {-1, -1}, {40, 30},
         [](const QRect& r) { return QRect(r.topLeft(), r.size() + QSize(39, 29)); }},
        {"CG box by its caption strip", "cg_message_box", {60, 12}, {100, 50},
         [](const QRect& r) { return r.translated(100, 50); }},
        {"CG box by its right edge", "cg_message_box", {-2, 0}, {50, 0},
         [](const QRect& r) { return QRect(r.topLeft(), r.size() + QSize(49, 0)); }},
    };
    for (const auto& c : cases) {
        ShownWindow shown(x, QString::fromLatin1(c.window));
        ASSERT_TRUE(shown.Ready()) << c.what << ": " << shown.Errors().toStdString();
        const QRect start = shown.Geometry();
        QPoint from = start.topLeft() + c.press;
        if (c.press.x() < 0)
            from.setX(start.right() + 1 + c.press.x());
        if (c.press.y() < 0)
            from.setY(start.bottom() + 1 + c.press.y());
        else if (c.press.y() == 0)
            from.setY(start.center().y());
        const QPoint to = from + c.by;
        x.XdoTool({QStringLiteral("mousemove"), N(from.x()), N(from.y()), QStringLiteral("mousemove"), N(from.x()),
                   N(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("mousemove"),
                   N(to.x()), N(to.y()), QStringLiteral("mouseup"), QStringLiteral("1")});
        const QRect expected = c.expected(start);
        EXPECT_EQ(shown.WaitForGeometry(expected), expected) << c.what;
    }
}
