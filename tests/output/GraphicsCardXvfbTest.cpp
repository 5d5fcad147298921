// The graphics-card output on a real X server: the window covers the chosen screen and shows the
// programme, as a screenshot of the display proves. The output runs in a child process on the X
// server (this test program again, in the child role), the test takes the screenshot.
#include "output/QGraphicsCardOutputWindow.h"
#include "output/ZvGraphicsCardFilter.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace {

const char kChildVariable[] = "ZV_GRAPHICS_CARD_QUIT_FILE";

// The programme picture: left half red, right half blue (BGRA), channel 0.
ZvFrameHolder SplitPicture(int width, int height)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_llChannel = 0;
    f->AllocData(width * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t px[4] = {uint8_t(x < width / 2 ? 0 : 255), 0, uint8_t(x < width / 2 ? 255 : 0), 255};
            std::memcpy(f->m_pData + (y * width + x) * 4, px, 4);
        }
    return f;
}

// The child: shows the programme full screen until the parent creates the quit file.
void RunOutputOnXServer(const QString& quitFile)
{
    ZvGraphicsCardFilter output;
    output.SetName(QStringLiteral("Display"), 1);
    output.SetScreen(1);
    ASSERT_EQ(output.Start(), 0);
    const QSize screen = QApplication::primaryScreen()->size();
    ZvDisplayView pgm;
    pgm.Channel = 0;
    pgm.Width = screen.width();
    pgm.Height = screen.height();
    output.SetLayout(screen.width(), screen.height(), {pgm});
    ZvFrameHolder picture = SplitPicture(320, 180);
    ASSERT_EQ(output.InputData(picture), 0);
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            ZvPlayerQueue* presenter = output.Window()->Presenter();
            return presenter && presenter->Widget() && !presenter->Widget()->Surface().isNull() &&
                   presenter->Widget()->Surface().pixelColor(10, 10).red() > 200;
        },
        20000));
    std::printf("shown\n");
    std::fflush(stdout);
    ASSERT_TRUE(zvtest::WaitFor([&] { return QFileInfo::exists(quitFile); }, 60000));
    output.Stop();
}

TEST(GraphicsCardOnXServer, WindowCoversTheChosenScreenWithTheProgramme)
{
    const QString quitFile = qEnvironmentVariable(kChildVariable);
    if (!quitFile.isEmpty()) {
        RunOutputOnXServer(quitFile);
        return;
    }

    zvtest::XvfbServer x(QSize(1280, 720));
    x.Start();
    zvtest::TempFolder folder;
    QProcessEnvironment env = x.ClientEnvironment();
    env.insert(QString::fromLatin1(kChildVariable), folder.FilePath(QStringLiteral("quit")));
    zvtest::ChildProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=GraphicsCardOnXServer.WindowCoversTheChosenScreenWithTheProgramme")});
    ASSERT_TRUE(child.waitForStarted(10000));
    QByteArray said;
    const bool shown = zvtest::WaitFor(
        [&] {
            said += child.readAllStandardOutput();
            return said.contains("shown\n") || child.state() == QProcess::NotRunning;
        },
        60000);
    ASSERT_TRUE(shown && said.contains("shown\n")) << said.constData() << child.readAllStandardError().constData();

    // 320 x 180 scaled by 4 fills the whole screen: red on the left half, blue on the right, up to
    // every corner, so the window is frameless, at the screen's origin and of its size. The X
    // server may show the window a moment after the child painted it: photograph until it does.
    struct Probe {
        int x, y;
        bool red;
    };
    const Probe probes[] = {{0, 0, true},     {0, 719, true},    {600, 360, true},
                            {700, 360, false}, {1279, 0, false}, {1279, 719, false}};
    auto matches = [&](const QImage& screen, const Probe& p) {
        const QColor c = screen.pixelColor(p.x, p.y);
        const int wanted = p.red ? c.red() : c.blue();
        const int other = p.red ? c.blue() : c.red();
        return wanted > 200 && other < 40 && c.green() < 40;
    };
    const QString shot = folder.FilePath(QStringLiteral("screen.png"));
    QImage screen;
    const bool covered = zvtest::WaitFor(
        [&] {
            zvtest::ToolProcess::RunChecked(
                QStringLiteral("ffmpeg"),
                {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                 QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-video_size"),
                 QStringLiteral("1280x720"), QStringLiteral("-i"), x.Display(), QStringLiteral("-frames:v"),
                 QStringLiteral("1"), QStringLiteral("-y"), shot});
            screen = QImage(shot);
            if (screen.size() != QSize(1280, 720)) return false;
            for (const Probe& p : probes)
                if (!matches(screen, p)) return false;
            return true;
        },
        20000, 200);
    QFile quit(folder.FilePath(QStringLiteral("quit")));
    ASSERT_TRUE(quit.open(QIODevice::WriteOnly));
    quit.close();
    EXPECT_TRUE(child.WaitForExit(30000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().constData();

    ASSERT_EQ(screen.size(), QSize(1280, 720));
    EXPECT_TRUE(covered);
    for (const Probe& p : probes)
        EXPECT_TRUE(matches(screen, p)) << p.x << "," << p.y << " is " << screen.pixelColor(p.x, p.y).name().toStdString();
}

} // namespace
