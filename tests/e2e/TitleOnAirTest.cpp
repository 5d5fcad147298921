// Titles on air, end to end: a page sent to the programme bus over the event bus is resolved on
// the CG thread and drawn onto every programme picture, through the shared encoder into the live
// push (nginx) and the recording, until it is cancelled. The page holds a text title and a
// live-channel layer that shows channel 2 inside channel 1's programme. Both files are decoded
// with ffmpeg: the title's box shows the title and the live layer shows channel 2 while the page
// is on air, both show channel 1 before and after, and the programme keeps its frame rate.
#include "tests/e2e/OnAirProgramme.h"
#include "tests/e2e/PictureColour.h"

#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZvCGProcessFilter.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QJsonArray>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

using zvtest::FfprobeReader;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr int kWaitMs = 60000;
const QRect kLiveBox(400, 200, 160, 90);

QJsonObject TitleLayer()
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", "title"}, {"Layer_Index", 1}, {"type", 2}, {"x", 40}, {"y", 40},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffff00"}, {"zt", "宋体"}, {"bondsize", 48}, {"alignment", 132},
                                    {"Word", "■■■"}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
}

QJsonObject LiveLayer()
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", "live"}, {"Layer_Index", 2}, {"type", 4}, {"x", kLiveBox.x()},
                                {"y", kLiveBox.y()}, {"width", kLiveBox.width()}, {"height", kLiveBox.height()},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"channel", 2}, {"channelx", 0}, {"channely", 0}, {"channelw", kWidth},
                                    {"channelh", kHeight}, {"channelresolutionw", kWidth},
                                    {"channelresolutionh", kHeight}}},
        {"CartoonArray", QJsonArray()}};
}

struct Look {
    double titleShare = 0; // share of yellow pixels in the title's box
    bool liveRed = false;  // the live layer's box shows channel 2 (red)
    bool liveBlue = false; // ... or channel 1 (blue) as the background
};

Look Inspect(const QImage& picture, const QRect& titleBox)
{
    Look look;
    look.titleShare = zve2e::YellowShare(picture, titleBox);
    const QRect inner = kLiveBox.adjusted(8, 8, -8, -8);
    long r = 0, b = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            r += qRed(picture.pixel(x, y));
            b += qBlue(picture.pixel(x, y));
        }
    const long n = long(inner.width()) * inner.height();
    look.liveRed = r / n > 150 && b / n < 100;
    look.liveBlue = b / n > 150 && r / n < 100;
    return look;
}

bool OnAir(const Look& look)
{
    return look.titleShare > 0.2 && look.liveRed;
}

bool OffAir(const Look& look)
{
    return look.titleShare < 0.02 && look.liveBlue;
}

// A programme picture (BGRA) showing channel 1, judged left of the middle, away from the title,
// the live layer, the frame number (top left) and the frame code (bottom strip).
bool ShowsChannelOne(const CFrameHolder& picture)
{
    const int w = picture.m_iWidth;
    const int h = picture.m_iHeight;
    if (picture.m_iPixelFormat != ZV_PIXFMT_BGRA || !picture.m_pData || w <= 0 || h <= 0 ||
        picture.m_iLength < w * h * 4)
        return false;
    const QRgb p = QImage(picture.m_pData, w, h, w * 4, QImage::Format_RGB32).pixel(w / 8, h / 2);
    return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
}

