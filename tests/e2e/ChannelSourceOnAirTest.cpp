// A channel's pictures go with its source, end to end in the real main window: three channels
// play solid red, blue and green files through their own strips, channel 1 on the programme, and
// the programme is pushed live to nginx. A channel that played on the programme and was cut away
// (its file paused) is given, from its strip's menu and while another channel holds the preview,
// a source that brings no picture: a file of random bytes, or a network address that accepts and
// never answers. Cut back to the programme it shows black -- never the clip it played before --
// and so does its strip, while the push goes on with a picture every 40 ms. A channel paused on
// the programme keeps its last picture.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "tests/e2e/ColourTap.h"
#include "tests/e2e/FrameCodeTap.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/PictureTimes.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace {

using zve2e::ColourTap;
using zve2e::FrameCodeTap;
using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kWaitMs = 30000;

// What the middle of a strip's own picture shows ('K' black, 'R', 'B', 'G').
char StripShows(ZVChannel* strip)
{
    const QImage surface = strip->Player()->PreviewQueue()->Widget()->Surface();
    if (surface.isNull())
        return '?';
    const QRgb c = surface.pixel(surface.width() / 2, surface.height() / 2);
    return zve2e::Shows({double(qRed(c)), double(qGreen(c)), double(qBlue(c))});
}

// How far the readable codes run (last minus first), and whether they ever step back.
struct CodeRun {
    int span = 0;
    bool stepsBack = false;
    QString text; // "first..last" or the step back
};

CodeRun RunOf(const std::vector<int>& codes)
{
    CodeRun run;
    int first = -1, last = -1;
    for (int code : codes) {
        if (code < 0)
            continue;
        if (first < 0)
            first = code;
        if (last >= 0 && code < last && !run.stepsBack) {
            run.stepsBack = true;
            run.text = QStringLiteral("%1 after %2").arg(code).arg(last);
        }
        last = code;
    }
    run.span = first < 0 ? 0 : last - first;
    if (!run.stepsBack)
        run.text = QStringLiteral("%1..%2").arg(first).arg(last);
    return run;
}

class ChannelSourceOnAirTest : public zvtest::WindowFixture
{
protected:
    ChannelSourceOnAirTest() : WindowFixture(QStringLiteral("ZvChannelSourceOnAirTest")) {}

    void TearDown() override
    {
        if (m_window) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_codes);
        }
        WindowFixture::TearDown();
    }
    // The window over a project whose channels 1 to 3 play red, blue and green, 1 on programme.
    ZVCorvanta& Start()
    {
        OpenWindow(zve2e::SolidChannelsProject(zve2e::SolidColourFiles(m_media, kWidth, kHeight), kWidth, kHeight,
                                               kFps),
                   QStringLiteral("sources.xml"), kWidth, kHeight, kFps);
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        return *m_window;
    }

    // The strip's network dialog, answered with `url`.
    static void GiveAddress(ZVChannel* strip, const QString& url)
    {
        zvtest::DialogAnswerer<ZVNetFlowInputDlg> address([&](ZVNetFlowInputDlg* d) {
            d->SetUrl(url);
            d->m_pSureButton->click();
        });
        strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction3"))->trigger();
        EXPECT_EQ(address.Count(), 1);
    }

    zvtest::MediaFixtures m_media;
    ColourTap m_programme{kWaitMs}; // what PGM-0 composes
    FrameCodeTap m_codes;           // the frame numbers PGM-0 shows, where a test hooks it
};

