// The graphics-card output on the offscreen platform: what it composes for one view and for a
// grid of cells, and the window that shows it.
#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "output/QGraphicsCardOutputWindow.h"
#include "output/ZvGraphicsCardFilter.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Bgra {
    uint8_t b, g, r, a;
    // Scaling may round a full channel down by a few steps.
    bool operator==(const Bgra& o) const
    {
        return std::abs(b - o.b) <= 8 && std::abs(g - o.g) <= 8 && std::abs(r - o.r) <= 8;
    }
};
const Bgra kBlack{0, 0, 0, 255};
const Bgra kRed{0, 0, 255, 255};
const Bgra kGreen{0, 255, 0, 255};

std::ostream& operator<<(std::ostream& os, const Bgra& c)
{
    return os << "(b" << int(c.b) << " g" << int(c.g) << " r" << int(c.r) << ")";
}

ZvFrameHolder SolidPicture(int width, int height, Bgra colour, int channel)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_llChannel = channel;
    f->AllocData(width * height * 4);
    for (int i = 0; i < width * height; ++i) std::memcpy(f->m_pData + i * 4, &colour, 4);
    return f;
}

Bgra At(const ZvFrameHolder& f, int x, int y)
{
    Bgra c;
    std::memcpy(&c, f->m_pData + (size_t(y) * size_t(f->m_iWidth) + size_t(x)) * 4, 4);
    return c;
}

ZvDisplayView View(int channel, int x, int y, int w, int h)
{
    ZvDisplayView v;
    v.Channel = channel;
    v.X = x;
    v.Y = y;
    v.Width = w;
    v.Height = h;
    return v;
}

class GraphicsCardOutputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        output.SetName(QStringLiteral("Display"), 1);
        output.SetScreen(1);
        ASSERT_EQ(output.Start(), 0) << "the offscreen platform has one screen";
        ASSERT_TRUE(output.IsRunning());
    }
    void Feed(ZvFrameHolder frame) { ASSERT_EQ(output.InputData(frame), 0); }

    ZvGraphicsCardFilter output;
};

TEST_F(GraphicsCardOutputTest, OneViewFillsTheScreenAndKeepsTheAspectRatio)
{
    struct Case {
        const char* name;
        int width, height;   // programme picture
        int barLeft;         // black columns on each side of a 1920 x 1080 screen
    };
    for (const Case& c : {Case{"1280 x 720 scaled by 1.5", 1280, 720, 0}, Case{"4:3 centred", 640, 480, 240}}) {
        SCOPED_TRACE(c.name);
        Feed(SolidPicture(c.width, c.height, kRed, 0));
        output.SetLayout(1920, 1080, {View(0, 0, 0, 1920, 1080)});
        const ZvFrameHolder screen = output.ComposeOutput();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->m_iWidth, 1920);
        EXPECT_EQ(screen->m_iHeight, 1080);
        EXPECT_EQ(screen->m_iPixelFormat, ZV_PIXFMT_BGRA);
        EXPECT_EQ(At(screen, 960, 540), kRed);
        EXPECT_EQ(At(screen, c.barLeft, 0), kRed);
        EXPECT_EQ(At(screen, 1919 - c.barLeft, 1079), kRed);
        if (c.barLeft) {
            EXPECT_EQ(At(screen, c.barLeft - 1, 540), kBlack);
            EXPECT_EQ(At(screen, 1920 - c.barLeft, 540), kBlack);
        }
    }
}

TEST_F(GraphicsCardOutputTest, OneViewOfAnEmptySlotShowsNothingAndOtherChannelsDrawNothing)
{
    output.SetLayout(800, 600, {View(3, 0, 0, 800, 600)});
    EXPECT_FALSE(output.ComposeOutput()) << "nothing to present while the slot is empty";
    for (int channel : {-1, 6, 9}) {
        SCOPED_TRACE(channel);
        output.SetLayout(800, 600, {View(channel, 0, 0, 800, 600)});
        const ZvFrameHolder screen = output.ComposeOutput();
        ASSERT_TRUE(screen);
        EXPECT_EQ(At(screen, 400, 300), kBlack);
    }
}

