#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"

#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <sched.h>
#include <memory>
#include <thread>

namespace {

ZvFrameHolder MakeBgra(int w, int h, QColor c)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = w;
    f->m_iHeight = h;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->AllocData(w * h * 4);
    for (int i = 0; i < w * h; ++i) {
        f->m_pData[i * 4 + 0] = uint8_t(c.blue());
        f->m_pData[i * 4 + 1] = uint8_t(c.green());
        f->m_pData[i * 4 + 2] = uint8_t(c.red());
        f->m_pData[i * 4 + 3] = 255;
    }
    return f;
}

ZvFrameHolder MakeI420(int w, int h, uint8_t y, uint8_t u, uint8_t v)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = w;
    f->m_iHeight = h;
    f->m_iPictureKind = ZV_PICTURE_YUV;
    f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    const int ySize = w * h, cSize = (w / 2) * (h / 2);
    f->AllocData(ySize + 2 * cSize);
    memset(f->m_pData, y, ySize);
    memset(f->m_pData + ySize, u, cSize);
    memset(f->m_pData + ySize + cSize, v, cSize);
    return f;
}

// The bounding box of the non-black pixels.
QRect LitArea(const QImage& img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xffffff) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Counts the paint events a widget receives.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Keeps the calling thread, and the threads it starts meanwhile, on the first processor it may
// use; gives it back all of them at the end.
class OneProcessor
{
public:
    OneProcessor()
    {
        if (sched_getaffinity(0, sizeof(m_before), &m_before) != 0)
            return;
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &m_before)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        m_ok = sched_setaffinity(0, sizeof(one), &one) == 0;
    }
    ~OneProcessor()
    {
        if (m_ok)
            sched_setaffinity(0, sizeof(m_before), &m_before);
    }
    bool Ok() const { return m_ok; }

private:
    cpu_set_t m_before;
    bool m_ok = false;
};

struct Preview {
    explicit Preview(int w, int h)
    {
        parent.resize(w, h);
        widget = std::make_unique<QD3DWidget>(&parent);
    }
    QImage Grab() { return widget->grab().toImage(); }
    QWidget parent;
    std::unique_ptr<QD3DWidget> widget;
};

} // namespace

TEST(PreviewWidget, FitsAndCentresThePictureOnBlack)
{
    struct Case {
        int widgetW, widgetH, frameW, frameH;
        QRect expected;
    } cases[] = {
        {640, 480, 1920, 1080, QRect(0, 60, 640, 360)},
        {640, 360, 720, 576, QRect(95, 0, 450, 360)},
        {320, 240, 320, 240, QRect(0, 0, 320, 240)},   // the widget's exact size: no margins
        {200, 100, 10, 100, QRect(95, 0, 10, 100)},
    };
    for (const Case& c : cases) {
        Preview p(c.widgetW, c.widgetH);
        ASSERT_EQ(p.widget->size(), QSize(c.widgetW, c.widgetH));
        p.widget->Render(MakeBgra(c.frameW, c.frameH, Qt::white));
        const QImage grabbed = p.Grab();
        ASSERT_EQ(grabbed.size(), QSize(c.widgetW, c.widgetH));
        EXPECT_EQ(LitArea(grabbed), c.expected) << c.frameW << "x" << c.frameH;
        EXPECT_EQ(LitArea(p.widget->Surface()), c.expected);
        EXPECT_EQ(grabbed.pixel(c.expected.center()), qRgb(255, 255, 255));
    }
}

TEST(PreviewWidget, ShowsBlackWithoutAFrameAndForUnreadableFrames)
{
    Preview p(64, 48);
    EXPECT_TRUE(LitArea(p.Grab()).isNull());

    ZvFrameHolder shortFrame = MakeBgra(64, 48, Qt::white);
    shortFrame->m_iLength = 64 * 48 * 4 - 1;  // one byte less than the picture needs
    p.widget->Render(shortFrame);
    EXPECT_TRUE(LitArea(p.Grab()).isNull());

    ZvFrameHolder unknown = MakeBgra(64, 48, Qt::white);
    unknown->m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    p.widget->Render(unknown);
    EXPECT_TRUE(LitArea(p.Grab()).isNull());

    p.widget->Render(ZvFrameHolder());  // a repaint only
    EXPECT_TRUE(LitArea(p.Grab()).isNull());
}

