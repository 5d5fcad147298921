// The CG overlay filter and the page resolution thread: pages sent over the
// event bus are resolved on the CG thread and drawn onto every bus picture
// until cancelled or cleared; animations run in frame counts; live-channel
// layers show their channel's latest picture, cropped.
#include "cg/CGBinaryJson.h"
#include "cg/CGPageObject.h"
#include "cg/MyZVCGGlobalThread.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGChannel.h"
#include "cg/ZVCGJsonThread.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZvCGChannelPicture.h"
#include "cg/ZvCGProcessFilter.h"
#include "core/EventManager.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <memory>
#include <vector>

using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr QRgb kBackground = 0x00204060u; // alpha 0 on purpose: the filter makes frames opaque

QJsonObject TextLayer(const QString& text, int x, int y, const QString& colour, QJsonArray cartoons = {})
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", "t"}, {"Layer_Index", 1}, {"type", 2}, {"x", x}, {"y", y},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", colour}, {"zt", "宋体"}, {"bondsize", 40}, {"alignment", 132},
                                    {"Word", text}, {"direction", true}}},
        {"CartoonArray", cartoons}};
}

QJsonObject ChannelLayer(int channel, QRect crop, QSize resolution, QRect place)
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", "c"}, {"Layer_Index", 1}, {"type", 4}, {"x", place.x()},
                                {"y", place.y()}, {"width", place.width()}, {"height", place.height()},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"channel", channel}, {"channelx", crop.x()}, {"channely", crop.y()},
                                    {"channelw", crop.width()}, {"channelh", crop.height()},
                                    {"channelresolutionw", resolution.width()},
                                    {"channelresolutionh", resolution.height()}}},
        {"CartoonArray", QJsonArray()}};
}

QJsonObject Cartoon(int type, int seconds)
{
    return QJsonObject{{"cartoonindex", "1"}, {"duration", QString::number(seconds)}, {"delaytime", "0"},
                       {"repeat", "1"},      {"effecttype", QString::number(type)},  {"effectargs", QJsonObject()},
                       {"preview", true},    {"isdetach", false}};
}

QByteArray PageBytes(const QString& name, const QJsonArray& layers)
{
    return CGBinaryJsonFromObject(QJsonObject{{"CG_Name", name}, {"LayerS", layers}});
}

ZvFrameHolder BusFrame(QRgb fill = kBackground)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iPictureKind = ZV_PICTURE_RGB32;
    frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
    frame->m_iWidth = kWidth;
    frame->m_iHeight = kHeight;
    frame->AllocData(kWidth * kHeight * 4);
    auto* pixels = reinterpret_cast<QRgb*>(frame->m_pData);
    std::fill(pixels, pixels + kWidth * kHeight, fill);
    return frame;
}

QImage View(const ZvFrameHolder& frame)
{
    return QImage(frame->m_pData, frame->m_iWidth, frame->m_iHeight, frame->m_iWidth * 4, QImage::Format_ARGB32)
        .copy();
}

// The bounding box of the pixels that differ from the (opaque) background.
QRect Ink(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((row[x] & 0xFFFFFFu) != (kBackground & 0xFFFFFFu))
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

QImage Draw(ZvCGProcessFilter& filter)
{
    ZvFrameHolder frame = BusFrame();
    if (filter.HasPendingData())
        filter.ProcessFrame(frame);
    return View(frame);
}

class CGOverlayFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::ResetCgStore(kWidth, kHeight, 25);
        m_pgm = std::make_unique<ZvCGProcessFilter>("PGM", kWidth, kHeight, 4, 25, true, true, 19999);
        m_pvm = std::make_unique<ZvCGProcessFilter>("PVM", kWidth, kHeight, 4, 25, false, false, 19999);
    }
    void TearDown() override
    {
        emit EventManager::instance()->SignalClearAllCG();
        m_pgm.reset();
        m_pvm.reset();
    }

    // Sends a page to PGM and waits until it has arrived.
    QUuid SendToProgramme(const QByteArray& page)
    {
        const QUuid id = QUuid::createUuid();
        const int before = m_pgm->GetPages().size();
        emit EventManager::instance()->inputPGMCGSend(page, id);
        EXPECT_TRUE(WaitFor([&] { return m_pgm->GetPages().size() > before; }, 5000));
        return id;
    }

    std::unique_ptr<ZvCGProcessFilter> m_pgm;
    std::unique_ptr<ZvCGProcessFilter> m_pvm;
};

} // namespace