TEST_F(GraphicsCardOutputTest, GridCellsAreFittedBlendedAndClipped)
{
    Feed(SolidPicture(320, 180, kRed, 1));
    Feed(SolidPicture(320, 240, kGreen, 2));
    // Channel 4 never delivered; -1 and 6 are no channel; the last cell hangs over the edge.
    output.SetLayout(800, 600, {View(1, 0, 0, 400, 300), View(4, 400, 0, 400, 300), View(-1, 0, 300, 400, 300),
                                View(6, 0, 300, 400, 300), View(2, 600, 400, 400, 300)});
    const ZvFrameHolder screen = output.ComposeOutput();
    ASSERT_TRUE(screen);
    // 16:9 into 400 x 300: 400 x 225 centred, black bands above and below.
    EXPECT_EQ(At(screen, 200, 150), kRed);
    EXPECT_EQ(At(screen, 200, 20), kBlack);
    EXPECT_EQ(At(screen, 200, 280), kBlack);
    EXPECT_EQ(At(screen, 600, 150), kBlack) << "a channel without a picture stays black";
    EXPECT_EQ(At(screen, 200, 450), kBlack) << "no channel draws nothing";
    // The clipped cell: 4:3 fills it; only the part on the screen is drawn.
    EXPECT_EQ(At(screen, 700, 500), kGreen);
    EXPECT_EQ(At(screen, 799, 599), kGreen);
    EXPECT_EQ(At(screen, 599, 500), kBlack);
    EXPECT_EQ(At(screen, 700, 399), kBlack);
}

TEST_F(GraphicsCardOutputTest, TakesVideoOfTheSixPlayersOnlyAndShowsItInItsWindow)
{
    ZvFrameHolder audio = CreateFrameHolder();
    audio->m_iMediaType = ZV_MEDIA_AUDIO;
    EXPECT_EQ(output.InputData(audio), -1);
    ZvFrameHolder stray = SolidPicture(16, 16, kGreen, 7);
    EXPECT_EQ(output.InputData(stray), 0) << "accepted and ignored";
    for (int i = 0; i < ZvGraphicsCardFilter::kSlotCount; ++i) EXPECT_FALSE(output.SlotPicture(i));

    // The window covers the monitor and the render thread presents the programme in it.
    QGraphicsCardOutputWindow* window = output.Window();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    const QSize screenSize = QApplication::primaryScreen()->size();
    EXPECT_EQ(window->size(), screenSize);
    output.SetLayout(screenSize.width(), screenSize.height(), {View(5, 0, 0, screenSize.width(), screenSize.height())});
    Feed(SolidPicture(64, 36, kGreen, 5));
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            ZvPlayerQueue* presenter = window->Presenter();
            if (!presenter || !presenter->Widget()) return false;
            const QImage shown = presenter->Widget()->Surface();
            if (shown.isNull()) return false;
            const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
            return centre.green() > 240 && centre.red() < 16 && centre.blue() < 16;
        },
        10000));

    // The system close command does nothing; "退出" asks the main window to stop the output.
    window->close();
    EXPECT_TRUE(window->isVisible());
    {
        const std::unique_ptr<QMenu> menu(window->CreateContextMenu());
        ASSERT_EQ(menu->actions().size(), 1);
        EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("退出"));
        EXPECT_EQ(menu->parent(), nullptr) << "the window's deletion must not take the menu with it";
    }
    // The request stops the output as the main window does, deleting the window: chosen in the
    // running menu, the stop comes once, after the window's menu call has returned (neither from
    // inside the menu's exec() nor straight after it, while the window's handler still runs).
    int stopRequests = 0;
    bool inMenuCall = false;
    bool stoppedInMenuCall = false;
    // The connection ends with `context`, also when an assertion ends the test early.
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::inputDisplayCardStop, &context,
                     [&](const OutputEvents::DisplayCardStop&) {
                         ++stopRequests;
                         stoppedInMenuCall = inMenuCall;
                         output.Stop();
                     });
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            chooser.stop();
            QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        }
    });
    chooser.start(10);
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("Display"), 1), &output);
    QObject menuCaller;
    QMetaObject::invokeMethod(
        &menuCaller,
        [&] {
            inMenuCall = true;
            window->ShowContextMenu(QPoint(10, 10));
            inMenuCall = false;
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(zvtest::WaitFor([&] { return stopRequests > 0; }, 10000));
    EXPECT_EQ(stopRequests, 1);
    EXPECT_FALSE(stoppedInMenuCall);
    EXPECT_FALSE(output.IsRunning());
    EXPECT_FALSE(output.Window());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("Display"), 1), nullptr);
    ZvFrameHolder late = SolidPicture(16, 16, kRed, 0);
    EXPECT_EQ(output.InputData(late), -1) << "stopped";
}

} // namespace