TEST_F(ChannelSourceOnAirTest, AChannelWhoseNewSourceBringsNoPictureIsBlackOnTheProgrammeNotItsOldClip)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    // Answers the network source's connection and then says nothing.
    zvtest::ScriptedTcpServer silent({{}, true});
    const QString corrupt = m_media.Folder() + QStringLiteral("/broken.mp4");
    {
        QFile file(corrupt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(64 * 1024, '\0');
        for (char& b : bytes)
            b = char(QRandomGenerator::global()->generate());
        file.write(bytes);
    }
    ZVCorvanta& w = Start();
    ASSERT_TRUE(m_programme.Until('R'));
    ASSERT_TRUE(zve2e::StartUserDefinedPush(w, QStringLiteral("来源"), nginx.RtmpUrl(QStringLiteral("live"),
                                                                                     QStringLiteral("sources"))));
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("sources"), kWaitMs));

    // Channel 1 paused on the programme keeps its last picture.
    ZVChannel* one = w.m_listChannels.at(0);
    one->SetPlayState(false);
    EXPECT_EQ(m_programme.Next(kFps), QString(kFps, QChar('R')));
    one->SetPlayState(true);

    // Each channel is given its source while another holds the preview: on neither bus, nothing
    // brings its black to the programme mixer before the cut, so what the programme shows at the
    // cut is what that mixer kept of the channel.
    struct Row {
        const char* what;
        int channel;
        char colour;
        int preview; // the channel on preview meanwhile
        std::function<void(ZVChannel*)> giveSource;
    } rows[] = {
        {"a file that cannot be opened", 2, 'B', 3,
         [&](ZVChannel* strip) {
             zvtest::AnswerFileDialog(corrupt);
             strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction1"))->trigger();
         }},
        {"a network address that never answers", 3, 'G', 2,
         [&](ZVChannel* strip) {
             GiveAddress(strip, QStringLiteral("rtmp://127.0.0.1:%1/live/none").arg(silent.Port()));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ZVChannel* strip = w.m_listChannels.at(row.channel - 1);
        // The channel plays on the programme, then is cut away (its file pauses).
        w.CutPGM(row.channel - 1);
        ASSERT_TRUE(m_programme.Until(row.colour));
        w.CutPGM(0);
        ASSERT_TRUE(m_programme.Until('R'));
        ASSERT_EQ(StripShows(strip), row.colour);
        w.CutPVM(row.preview - 1);
        ASSERT_EQ(main_configuration()->m_iPVMIndex.load(), row.preview);

        row.giveSource(strip);
        ASSERT_EQ(main_configuration()->m_iPVMIndex.load(), row.preview) << "the channel took the preview";
        EXPECT_TRUE(WaitFor([&] { return StripShows(strip) == 'K'; }, kWaitMs)) << "the strip shows black";

        // Cut to the programme: black within the wait for its first picture, never the old clip.
        w.CutPGM(row.channel - 1);
        EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), row.channel);
        // The picture before the cut may stand in while the channel's first picture is awaited.
        const QString shown = m_programme.Next(2 * kFps);
        EXPECT_FALSE(shown.contains(QChar(row.colour))) << shown.toStdString();
        const int firstBlack = shown.indexOf(QChar('K'));
        EXPECT_GE(firstBlack, 0) << shown.toStdString();
        EXPECT_LE(firstBlack, ZVPGMFilter::kSourceWaitMs / kFrameMs + 2) << shown.toStdString();
        EXPECT_EQ(shown.mid(firstBlack), QString(shown.size() - firstBlack, QChar('K'))) << shown.toStdString();
        EXPECT_EQ(m_programme.Next(kFps), QString(kFps, QChar('K')));
        EXPECT_EQ(StripShows(strip), 'K') << "the strip agrees";

        w.CutPGM(0);
        ASSERT_TRUE(m_programme.Until('R'));
    }

    // The push went on at the programme's rate throughout.
    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("sources"), kWaitMs));
    const QStringList recorded = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(recorded.size(), 1);
    const std::vector<double> times = zve2e::PictureTimes(recorded.front());
    ASSERT_GT(times.size(), size_t(5 * kFps));
    EXPECT_TRUE(zve2e::EveryStepIs(times, kFrameMs));
}

// A channel on the programme whose network address fails asks, every few seconds, to have it
// opened again. Given another source from its menu meanwhile, it plays that source on: the retry
// under way was the failed address's. A clip is not opened a second time (the programme would
// show its first pictures again, and its sound would be cut in the mix), nor is another address.
TEST_F(ChannelSourceOnAirTest, ARetryOfAFailingAddressLeavesTheSourceGivenMeanwhile)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures::VideoParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.seconds = 60;
    params.gop = kFps;
    const QString clip = m_media.Video(QStringLiteral("numbered.mp4"), params.Solid(QColor(200, 60, 200)));
    zvtest::FfmpegStreamer publisher;
    publisher.Start(clip, nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam")));
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam"), kWaitMs));

    ZVCorvanta& w = Start();
    ASSERT_TRUE(m_programme.Until('R'));
    w.m_pPGMChannel->Mixer()->AddNext(&m_codes);
    ZVChannel* one = w.m_listChannels.at(0);
    // Every time the channel's sound is cut in the mix (as a reopen does).
    std::atomic<int> soundCuts{0};
    QObject receiver;
    QObject::connect(
        EventManager::instance(), &EventManager::NotifyMixAudioClearData, &receiver,
        [&](qlonglong, qlonglong channel) {
            if (channel == 1)
                ++soundCuts;
        },
        Qt::DirectConnection);

    struct Row {
        const char* what;
        std::function<void()> giveSource;
    } rows[] = {
        {"a clip",
         [&] {
             zvtest::AnswerFileDialog(clip);
             one->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction1"))->trigger();
         }},
        {"an address that plays", [&] { GiveAddress(one, nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam"))); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zvtest::NoticeLine notices;
        // An application nginx does not have: the connection is refused at once, every time.
        GiveAddress(one, nginx.RtmpUrl(QStringLiteral("none"), QStringLiteral("cam")));
        ASSERT_EQ(main_configuration()->m_iPGMIndex.load(), 1);
        // Told once the channel saw its address fail: from then on a retry is under way.
        ASSERT_TRUE(WaitFor([&] { return notices.Starting(QStringLiteral("通道1：网络流")) > 0; }, kWaitMs))
            << notices.Texts().join('|').toStdString();

        row.giveSource();
        m_codes.Clear();
        soundCuts = 0;
        // The new source plays on the programme for longer than the retry took to come.
        const int played = (ZVChannel::kReloadWaitMs + 2000) / kFrameMs;
        ASSERT_TRUE(WaitFor([&] { return RunOf(m_codes.Codes()).span >= played; }, kWaitMs))
            << RunOf(m_codes.Codes()).text.toStdString();
        const CodeRun run = RunOf(m_codes.Codes());
        EXPECT_FALSE(run.stepsBack) << run.text.toStdString();
        EXPECT_EQ(soundCuts.load(), 0) << "the new source was opened again";
    }
}

} // namespace