TEST_F(CGOverlayFilterTest, APageIsDrawnFromItsArrivalUntilItIsCancelled)
{
    // Without a page the mixer does not call the filter; a frame it does hand
    // over comes back opaque and otherwise unchanged.
    EXPECT_FALSE(m_pgm->HasPendingData());
    ZvFrameHolder plain = BusFrame();
    m_pgm->ProcessFrame(plain);
    EXPECT_EQ(View(plain).pixel(5, 5), kBackground | 0xFF000000u);

    const QUuid id = QUuid::createUuid();
    emit EventManager::instance()->inputPGMCGSend(
        PageBytes("title", {TextLayer("ZV TITLE", 100, 200, "#ffff00")}), id);
    EXPECT_TRUE(m_pgm->HasPendingData()); // listed at once, drawn once resolved
    EXPECT_TRUE(Ink(Draw(*m_pgm)).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return m_pgm->GetPages().size() == 1; }, 5000));

    const QImage drawn = Draw(*m_pgm);
    const QRect ink = Ink(drawn);
    ZVCGSubItem* layer = m_pgm->GetPages()[0]->GetItems()[0];
    const QRect box(layer->GetPos(), layer->GetSize().toSize());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.contains(ink)) << "ink outside the layer";
    EXPECT_EQ(drawn.pixel(ink.center()) >> 24, 0xFFu);
    // The page on the preview bus stays away from PVM.
    EXPECT_FALSE(m_pvm->HasPendingData());

    emit EventManager::instance()->inputPGMCGCancle(id);
    EXPECT_FALSE(m_pgm->HasPendingData());
    EXPECT_TRUE(Ink(Draw(*m_pgm)).isEmpty());
}

TEST_F(CGOverlayFilterTest, SendsCancelsAndClearsReachOnlyTheirBus)
{
    // Cancelled before it was resolved: it never appears.
    const QUuid early = QUuid::createUuid();
    emit EventManager::instance()->inputPGMCGSend(PageBytes("early", {TextLayer("A", 10, 10, "#ffffff")}), early);
    emit EventManager::instance()->inputPGMCGCancle(early);
    EXPECT_FALSE(m_pgm->HasPendingData());

    // A cancel of an unknown id and a cancel sent to the other bus do nothing.
    const QUuid id = SendToProgramme(PageBytes("p", {TextLayer("B", 10, 10, "#ffffff")}));
    emit EventManager::instance()->inputPGMCGCancle(QUuid::createUuid());
    emit EventManager::instance()->inputPVMCGCancle(id);
    EXPECT_EQ(m_pgm->GetPageCount(), 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_pgm->GetPageCount(), 1); // the early page was dropped on arrival

    // The preview bus takes its own sends; PGM ignores them.
    emit EventManager::instance()->inputPVMCGSend(PageBytes("v", {TextLayer("C", 10, 10, "#ffffff")}),
                                                  QUuid::createUuid());
    ASSERT_TRUE(WaitFor([&] { return m_pvm->GetPages().size() == 1; }, 5000));
    EXPECT_EQ(m_pgm->GetPageCount(), 1);
    m_pvm->SlotsPGMCG(PageBytes("w", {}), QUuid::createUuid()); // a PGM send on the preview instance
    EXPECT_EQ(m_pvm->GetPageCount(), 1);

    emit EventManager::instance()->SignalClearAllCG();
    EXPECT_FALSE(m_pgm->HasPendingData());
    EXPECT_FALSE(m_pvm->HasPendingData());
}

