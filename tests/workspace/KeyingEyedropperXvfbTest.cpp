// The keying panel on a real X server: the operator turns the eyedropper on and clicks the blue
// screen in the source preview (xdotool); the colour read from the screen lands on the swatch and
// the keying filter keys the blue out (alpha read from its output).
//
// The panel runs in a child process on the X server with its two hosts, channel 1 keyed and a
// blue-screen picture made by ffmpeg delivered once to "input-1". It prints:
//   ready <eyedropper button x y> <preview point x y>    global points to click
//   keyed <alpha of the screen> <alpha of the figure>     whenever the keying filter's output
//                                                         changes between those values
//   picked <colour name> <swatch style sheet>             once the swatch holds a colour
#include "workspace/ZVMatting.h"

#include "config/ZvMainConfiguration.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include "tests/mixing/FrameSink.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace zvtest;

namespace {

const int kWidth = 320;
const int kHeight = 180;
const QRect kFigure(120, 40, 80, 100);

void Print(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

ZvFrameHolder Bgra(const QImage& image, int64_t channel)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = rgb.width();
    f->m_iHeight = rgb.height();
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_llChannel = channel;
    f->AllocData(int32_t(rgb.sizeInBytes()));
    std::memcpy(f->m_pData, rgb.constBits(), size_t(rgb.sizeInBytes()));
    return f;
}

uint8_t AlphaAt(const ZvFrameHolder& f, QPoint p)
{
    return f->m_pData[(size_t(p.y()) * size_t(f->m_iWidth) + size_t(p.x())) * 4 + 3];
}

} // namespace

// Argument: the blue-screen clip.
ZV_CHILD_ENTRY(KeyingPanelOnScreen, args)
{
    if (args.size() != 1)
        return 2;
    const QVector<QImage> pictures = MediaDecoder::VideoFrames(args[0], 1);
    if (pictures.size() != 1)
        return 3;
    ZvMainConfiguration cfg;
    ZVInputFilter input(1, 1);
    input.SetName(QStringLiteral("input"), 1);
    input.Start();

    ZVMatting panel(nullptr);
    panel.CreateChannels();
    for (QAction* a : panel.MattingMenu()->actions())
        if (a->text() == QStringLiteral("通道1"))
            a->trigger();
    mixtest::FrameSink keyed;
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("matting-8"), &keyed);
    panel.move(0, 0);
    panel.show();
    if (!QTest::qWaitForWindowExposed(&panel))
        return 4;
    ZvFrameHolder picture = Bgra(pictures[0], 1);
    input.InputData(picture);

    QWidget* preview = panel.MattingPreview();
    auto* eyedropper = panel.findChild<QPushButton*>(QStringLiteral("m_pInhalerColorButton"));
    auto* swatch = panel.findChild<QPushButton*>(QStringLiteral("m_pColorButton"));
    const QPoint target = preview->mapToGlobal(QPoint(20, 20));
    const QPoint button = eyedropper->mapToGlobal(eyedropper->rect().center());
    bool ready = false;
    bool picked = false;
    QPair<int, int> last(-1, -1);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Ready once the preview shows the blue screen where the test will click.
        if (!ready) {
            const QImage spot = preview->screen()->grabWindow(0, target.x(), target.y(), 1, 1).toImage();
            if (!spot.isNull() && qBlue(spot.pixel(0, 0)) > 200 && qGreen(spot.pixel(0, 0)) < 60) {
                ready = true;
                Print(QStringLiteral("ready %1 %2 %3 %4").arg(button.x()).arg(button.y()).arg(target.x()).arg(target.y()));
            }
        }
        for (auto& a : keyed.Take()) {
            const QPair<int, int> now(AlphaAt(a.frame, QPoint(8, 8)), AlphaAt(a.frame, kFigure.center()));
            if (now != last) {
                last = now;
                Print(QStringLiteral("keyed %1 %2").arg(now.first).arg(now.second));
            }
        }
        if (!picked && panel.KeyColour() != QColor(0, 255, 0)) {
            picked = true;
            Print(QStringLiteral("picked %1 %2").arg(panel.KeyColour().name(), swatch->styleSheet()));
        }
    });
    poll.start(20);
    const int result = QApplication::exec();
    ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("matting-8"), &keyed);
    input.Stop();
    return result;
}

