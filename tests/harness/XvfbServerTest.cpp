// The private X server: two at once get their own displays, both answer X clients with the
// asked screen size, DISPLAY follows Start and Stop, and a stopped server leaves no socket. Keys
// are typed as sent, however long a busy machine keeps xdotool between a press and its release.
#include "tests/support/ChildProcess.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <vector>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

QString ScreenDimensions(const XvfbServer& x)
{
    const ToolResult r = ToolProcess::RunChecked(QStringLiteral("xdpyinfo"), {}, 10000, x.ClientEnvironment());
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("dimensions:\\s+(\\d+x\\d+) pixels")).match(QString::fromLocal8Bit(r.out));
    return m.hasMatch() ? m.captured(1) : QString();
}

QString SocketOf(int display)
{
    return QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
}

// The events of `kind` ("KeyPress", "KeyRelease") for `keysym` (as "0x61, a") that xev printed.
int KeyEvents(const QByteArray& xevOutput, const QString& kind, const QString& keysym)
{
    int count = 0;
    for (const QString& event : QString::fromLatin1(xevOutput).split(QStringLiteral("\n\n")))
        if (event.trimmed().startsWith(kind + QStringLiteral(" event")) &&
            event.contains(QStringLiteral("(keysym ") + keysym + QLatin1Char(')')))
            ++count;
    return count;
}

} // namespace

TEST(XvfbServerTest, AKeyHeldDownIsTypedOnce)
{
    // A typist that a busy machine keeps from running between a key's press and its release
    // holds the key down past the repeat delay (660 ms): the server types it once all the same,
    // so a typed account or a Tab that moves the focus is not doubled. One screen, and two (a
    // nested server).
    const std::vector<std::vector<QSize>> screenSets = {{QSize(320, 240)}, {QSize(320, 240), QSize(320, 240)}};
    for (const std::vector<QSize>& screens : screenSets) {
        SCOPED_TRACE(screens.size());
        XvfbServer x(screens);
        x.Start();
        ChildProcess xev;
        xev.setProcessEnvironment(x.ClientEnvironment());
        // xev's output goes out line by line, not when its buffer fills.
        xev.start(QStringLiteral("stdbuf"), {QStringLiteral("-oL"), QStringLiteral("xev"), QStringLiteral("-name"),
                                             QStringLiteral("zv-keys"), QStringLiteral("-event"),
                                             QStringLiteral("keyboard")});
        ASSERT_TRUE(xev.waitForStarted(10000));
        QString window;
        ASSERT_TRUE(WaitFor(
            [&] {
                const ToolResult r = ToolProcess::Run(QStringLiteral("xdotool"),
                                                      {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                                       QStringLiteral("--name"), QStringLiteral("^zv-keys$")},
                                                      10000, x.ClientEnvironment());
                window = QString::fromLatin1(r.out).section(QLatin1Char('\n'), 0, 0).trimmed();
                return !window.isEmpty();
            },
            30000, 50));
        x.XdoTool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        x.XdoTool({QStringLiteral("keydown"), QStringLiteral("a")});
        QThread::msleep(1500);  // the typist's stall: the key stays down meanwhile
        x.XdoTool({QStringLiteral("keyup"), QStringLiteral("a"), QStringLiteral("key"), QStringLiteral("b")});

        QByteArray events;
        ASSERT_TRUE(WaitFor(
            [&] {
                events += xev.readAllStandardOutput();
                // The last key sent has come.
                return KeyEvents(events, QStringLiteral("KeyRelease"), QStringLiteral("0x62, b")) > 0;
            },
            30000, 20))
            << events.toStdString();
        EXPECT_EQ(KeyEvents(events, QStringLiteral("KeyPress"), QStringLiteral("0x61, a")), 1)
            << "presses of the key held";
        xev.TerminateAndWait();
    }
}

TEST(XvfbServerTest, TwoServersRunSideBySideAndCleanUp)
{
    const QByteArray displayBefore = qgetenv("DISPLAY");
    const bool hadDisplay = qEnvironmentVariableIsSet("DISPLAY");

    XvfbServer first(QSize(1280, 720));
    XvfbServer second(QSize(800, 600));
    first.Start();
    second.Start();
    ASSERT_TRUE(first.IsRunning()) << first.Log().toStdString();
    ASSERT_TRUE(second.IsRunning()) << second.Log().toStdString();
    EXPECT_NE(first.DisplayNumber(), second.DisplayNumber());
    EXPECT_EQ(qgetenv("DISPLAY"), second.Display().toLocal8Bit());

    EXPECT_EQ(ScreenDimensions(first), QStringLiteral("1280x720"));
    EXPECT_EQ(ScreenDimensions(second), QStringLiteral("800x600"));
    // xdotool reaches the server it is run against.
    EXPECT_EQ(first.XdoTool({QStringLiteral("getdisplaygeometry")}).out.trimmed(), QByteArray("1280 720"));

    const int secondDisplay = second.DisplayNumber();
    ASSERT_TRUE(QFileInfo::exists(SocketOf(secondDisplay)));
    const QDateTime secondSocketMade = QFileInfo(SocketOf(secondDisplay)).lastModified();
    second.Stop();
    EXPECT_FALSE(second.IsRunning());
    EXPECT_TRUE(second.Display().isEmpty());
    // Its socket is gone: a socket there now is one that a server of another test made since,
    // having found the display free.
    const QFileInfo socketNow(SocketOf(secondDisplay));
    if (socketNow.exists()) {
        EXPECT_GT(socketNow.lastModified(), secondSocketMade) << "the stopped server's socket is left";
    }
    // The first server is untouched by the second's end.
    EXPECT_EQ(ScreenDimensions(first), QStringLiteral("1280x720"));

    first.Stop();
    second.Stop();  // again: nothing happens
    EXPECT_EQ(qEnvironmentVariableIsSet("DISPLAY"), hadDisplay);
    EXPECT_EQ(qgetenv("DISPLAY"), displayBefore);
}

TEST(XvfbServerTest, ScreensSideBySideFormOneDesktop)
{
    const QByteArray displayBefore = qgetenv("DISPLAY");
    XvfbServer x({QSize(800, 600), QSize(1024, 768)});
    x.Start();
    ASSERT_TRUE(x.IsRunning()) << x.Log().toStdString();
    EXPECT_EQ(x.ScreenSize(), QSize(1824, 768));
    const int display = x.DisplayNumber();

    // Clients see one desktop with a head per screen, the second starting where the first ends.
    const ToolResult r = ToolProcess::RunChecked(QStringLiteral("xdpyinfo"), {QStringLiteral("-ext"), QStringLiteral("XINERAMA")},
                                                 10000, x.ClientEnvironment());
    const QString info = QString::fromLocal8Bit(r.out);
    EXPECT_TRUE(info.contains(QStringLiteral("head #0: 800x600 @ 0,0"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("head #1: 1024x768 @ 800,0"))) << info.toStdString();
    EXPECT_EQ(ScreenDimensions(x), QStringLiteral("1824x768"));
    // The pointer crosses onto the second screen (within the first screen's height: see the header).
    EXPECT_EQ(x.XdoTool({QStringLiteral("mousemove"), QStringLiteral("1500"), QStringLiteral("500"),
                         QStringLiteral("getmouselocation"), QStringLiteral("--shell")})
                  .out.split('\n')
                  .mid(0, 2),
              (QList<QByteArray>{"X=1500", "Y=500"}));

    x.Stop();
    EXPECT_FALSE(QFileInfo::exists(SocketOf(display)));
    EXPECT_EQ(qgetenv("DISPLAY"), displayBefore);
}