TEST_F(CGOverlayFilterTest, TheLaterPageCoversTheEarlierAndClocksRunInFrames)
{
    // The same text twice at the same place: where the glyphs are solid the
    // green page sent second hides the red one completely.
    SendToProgramme(PageBytes("red", {TextLayer("HHHH", 50, 50, "#ff0000")}));
    SendToProgramme(PageBytes("green", {TextLayer("HHHH", 50, 50, "#00ff00")}));
    const QImage drawn = Draw(*m_pgm);
    ASSERT_FALSE(Ink(drawn).isEmpty());
    int solidRed = 0;
    int solidGreen = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const QRgb p = drawn.pixel(x, y);
            solidRed += qRed(p) == 255 && qGreen(p) == 0;
            solidGreen += qGreen(p) == 255 && qRed(p) == 0;
        }
    }
    EXPECT_EQ(solidRed, 0);
    EXPECT_GT(solidGreen, 50);

    // Every drawn frame moves each page on by 1000 / 25 ms.
    for (int i = 1; i < 10; ++i)
        Draw(*m_pgm);
    for (ZVCG* page : m_pgm->GetPages())
        EXPECT_EQ(page->GetPlayTime(), 400u);
}

TEST_F(CGOverlayFilterTest, AFlyInLayerEntersFrameByFrame)
{
    // Fly in from the left over 2 s: the layer's centre runs from -w/2 to its
    // own centre, in whole pixels per frame of 40 ms.
    SendToProgramme(PageBytes("fly", {TextLayer("FLY", 300, 150, "#ffffff", {Cartoon(101, 2)})}));
    ZVCGSubItem* layer = m_pgm->GetPages()[0]->GetItems()[0];
    const QPoint pos = layer->GetPos();
    const QSize size = layer->GetSize().toSize();
    const double centreX = pos.x() + size.width() / 2.0;
    const int distance = int(centreX + size.width() / 2.0);
    for (int frame = 1; frame <= 60; ++frame) {
        const QRect ink = Ink(Draw(*m_pgm));
        if (frame != 1 && frame != 10 && frame != 25 && frame != 50 && frame != 60)
            continue;
        SCOPED_TRACE(frame);
        const int ms = std::min(frame * 40, 2000);
        const double left = -size.width() + distance * (ms / 2000.0);
        const QRectF expected(left, pos.y(), size.width(), size.height());
        if (expected.right() <= 0) {
            EXPECT_TRUE(ink.isEmpty());
            continue;
        }
        if (expected.left() >= 0)
            ASSERT_FALSE(ink.isEmpty()); // wholly inside: the text is there
        if (ink.isEmpty())
            continue; // only the layer's empty margin has entered yet
        EXPECT_TRUE(expected.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << ink.x() << " vs " << left;
    }
}

TEST_F(CGOverlayFilterTest, ALiveChannelLayerShowsItsCroppedChannel)
{
    ZvCGChannelPicture* two = m_pgm->GetChannelPicture(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(m_pgm->GetChannelPicture(5), nullptr);

    // Channel 2 delivers a picture, left half red and right half blue. Before a
    // layer shows it, nothing is converted.
    ZvFrameHolder channel = BusFrame();
    channel->m_llChannel = 2;
    QImage picture = QImage(channel->m_pData, kWidth, kHeight, kWidth * 4, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    for (int y = 0; y < kHeight; ++y)
        for (int x = kWidth / 2; x < kWidth; ++x)
            picture.setPixel(x, y, qRgb(0, 0, 255));
    m_pgm->InputData(channel);
    EXPECT_TRUE(two->picture.isNull());

    const QRect place(100, 60, 160, 90);
    SendToProgramme(PageBytes("live", {ChannelLayer(2, QRect(kWidth / 2, 0, kWidth / 2, kHeight),
                                                     QSize(kWidth, kHeight), place),
                                       ChannelLayer(2, QRect(0, 0, kWidth, kHeight), QSize(1280, 720),
                                                    QRect(400, 60, 160, 90))}));
    EXPECT_EQ(two->users, 2);
    EXPECT_TRUE(Ink(Draw(*m_pgm)).isEmpty()); // no picture yet: the layer shows nothing

    m_pgm->InputData(channel);
    ASSERT_FALSE(two->picture.isNull());
    const QImage drawn = Draw(*m_pgm);
    EXPECT_EQ(Ink(drawn), place | QRect(400, 60, 160, 90));
    // The right half, scaled into the layer.
    EXPECT_EQ(drawn.pixel(place.topLeft() + QPoint(2, 2)), qRgb(0, 0, 255));
    EXPECT_EQ(drawn.pixel(place.bottomRight() - QPoint(2, 2)), qRgb(0, 0, 255));
    // A whole-resolution crop shows the whole picture whatever its real size.
    EXPECT_EQ(drawn.pixel(402, 62), qRgb(255, 0, 0));
    EXPECT_EQ(drawn.pixel(557, 147), qRgb(0, 0, 255));

    // Frames of channel 0 or out of range are ignored.
    channel->m_llChannel = 0;
    EXPECT_EQ(m_pgm->InputData(channel), 0);
    channel->m_llChannel = 5;
    EXPECT_EQ(m_pgm->InputData(channel), 0);

    emit EventManager::instance()->SignalClearAllCG();
    EXPECT_TRUE(WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(two->mutex);
            return two->users == 0;
        },
        5000));
}

TEST_F(CGOverlayFilterTest, ConvertsPlanarChannelPicturesToOpaqueBgra)
{
    ZvFrameHolder yuv = CreateFrameHolder();
    yuv->m_iMediaType = ZV_MEDIA_VIDEO;
    yuv->m_iPictureKind = ZV_PICTURE_YUV;
    yuv->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    yuv->m_iWidth = 64;
    yuv->m_iHeight = 32;
    yuv->AllocData(64 * 32 * 3 / 2);
    std::memset(yuv->m_pData, 235, 64 * 32);          // white luma
    std::memset(yuv->m_pData + 64 * 32, 128, 64 * 32 / 2); // neutral chroma
    const QImage converted = ZvCGProcessFilter::ConvertToARGB32(*yuv);
    ASSERT_EQ(converted.size(), QSize(64, 32));
    EXPECT_GT(qRed(converted.pixel(10, 10)), 240);
    EXPECT_EQ(qAlpha(converted.pixel(10, 10)), 255);

    yuv->m_iLength = 10; // too short for its size
    EXPECT_TRUE(ZvCGProcessFilter::ConvertToARGB32(*yuv).isNull());
}

TEST(CGResolutionThreadTest, PagesComeBackInOrderWithRisingIndices)
{
    zvtest::ResetCgStore(640, 360, 25);
    std::vector<std::pair<QUuid, ZVCG*>> arrived;
    std::vector<std::unique_ptr<ZVCGJsonThread>> handles;
    QObject receiver;
    const QByteArray pages[] = {
        PageBytes("three", {TextLayer("a", 0, 0, "#ffffff"), TextLayer("b", 0, 0, "#ffffff"),
                            TextLayer("c", 0, 0, "#ffffff")}),
        QByteArray("not binary json"),
        PageBytes("one", {TextLayer("d", 0, 0, "#ffffff")}),
    };
    std::vector<QUuid> ids;
    for (const QByteArray& bytes : pages) {
        ids.push_back(QUuid::createUuid());
        auto* handle = new ZVCGJsonThread(bytes, ids.back(), "label");
        QObject::connect(handle, &ZVCGJsonThread::signalResolveCGReady, &receiver,
                         [&](ZVCG* page, QUuid id, QString label, void* user) {
                             EXPECT_EQ(label, "label");
                             EXPECT_EQ(page->thread(), MyZVCGGlobalThread::GetInstance()->GetThread());
                             static_cast<ZVCGJsonThread*>(user)->deleteLater();
                             arrived.emplace_back(id, page);
                         });
        emit handle->signalBeginResolve();
    }
    ASSERT_TRUE(WaitFor([&] { return arrived.size() == 3; }, 5000));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(arrived[i].first, ids[i]);
    EXPECT_EQ(arrived[1].second->GetIndex(), arrived[0].second->GetIndex() + 1);
    EXPECT_EQ(arrived[2].second->GetIndex(), arrived[0].second->GetIndex() + 2);
    EXPECT_EQ(arrived[0].second->GetName(), "three");
    std::vector<int> indices;
    for (ZVCGSubItem* layer : arrived[0].second->GetItems())
        indices.push_back(layer->GetLayerIndex());
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(arrived[1].second->GetName().isEmpty());
    EXPECT_TRUE(arrived[1].second->GetItems().isEmpty());

    // Deleted on the CG thread.
    QPointer<ZVCG> watched = arrived[0].second;
    for (auto& a : arrived)
        PostDestroyCG(a.second);
    PostDestroyCG(nullptr);
    EXPECT_TRUE(WaitFor([&] { return watched.isNull(); }, 5000));
}

TEST_F(CGOverlayFilterTest, PagesComeAndGoWhileAFrameThreadDrawsAndAPlayerDelivers)
{
    // The mixer's frame thread draws, a channel player delivers channel 2, and
    // the GUI thread sends, refreshes and cancels pages with text, animations
    // and a live-channel layer. Nothing may crash, and widgets change only on
    // the GUI thread (checked by ThreadSanitizer builds).
    std::atomic<bool> stop{false};
    std::atomic<int> drawn{0};
    std::thread frames([&] {
        while (!stop.load()) {
            ZvFrameHolder frame = BusFrame();
            if (m_pgm->HasPendingData())
                m_pgm->ProcessFrame(frame);
            ++drawn;
        }
    });
    std::thread player([&] {
        while (!stop.load()) {
            ZvFrameHolder channel = BusFrame(0xFF00FF00u);
            channel->m_llChannel = 2;
            m_pgm->InputData(channel);
            QThread::msleep(5);
        }
    });
    const QByteArray page = PageBytes(
        "busy", {TextLayer("A", 20, 20, "#ffffff", {Cartoon(101, 1)}), TextLayer("B", 200, 20, "#ff0000", {Cartoon(109, 2)}),
                 ChannelLayer(2, QRect(0, 0, kWidth, kHeight), QSize(kWidth, kHeight), QRect(300, 150, 160, 90))});
    for (int round = 0; round < 15; ++round) {
        const QUuid id = QUuid::createUuid();
        emit EventManager::instance()->inputPGMCGSend(page, id);
        const int before = drawn.load();
        EXPECT_TRUE(WaitFor([&] { return m_pgm->GetPages().size() == 1 && drawn.load() > before + 5; }, 20000))
            << "round " << round << ": the page did not go on air and get drawn";
        if (round % 3 == 0) { // refresh on air: a cancel followed by a new send
            emit EventManager::instance()->inputPGMCGCancle(id);
            emit EventManager::instance()->inputPGMCGSend(page, id);
            EXPECT_TRUE(WaitFor([&] { return m_pgm->GetPages().size() == 1; }, 5000))
                << "round " << round << ": the refreshed page is not on air";
        }
        emit EventManager::instance()->inputPGMCGCancle(id);
    }
    stop.store(true);
    frames.join();
    player.join();
    EXPECT_GT(drawn.load(), 15);
    EXPECT_FALSE(m_pgm->HasPendingData());
    EXPECT_TRUE(WaitFor(
        [&] {
            ZvCGChannelPicture* channel = m_pgm->GetChannelPicture(2);
            std::lock_guard<std::mutex> lock(channel->mutex);  // the title thread lets go of it
            return channel->users == 0;
        },
        5000));
}