namespace {

// The child's lines, read as they come.
class PanelOnScreen
{
public:
    PanelOnScreen(const XvfbServer& x, const QString& clip)
    {
        m_child.setProcessEnvironment(x.ClientEnvironment());
        ChildEntry::Start(m_child, QStringLiteral("KeyingPanelOnScreen"), {clip});
    }
    ~PanelOnScreen() { m_child.TerminateAndWait(); }

    // Waits for a line starting with `prefix`; returns it (empty when none comes).
    QString WaitForLine(const QString& prefix, int timeoutMs = 30000)
    {
        QString found;
        WaitFor(
            [&] {
                Read();
                for (int i = 0; i < m_lines.size() && found.isEmpty(); ++i)
                    if (m_lines[i].startsWith(prefix))
                        found = m_lines.takeAt(i);
                return !found.isEmpty();
            },
            timeoutMs);
        return found;
    }

private:
    void Read()
    {
        m_buffer += m_child.readAllStandardOutput();
        int end;
        while ((end = m_buffer.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_buffer.left(end));
            m_buffer.remove(0, end + 1);
        }
    }

    ChildProcess m_child;
    QByteArray m_buffer;
    QStringList m_lines;
};

QString N(int v)
{
    return QString::number(v);
}

} // namespace

TEST(KeyingEyedropperXvfbTest, PickingTheBlueScreenFromThePreviewKeysItOut)
{
    // ffmpeg: a red figure on a blue screen, H.264 4:2:0.
    TempFolder folder;
    const QString clip = folder.FilePath(QStringLiteral("bluescreen.mp4"));
    ToolProcess::RunChecked(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         QStringLiteral("color=c=0x0000FF:s=%1x%2:r=10:d=1,drawbox=x=%3:y=%4:w=%5:h=%6:color=0xE02020:t=fill")
             .arg(kWidth)
             .arg(kHeight)
             .arg(kFigure.x())
             .arg(kFigure.y())
             .arg(kFigure.width())
             .arg(kFigure.height()),
         "-frames:v", "1", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", "-y", clip},
        120000);
    XvfbServer x;
    x.Start();
    PanelOnScreen panel(x, clip);
    const QString ready = panel.WaitForLine(QStringLiteral("ready "));
    ASSERT_FALSE(ready.isEmpty()) << "the preview never showed the blue screen";
    // Green is keyed until a colour is picked: the blue screen stays.
    EXPECT_EQ(panel.WaitForLine(QStringLiteral("keyed ")), QStringLiteral("keyed 255 255"));

    const QStringList at = ready.split(QLatin1Char(' '));
    x.XdoTool({QStringLiteral("mousemove"), at[1], at[2], QStringLiteral("click"), QStringLiteral("1")});
    x.XdoTool({QStringLiteral("mousemove"), at[3], at[4], QStringLiteral("click"), QStringLiteral("1")});
    const QString picked = panel.WaitForLine(QStringLiteral("picked "));
    ASSERT_FALSE(picked.isEmpty()) << "the eyedropper picked nothing";
    const QStringList fields = picked.split(QLatin1Char(' '));
    const QColor colour(fields[1]);
    EXPECT_GT(colour.blue(), 200) << qPrintable(picked);
    EXPECT_LT(colour.red(), 40) << qPrintable(picked);
    EXPECT_LT(colour.green(), 40) << qPrintable(picked);
    EXPECT_EQ(picked.section(QLatin1Char(' '), 2), QStringLiteral("QPushButton{background:%1;}").arg(fields[1]));
    EXPECT_EQ(panel.WaitForLine(QStringLiteral("keyed ")), QStringLiteral("keyed 0 255"))
        << "the blue screen is keyed out, the figure stays";
}
