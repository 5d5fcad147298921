// The channel strips of the real main window, end to end: two channels of a project play
// ffmpeg-made files (red, blue, green) through the strips' own sources and players; the operator
// clicks a strip's picture to preview it and double clicks it to take it to programme. The test
// looks at the buses' links and at what the preview mixer PVM-5 and the programme mixer PGM-0
// compose.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPVMChannel.h"
#include "mixing/ZVPVMFilter.h"
#include "platform/ZvInstanceMutex.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace {

using zvtest::MediaFixtures;
using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 20000;

// What the middle of a picture shows: 'R' red, 'B' blue, 'G' green, 'K' black, '?' anything else.
char Shows(const CFrameHolder& p)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    const int w = p.m_iWidth, h = p.m_iHeight;
    for (int y = h * 40 / 100; y < h * 60 / 100; y += 2) {
        for (int x = w * 40 / 100; x < w * 60 / 100; x += 2, ++n) {
            if (p.m_iPixelFormat == ZV_PIXFMT_YUV420P) {
                const int cw = (w + 1) / 2, ch = (h + 1) / 2;
                const double Y = p.m_pData[y * w + x];
                const double U = p.m_pData[w * h + (y / 2) * cw + x / 2] - 128.0;
                const double V = p.m_pData[w * h + cw * ch + (y / 2) * cw + x / 2] - 128.0;
                r += Y + 1.402 * V;
                g += Y - 0.344 * U - 0.714 * V;
                b += Y + 1.772 * U;
            } else {
                const uint8_t* px = p.m_pData + (size_t(y) * w + x) * 4;
                b += px[0];
                g += px[1];
                r += px[2];
            }
        }
    }
    r /= n, g /= n, b /= n;
    if (r < 40 && g < 40 && b < 40)
        return 'K';
    if (r > g + 100 && r > b + 100)
        return 'R';
    if (b > r + 100 && b > g + 100)
        return 'B';
    if (g > r + 100 && g > b + 100)
        return 'G';
    return '?';
}

// Remembers what the latest pictures passing a point of the graph show.
class PictureTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
            return 0;
        const char shows = Shows(*frame);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen += QChar(shows);
        return 0;
    }
    // Forgets what was seen and waits for `pictures` new ones: what they show, oldest first.
    QString Next(int pictures)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.clear();
        }
        WaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_seen.size() >= pictures;
            },
            kWaitMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen.left(pictures);
    }
    // Waits until a new picture shows `what`.
    bool Until(char what)
    {
        return WaitFor([&] { return Next(1) == QString(QChar(what)); }, kWaitMs);
    }

private:
    std::mutex m_mutex;
    QString m_seen;
};

QStringList NextOf(const QString& name)
{
    QStringList out;
    ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(name);
    if (!f)
        return {QStringLiteral("<missing>")};
    if (auto list = f->GetNextSnapshot())
        for (ZvFilter* next : *list)
            out << next->GetName();
    return out;
}

// Channels 1..4 whose player feeds `bus`, as "1,2".
QString FeedersOf(const QString& bus)
{
    QStringList feeders;
    for (int i = 1; i <= 4; ++i)
        if (NextOf(ZvFilter::MakeName(QStringLiteral("player"), i)).contains(bus))
            feeders << QString::number(i);
    return feeders.join(QLatin1Char(','));
}

class ChannelStripFromTheWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
    }
    void TearDown() override
    {
        if (m_window) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_preview);
        }
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    // The window over a project whose channel 1 plays red on programme, channels 2 and 3 blue
    // and green on no bus; channel 4 is empty.
    ZVCorvanta& Start()
    {
        MediaFixtures::VideoParams params;
        params.width = kWidth;
        params.height = kHeight;
        params.seconds = 60;
        const QString files[3] = {m_media.Video("red.mp4", params.Solid(QColor(220, 30, 30))),
                                  m_media.Video("blue.mp4", params.Solid(QColor(30, 30, 220))),
                                  m_media.Video("green.mp4", params.Solid(QColor(30, 200, 30)))};
        ZvProjectData data;
        data.InitNewProject(4, 2, kWidth, kHeight, 25);
        for (int i = 0; i < 3; ++i) {
            ZvChannelSlot& slot = data.GetChannels()[i];
            slot.Type = 2;
            slot.VideoName = files[i];
            slot.VideoList = QStringList{files[i]};
            slot.AudioList = slot.VideoList;
        }
        data.GetChannels()[0].SetRole("PGM");
        const QString path = m_program.FilePath("strips.xml");
        EXPECT_TRUE(data.SaveProject(path));
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, kWidth, kHeight, 25, path);
        m_window->hide();
        m_window->InitChannels();
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        m_window->m_pPVMChannel->Mixer()->AddNext(&m_preview);
        main_configuration()->m_audioFollowVideo = true;
        return *m_window;
    }
    static QString Border(ZVChannel* strip)
    {
        const QString sheet = strip->PlayWidget()->styleSheet();
        return sheet.mid(sheet.indexOf(QLatin1String("solid ")) + 6).section(QLatin1Char(';'), 0, 0);
    }

    zvtest::TempFolder m_program;
    MediaFixtures m_media;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvChannelStripE2eTest")};
    std::unique_ptr<ZVCorvanta> m_window;
    PictureTap m_programme; // what PGM-0 composes
    PictureTap m_preview;   // what PVM-5 composes
};

TEST_F(ChannelStripFromTheWindowTest, ClickPreviewsAndDoubleClickTakesAStripToProgramme)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    ASSERT_EQ(w.m_listChannels.size(), 4);
    ZVChannel* red = w.m_listChannels.at(0);
    ZVChannel* blue = w.m_listChannels.at(1);
    ZVChannel* green = w.m_listChannels.at(2);

    // The project's two file channels play from the start; red is on programme.
    EXPECT_FALSE(red->IsSourceEmpty());
    EXPECT_FALSE(blue->IsSourceEmpty());
    EXPECT_FALSE(green->IsSourceEmpty());
    EXPECT_TRUE(w.m_listChannels.at(3)->IsSourceEmpty());
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1"));
    ASSERT_TRUE(m_programme.Until('R'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("RRRRRRRRRR"));
    EXPECT_EQ(Border(red), QStringLiteral("red"));

    // A click on blue's picture puts it on preview once the double-click time has passed.
    QTest::mouseClick(blue->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_NE(cfg->m_iPVMIndex.load(), 2) << "a single click waits for a possible second one";
    ASSERT_TRUE(WaitFor([&] { return cfg->m_iPVMIndex.load() == 2; }, kWaitMs));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("2"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1,2"));
    EXPECT_EQ(Border(blue), QStringLiteral("green"));
    ASSERT_TRUE(m_preview.Until('B'));
    EXPECT_EQ(m_preview.Next(10), QStringLiteral("BBBBBBBBBB"));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("RRRRRRRRRR")) << "the programme stays red";

    // A double click on red's picture (on programme already) changes nothing.
    QTest::mouseDClick(red->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    QTest::qWait(ZVChannel::kClickMs + 100);
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 2);

    // A double click on blue, the preview channel, takes it: blue is composed on programme and
    // red goes to preview.
    QTest::mouseDClick(blue->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    ASSERT_TRUE(WaitFor([&] { return cfg->m_iPGMIndex.load() == 2; }, kWaitMs));
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 1);
    ASSERT_TRUE(m_programme.Until('B'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("BBBBBBBBBB"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("1"));
    EXPECT_EQ(Border(blue), QStringLiteral("red"));
    EXPECT_EQ(Border(red), QStringLiteral("green"));

    // A double click on green, on neither bus, cuts it straight to programme; preview stays red.
    QTest::mouseDClick(green->PlayWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3);
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1,3"));
    ASSERT_TRUE(m_programme.Until('G'));
    EXPECT_EQ(m_programme.Next(10), QStringLiteral("GGGGGGGGGG"));
    EXPECT_EQ(Border(green), QStringLiteral("red"));
    EXPECT_EQ(Border(blue), QStringLiteral("#000000"));
    QTest::qWait(ZVChannel::kClickMs + 100);
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3) << "the press before the double click does not cut afterwards";
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 1);
}

} // namespace