TEST(PreviewWidget, FollowsAChannelThatSwitchesBetweenYuvAndBgra)
{
    Preview p(64, 64);
    p.widget->Render(MakeI420(64, 64, 81, 90, 240));  // red
    QRgb px = p.Grab().pixel(32, 32);
    EXPECT_GT(qRed(px), 200);
    EXPECT_LT(qGreen(px), 60);

    p.widget->Render(MakeBgra(64, 64, QColor(0, 255, 0)));
    EXPECT_EQ(p.Grab().pixel(32, 32), qRgb(0, 255, 0));

    p.widget->Render(MakeI420(64, 64, 41, 240, 110));  // blue
    px = p.Grab().pixel(32, 32);
    EXPECT_GT(qBlue(px), 200);
    EXPECT_LT(qRed(px), 60);
}

TEST(PreviewWidget, DeinterlaceAveragesOnlyOddRowsWithARowBelow)
{
    Preview p(8, 4);
    ZvFrameHolder f = MakeBgra(8, 4, Qt::black);
    const uint8_t rowValue[4] = {10, 200, 100, 30};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            for (int b = 0; b < 3; ++b)
                f->m_pData[(y * 8 + x) * 4 + b] = rowValue[y];
    f->m_bDeinterlace = true;
    p.widget->Render(f);
    const QImage s = p.widget->Surface();
    EXPECT_EQ(qBlue(s.pixel(3, 0)), 10);
    EXPECT_EQ(qBlue(s.pixel(3, 1)), 55);   // (10 + 100) / 2
    EXPECT_EQ(qBlue(s.pixel(3, 2)), 100);
    EXPECT_EQ(qBlue(s.pixel(3, 3)), 30);   // no row below: unchanged

    f->m_bDeinterlace = false;
    p.widget->Render(f);
    EXPECT_EQ(qBlue(p.widget->Surface().pixel(3, 1)), 200);
}

TEST(PreviewQueue, DrawsTheNewestFrameOnItsOwnAndKeepsItShown)
{
    QWidget parent;
    parent.resize(160, 120);
    auto queue = std::make_unique<ZvPlayerQueue>(3, &parent);
    QD3DWidget* widget = queue->Widget();
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->parentWidget(), &parent);
    EXPECT_EQ(widget->size(), QSize(160, 120));

    queue->SetFrame(MakeBgra(320, 120, Qt::red));
    ASSERT_TRUE(zvtest::WaitFor([&] { return LitArea(widget->Surface()) == QRect(0, 30, 160, 60); }, 10000));

    // A newer frame replaces it; with no further frames it stays on screen.
    queue->SetFrame(MakeBgra(160, 120, Qt::blue));
    ASSERT_TRUE(zvtest::WaitFor([&] { return widget->Surface().pixel(0, 0) == qRgb(0, 0, 255); }, 10000));
    EXPECT_EQ(widget->grab().toImage().pixel(80, 60), qRgb(0, 0, 255));
    queue.reset();  // stops the render thread and deletes the widget
    EXPECT_TRUE(parent.findChildren<QD3DWidget*>().isEmpty());
}

TEST(PreviewQueue, TornDownOffTheGuiThreadLeavesTheWidgetToTheGuiThread)
{
    // A player living on its own Qt thread may be deleted there; its preview widget must still
    // be destroyed on the GUI thread.
    QWidget parent;
    parent.resize(64, 48);
    auto queue = std::make_unique<ZvPlayerQueue>(3, &parent);
    QPointer<QD3DWidget> widget = queue->Widget();
    QThread* destroyedOn = nullptr;
    QObject::connect(widget.data(), &QObject::destroyed, [&destroyedOn] { destroyedOn = QThread::currentThread(); });
    queue->SetFrame(MakeBgra(64, 48, Qt::red));
    ASSERT_TRUE(zvtest::WaitFor([&] { return widget->Surface().pixel(0, 0) == qRgb(255, 0, 0); }, 10000));

    std::thread([&queue] { queue.reset(); }).join();
    // What the GUI thread's event loop does with deferred deletions.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
    EXPECT_EQ(destroyedOn, QThread::currentThread());
    EXPECT_TRUE(parent.findChildren<QD3DWidget*>().isEmpty());
}