// The decoded file: before the page, a run of pictures with the page, after it again without.
void CheckFile(const char* what, const QString& path, const QRect& titleBox)
{
    SCOPED_TRACE(what);
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(path, 100000);
    ASSERT_GT(pictures.size(), 60);
    std::vector<Look> looks;
    for (const QImage& picture : pictures) {
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
        looks.push_back(Inspect(picture, titleBox));
    }
    auto hasTitle = [](const Look& l) { return l.titleShare > 0.2; };
    const auto first = std::find_if(looks.begin(), looks.end(), hasTitle);
    ASSERT_NE(first, looks.end()) << "the title never reached the file";
    const auto last = std::find_if(looks.rbegin(), looks.rend(), hasTitle).base() - 1;
    const size_t a = size_t(first - looks.begin());
    const size_t z = size_t(last - looks.begin());
    ASSERT_GE(a, 20u) << "pictures before the title";
    ASSERT_GE(looks.size() - z, 10u) << "pictures after the cancel";
    std::string states; // T title and live channel, t title alone, 0 channel 1 alone, - other
    for (const Look& l : looks)
        states += OnAir(l) ? 'T' : hasTitle(l) ? 't' : OffAir(l) ? '0' : '-';
    const std::string shown = states.substr(a, z - a + 1);
    // While on air the title is on every picture; the live layer shows channel 2 on every one
    // from the channel's first delivery after the page arrived (at most a few pictures later).
    EXPECT_GE(shown.size(), 40u) << states;
    EXPECT_EQ(shown.find_first_not_of("tT"), std::string::npos) << states;
    EXPECT_LE(shown.find('T'), 3u) << states;
    EXPECT_EQ(shown.find('t', shown.find('T')), std::string::npos) << states;
    // Channel 1 alone right before and after.
    EXPECT_EQ(states.substr(a - 5, 5), "00000") << states;
    EXPECT_EQ(states.substr(z + 2, 5), "00000") << states;
    EXPECT_EQ(states.find_first_of("tT", z + 1), std::string::npos) << states;
    EXPECT_EQ(states.substr(0, a).find_first_of("tT"), std::string::npos) << states;

    // The frame rate: the picture time stamps advance by one frame interval, with the title too.
    FfprobeReader::Options o;
    o.packets = true;
    const FfprobeReader probe(path, o);
    std::vector<double> pts;
    for (const auto& packet : probe.Packets(QStringLiteral("video")))
        pts.push_back(packet.pts);
    std::sort(pts.begin(), pts.end());
    ASSERT_GE(pts.size(), z + 1);
    // The programme keeps its pace while the title is drawn: as many pictures per second of
    // programme time as in the stretch before it (the same machine, the same load).
    const double rate = double(z - a) / (pts[z] - pts[a]);
    const size_t b = a / 2;
    const double before = double(a - b) / (pts[a] - pts[b]);
    EXPECT_GE(rate, 0.9 * before) << "with the title " << rate << ", before it " << before;
    EXPECT_GE(rate, 18.0);
    double widest = 0;
    for (size_t i = a + 1; i <= z; ++i)
        widest = std::max(widest, pts[i] - pts[i - 1]);
    EXPECT_LT(widest, 0.5) << "no stall while the title is drawn";
}

} // namespace

TEST(TitleOnAirTest, APageSentToTheProgrammeReachesThePushAndTheRecordingUntilCancelled)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::TempFolder recordings(QStringLiteral("zv-title"));

    // Programme pictures already showing channel 1: under load the channel's file may reach the
    // programme only after the mixer has composed many black pictures.
    std::atomic<int> channelOnePictures{0};
    zve2e::FrameTap channelOneTap([&](const ZvFrameHolder& picture) {
        if (picture->m_iMediaType == ZV_MEDIA_VIDEO && ShowsChannelOne(*picture))
            ++channelOnePictures;
    });
    zve2e::OnAirProgramme onAir(kWidth, kHeight, kFps);
    const QString blue = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 14);
    const QString red = onAir.SolidFile(QStringLiteral("red.mp4"), QColor(220, 30, 30), 14, 2000);
    zve2e::ProductionGraph& graph = onAir.Build({blue, red});
    graph.ProgrammeMixer()->AddNext(&channelOneTap);
    ZvRecOutFilter* recording = graph.StartRecording(recordings.Path());
    graph.StartPush(nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("title")));
    onAir.Start();
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("title"), kWaitMs));
    ASSERT_TRUE(WaitFor([&] { return channelOnePictures.load() >= 40; }, kWaitMs));

    auto* overlay = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(overlay, nullptr) << "the programme mixer registers its titles overlay";
    const QUuid id = QUuid::createUuid();
    emit EventManager::instance()->inputPGMCGSend(
        CGBinaryJsonFromObject(QJsonObject{{"CG_Name", "title"}, {"LayerS", QJsonArray{TitleLayer(), LiveLayer()}}}),
        id);
    ASSERT_TRUE(WaitFor([&] { return overlay->GetPages().size() == 1; }, kWaitMs));
    ZVCGSubItem* title = overlay->GetPages()[0]->GetItems()[0];
    const QRect titleBox(title->GetPos(), title->GetSize().toSize());
    ASSERT_TRUE(QRect(0, 0, kWidth, kHeight).contains(titleBox));
    ASSERT_FALSE(titleBox.intersects(kLiveBox));

    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 75));
    emit EventManager::instance()->inputPGMCGCancle(id);
    EXPECT_FALSE(overlay->HasPendingData());
    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 40));

    const QStringList files = [&] {
        EXPECT_TRUE(graph.StopOutputs()) << "the shared encoder did not hand on what it was fed";
        return recording->RecordedFiles();
    }();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("title"), kWaitMs));
    graph.Shutdown();
    ASSERT_EQ(files.size(), 1);
    const QStringList pushed = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(pushed.size(), 1);

    CheckFile("recording", files.front(), titleBox);
    CheckFile("live push", pushed.front(), titleBox);
}