TEST(PreviewQueue, PaintsEachPictureOnceAndRedrawsOnlyASurfaceThatLostIt)
{
    QWidget parent;
    parent.resize(160, 120);
    auto queue = std::make_unique<ZvPlayerQueue>(3, &parent);
    QD3DWidget* widget = queue->Widget();
    ASSERT_NE(widget, nullptr);
    PaintCount count(widget);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    ASSERT_TRUE(zvtest::WaitFor([&] { return count.paints > 0; }, 10000));  // shown black
    const int shown = count.paints;

    // Each picture is drawn and painted once, however often the render thread looks for work
    // while no new one comes.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    for (int i = 0; i < 4; ++i) {
        queue->SetFrame(MakeBgra(160, 120, colours[i]));
        ASSERT_TRUE(zvtest::WaitFor(
            [&] { return widget->Surface().pixel(80, 60) == colours[i].rgb() && count.paints == shown + i + 1; },
            10000))
            << "picture " << i << ": " << count.paints - shown << " paints";
        const uint64_t passes = queue->RenderPasses();
        ASSERT_TRUE(zvtest::WaitFor([&] { return queue->RenderPasses() >= passes + 3; }, 10000));
        EXPECT_EQ(queue->PicturesDrawn(), uint64_t(i + 1));
        EXPECT_EQ(count.paints, shown + i + 1) << "picture " << i;
    }
    EXPECT_EQ(queue->PicturesGiven(), 4u);

    // A resize clears the surface: the last picture comes back without being given again.
    widget->setFixedSize(120, 90);
    ASSERT_TRUE(zvtest::WaitFor([&] { return widget->Surface().pixel(60, 45) == QColor(Qt::yellow).rgb(); }, 10000));
    EXPECT_EQ(widget->Surface().size(), QSize(120, 90));
    EXPECT_EQ(queue->PicturesDrawn(), 5u);
    EXPECT_EQ(queue->PicturesGiven(), 4u);
}

TEST(PreviewQueue, APictureOnTheSurfaceIsAlreadyCounted)
{
    // The test looks at the surface as closely as it can while the render thread draws: the
    // moment a picture shows, the count must include it. The render thread and the test share
    // one processor, as threads do on a busy machine: the test, woken as the render thread lets
    // go of the surface, may run before the render thread goes on.
    const OneProcessor shared;
    ASSERT_TRUE(shared.Ok());
    QWidget parent;
    parent.resize(16, 12);
    auto queue = std::make_unique<ZvPlayerQueue>(3, &parent);  // its thread takes the test's processor
    QD3DWidget* widget = queue->Widget();
    const QColor colours[] = {Qt::red, Qt::blue};
    int behind = 0;
    for (int i = 0; i < 150; ++i) {
        const QColor& colour = colours[i % 2];
        queue->SetFrame(MakeBgra(16, 12, colour));
        uint64_t countedWhenShown = 0;
        ASSERT_TRUE(zvtest::WaitFor(
            [&] {
                if (widget->Surface().pixel(8, 6) != colour.rgb())
                    return false;
                countedWhenShown = queue->PicturesDrawn();
                return true;
            },
            10000, 0))
            << "picture " << i << " never shown";
        if (countedWhenShown != uint64_t(i + 1))
            ++behind;
        ASSERT_TRUE(zvtest::WaitFor([&] { return queue->PicturesDrawn() == uint64_t(i + 1); }, 10000))
            << "picture " << i << ": " << queue->PicturesDrawn() << " drawn";
    }
    EXPECT_EQ(behind, 0) << "pictures shown before they were counted";
}
