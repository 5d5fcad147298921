// The guest-link channel with real peers: a guest (ffmpeg publishing a picture and a 1 kHz tone
// to nginx) accepts a link through the stand-in's interactive server, and its sound reaches the
// guest mix; a second acceptance keeps the one link; the guest leaving retires it. The return-feed
// addresses come from the service stand-in, and the two return feeds publish AAC to nginx on the
// names the service gave and nowhere else.
#include "GuestFixture.h"
#include "PublishingGuest.h"

#include "framework/ZvTotalFilterMap.h"
#include "guest/ZVDBLXChannel.h"
#include "guest/ZvDBLXFilter.h"
#include "guest/ZvGuestAudioLink.h"
#include "guest/ZvLocalAudioFilter.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZvAudioMixFilter.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "tests/support/PacketSink.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/ToneDetector.h"
#include "service/ZvTimeClock.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

using namespace guesttest;

namespace {

class GuestChannelTest : public GuestFixture {};

const char* kLives = "/cloud/services/client/activity/interact/lives";

QByteArray Pcm(const std::vector<ZvFrameHolder>& frames)
{
    QByteArray pcm;
    for (const ZvFrameHolder& f : frames)
        if (f && f->m_pData)
            pcm.append(reinterpret_cast<const char*>(f->m_pData), f->m_iLength);
    return pcm;
}

// A microphone as the mic rows link one into a feed's mix: 20-ms blocks of a 1 kHz tone (twenty
// whole cycles each, so the blocks join without a seam), stamped with the clock, on its own
// thread, until it goes.
class ToneMicrophone {
public:
    static constexpr int64_t kChannel = 555;
    explicit ToneMicrophone(ZvFilter* mix) : m_mix(mix), m_thread([this] { Run(); }) {}
    ~ToneMicrophone()
    {
        m_stop = true;
        m_thread.join();
    }

private:
    void Run()
    {
        const QByteArray block = zvtest::ToneDetector::Sine(1000, 0.25, 0.02);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            auto frame = std::make_shared<CFrameHolder>();
            frame->m_iMediaType = ZV_MEDIA_AUDIO;
            frame->AllocData(block.size());
            memcpy(frame->m_pData, block.constData(), size_t(block.size()));
            frame->m_iAudioChannels = 2;
            frame->m_iSampleRate = 48000;
            frame->m_iSampleBits = 16;
            frame->m_llChannel = kChannel;
            frame->m_uiTimestamp = TimeGetTimeMs();
            m_mix->InputData(frame);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
    }

    ZvFilter* m_mix;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

QStringList FileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    names.sort();
    return names;
}

} // namespace

TEST_F(GuestChannelTest, AnAcceptedGuestIsHeardInTheGuestMix)
{
    PublishingGuest guest;
    ASSERT_TRUE(guest.WaitForPublishing()) << guest.Log().toStdString();

    ZVDBLXChannel channel(FastTiming());
    zvtest::PacketSink heard;
    channel.GuestMix()->AddNext(&heard);
    Notices notices;
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.Interact()->IsLoggedIn(); }, 10000));
    interact.GuestOnline({7, QStringLiteral("甲"), guest.Url(), true});
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.KnownGuests().size() == 1; }, 10000));
    // The guest row puts the guest in the mix.
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = ZVDBLXChannel::kGuestMixIndex;
    mix.listAdd << 7;
    channel.GuestMix()->SlotsSetMixAudio(mix);
    // A steady tone is what a noise suppressor learns to remove: judge the guest's sound without it.
    channel.GuestMix()->SlotsAGC(ZVDBLXChannel::kGuestMixIndex, false);

    emit EventManager::instance()->signalDBRequest(7, DBLM_REQ_INVITE, DBLM_RTMP_NONE, QString());
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.HasLink(7); }, 10000));
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter(ZvGuestAudioLink::PlayerName(7)), nullptr);
    ASSERT_TRUE(notices.WaitFor(QStringLiteral("与甲通话已经连接，请注意"), 20000));
    // Two seconds of the mix after the guest's sound arrived.
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.DeliveredFrames(7) > 0; }, 10000));
    const size_t before = heard.Packets().size();
    ASSERT_TRUE(heard.WaitForPackets(before + 100, 20000));
    const QByteArray pcm = Pcm(heard.Packets()).right(2 * 48000 * 4);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.03);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000),
              10 * zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 440));
    EXPECT_EQ(notices.Texts().count(QStringLiteral("与甲通话已经连接，请注意")), 1);

    // Accepting again while linked keeps the one link.
    emit EventManager::instance()->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{7, true});
    EXPECT_EQ(channel.LinkedGuests(), (QList<uint64_t>{7}));

    // The guest leaves: the link is retired off the GUI thread and its player goes.
    interact.GuestOffline(7);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !channel.HasLink(7) && channel.RetiringLinks() == 0; }, 10000));
    EXPECT_TRUE(zvtest::WaitFor(
        [] { return ZvTotalFilterMap::GetInstance()->GetFilter(ZvGuestAudioLink::PlayerName(7)) == nullptr; }, 5000));
    channel.GuestMix()->RemoveNext(&heard);
}

TEST_F(GuestChannelTest, LinksFollowTheGuestListAndTheOperator)
{
    ZVDBLXChannel channel(FastTiming());
    EventManager* bus = EventManager::instance();
    // Links to addresses nothing serves: the links exist, their sources keep retrying.
    emit bus->signalAppOn(InputEvents::ZvRmoteInfo{1, QStringLiteral("一"), "rtmp://127.0.0.1:1/live/a"});
    emit bus->signalAppOn(InputEvents::ZvRmoteInfo{2, QStringLiteral("二"), "rtmp://127.0.0.1:1/live/b"});
    // A second announcement does not replace the first.
    emit bus->signalAppOn(InputEvents::ZvRmoteInfo{1, QStringLiteral("壹"), "rtmp://127.0.0.1:1/live/other"});
    ASSERT_EQ(channel.KnownGuests().size(), 2);
    EXPECT_EQ(channel.KnownGuests()[0].strWatchUrl, "rtmp://127.0.0.1:1/live/a");

    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{1, false});   // refused
    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{3, true});    // never announced
    EXPECT_TRUE(channel.LinkedGuests().isEmpty());
    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{1, true});
    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{2, true});
    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{1, true});
    EXPECT_EQ(channel.LinkedGuests(), (QList<uint64_t>{1, 2}));

    emit bus->NotifyCloseAppConnect(9);   // no link: nothing
    emit bus->NotifyCloseAppConnect(1);
    EXPECT_EQ(channel.LinkedGuests(), (QList<uint64_t>{2}));
    emit bus->UrlCloseAll();
    EXPECT_TRUE(channel.LinkedGuests().isEmpty());
    EXPECT_TRUE(zvtest::WaitFor([&] { return channel.RetiringLinks() == 0; }, 10000));
    // The guest may link again after its link was closed.
    emit bus->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{1, true});
    EXPECT_EQ(channel.LinkedGuests(), (QList<uint64_t>{1}));
}

TEST(GuestAudioLinkTest, AWatchAddressThatReadsLocalFilesIsRefused)
{
    // The server's watch address opens as the link opens it: network protocols only.
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 2;
    const QString clip = media.Video("clip.flv", params);
    const QString urls[] = {"file:" + clip, clip, "concat:" + clip + "|" + clip, "subfile:,start,0,end,0,:" + clip};
    for (const QString& url : urls) {
        ZvInputSourceInfo descriptor;
        descriptor.m_strPath = url;
        descriptor.m_iSourceType = ZV_SOURCE_GUEST;
        CZVInputSourceInterface source(descriptor);
        source.StartService();
        EXPECT_TRUE(zvtest::WaitFor([&] { return source.NeedReload(); }, 10000)) << url.toStdString();
        EXPECT_FALSE(source.GetAudioFrame()) << url.toStdString();
        source.StopService();
    }
}

// A guest's stream that goes away is reopened every second until it is back: the log says once
// why it is reopened, counts the other reopens, and says when the stream is back. It goes away
// with its server, or only its app stops publishing: then nginx keeps the link's reader waiting
// without a byte, the reader gives up after its silence, and each reopened one waits on nginx in
// turn and gives up while the guest is away.
TEST(GuestAudioLinkTest, AStreamThatGoesAwayIsReopenedWithOneLineSayingWhyAndOneWhenItIsBack)
{
    struct Case {
        const char* what;
        std::function<void(PublishingGuest&)> away;
        QStringList causes;  // the reopen's cause begins with one of them
        int attempts;        // failed attempts seen before the guest comes back
    };
    const Case cases[] = {
        {"its server goes away", [](PublishingGuest& g) { g.StopServer(); },
         {QStringLiteral("the stream ended"), QStringLiteral("reading failed: ")}, 3},
        {"its app stops, nginx stays", [](PublishingGuest& g) { ASSERT_TRUE(g.StopPublishing()); },
         {QStringLiteral("the stream stopped: it brought nothing for 5000 ms;")}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::ProgramLog log;
        PublishingGuest guest;
        ASSERT_TRUE(guest.WaitForPublishing()) << guest.Log().toStdString();
        ZvInputSourceInfo descriptor;
        descriptor.m_strPath = guest.Url();
        descriptor.m_iSourceType = ZV_SOURCE_GUEST;
        ZvGuestAudioLink link(7, QStringLiteral("甲"), descriptor);
        ASSERT_TRUE(zvtest::WaitFor([&] { return link.DeliveredFrames() > 0; }, 15000));

        // Away: reopens fail (each attempt's own source says so), one line gives the cause.
        c.away(guest);
        const QString reopening = QStringLiteral("guest 7: reopening its stream %1: ").arg(MaskUrl(guest.Url()));
        const QString attempt = QStringLiteral("open %1 error").arg(MaskUrl(guest.Url()));
        ASSERT_TRUE(zvtest::WaitFor([&] { return log.Count(attempt, ZV_LOG_WARNING) >= c.attempts; }, 30000))
            << "the reader still waits\n" << log.Text(ZV_LOG_WARNING).toStdString();
        EXPECT_EQ(log.Count(reopening, ZV_LOG_WARNING), 1);
        const QString text = log.Text(ZV_LOG_WARNING);
        const QString cause = text.mid(text.indexOf(reopening) + reopening.size()).section(QLatin1Char('\n'), 0, 0);
        EXPECT_TRUE(std::any_of(c.causes.begin(), c.causes.end(), [&](const QString& k) { return cause.startsWith(k); }))
            << cause.toStdString();

        // Back: the guest is heard again, with one line with the count.
        const int64_t delivered = link.DeliveredFrames();
        ASSERT_TRUE(guest.Publish()) << guest.Log().toStdString();
        ASSERT_TRUE(zvtest::WaitFor([&] { return link.DeliveredFrames() > delivered; }, 30000));
        EXPECT_EQ(log.Count(QStringLiteral("guest 7: stream back after "), ZV_LOG_WARNING), 1);
        EXPECT_EQ(log.Count(reopening, ZV_LOG_WARNING), 1);
    }
}

TEST(GuestAudioLinkTest, VolumeCountsInWholeHundredthsAndBalanceSilencesOneSide)
{
    struct VolumeCase {
        double set;
        float applied;
    };
    for (const VolumeCase& c : {VolumeCase{-1.0, 1.0f}, VolumeCase{1.004, 1.0f}, VolumeCase{0.555, 0.55f},
                                VolumeCase{2.0, 2.0f}, VolumeCase{0.0, 0.0f}})
        EXPECT_FLOAT_EQ(ZvGuestAudioLink::AppliedVolume(c.set), c.applied) << c.set;

    struct BalanceCase {
        int balance;
        int16_t left;
        int16_t right;
    };
    for (const BalanceCase& c : {BalanceCase{100, 1000, 1000}, BalanceCase{0, 1000, 0}, BalanceCase{50, 1000, 500},
                                 BalanceCase{150, 500, 1000}, BalanceCase{200, 0, 1000}}) {
        CFrameHolder frame;
        frame.AllocData(4);
        const int16_t samples[2] = {1000, 1000};
        memcpy(frame.m_pData, samples, 4);
        ZvGuestAudioLink::ApplyGain(frame, 1.0f, c.balance);
        int16_t out[2];
        memcpy(out, frame.m_pData, 4);
        EXPECT_EQ(out[0], c.left) << "balance " << c.balance;
        EXPECT_EQ(out[1], c.right) << "balance " << c.balance;
    }
}

TEST_F(GuestChannelTest, ReturnFeedAddressesAreTakenFromTheServiceReply)
{
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    struct Case {
        const char* what;
        QByteArray reply;   // empty: the stand-in's own answer
        QStringList stored; // director push, director watch, studio push, studio watch
    };
    const QStringList before{"dp0", "dw0", "sp0", "sw0"};
    const Case cases[] = {
        {"both feeds", QByteArray(), {"rtmp://h/director", "rtmp://w/director", "rtmp://h/studio", "rtmp://w/studio"}},
        {"no live2", R"({"code":0,"msg":"ok","value":{"live1":{"pushUrl":"p1","watchUrl":"w1"}}})",
         {"p1", "w1", "sp0", "sw0"}},
        {"live1 without pushUrl", R"({"code":0,"value":{"live1":{"watchUrl":"w1"},"live2":{"pushUrl":"p2"}}})", before},
        {"live2 without watchUrl", R"({"code":0,"value":{"live1":{"pushUrl":"p1"},"live2":{"pushUrl":"p2"}}})",
         {"p1", "dw0", "p2", "sw0"}},
        {"refused", R"({"code":10003,"msg":"invalid token"})", before},
        {"no value", R"({"code":0})", before},
        {"not JSON", "<html>", before},
    };
    standIn.Service().SetMicLinks("rtmp://h/director", "rtmp://w/director", "rtmp://h/studio", "rtmp://w/studio");
    LogIn();
    ZVDBLXChannel channel(FastTiming());
    for (const Case& c : cases) {
        s->SetDirectorPushUrl(before[0]);
        s->SetDirectorWatchUrl(before[1]);
        s->SetStudioPushUrl(before[2]);
        s->SetStudioWatchUrl(before[3]);
        standIn.ClearScripts();
        if (!c.reply.isEmpty()) {
            zvstandin::StandInScript script;
            script.body = c.reply;
            standIn.Script(kLives, script);
        }
        channel.GetLiveStream(1001);
        EXPECT_EQ((QStringList{s->GetDirectorPushUrl(), s->GetDirectorWatchUrl(), s->GetStudioPushUrl(),
                               s->GetStudioWatchUrl()}),
                  c.stored)
            << c.what;
    }
    const QList<zvstandin::StandInRecord> asked = standIn.Requests(kLives);
    ASSERT_FALSE(asked.isEmpty());
    const QJsonObject body = Json(asked.first().body);
    EXPECT_EQ(body.value("activityId").toString(), "1001");
    EXPECT_EQ(body.value("token").toString(), s->GetToken());
    EXPECT_FALSE(asked.first().tls);
}

TEST_F(GuestChannelTest, ReturnFeedsPublishAacOnTheNamesTheServiceGave)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    standIn.Service().SetMicLinks(nginx.RtmpUrl("live", "director"), "rtmp://w/director",
                                  nginx.RtmpUrl("live", "studio"), "rtmp://w/studio");
    LogIn();
    {
        ZVDBLXChannel channel(FastTiming());
        ASSERT_TRUE(zvtest::WaitFor([&] { return channel.Interact()->IsLoggedIn(); }, 10000));
        // What the console does when the activity's live push starts.
        channel.GetLiveStream(1001);
        channel.StartLinkAudio();
        channel.UpdateActivityID(1001, QStringLiteral("测试活动"));
        ASSERT_TRUE(interact.WaitForMessages(4, 1));
        ZvDBLXFilter* feeds = channel.Interact()->LinkAudio();
        ASSERT_NE(feeds->DirectorPush(), nullptr);
        ASSERT_NE(feeds->StudioPush(), nullptr);
        EXPECT_EQ(ZvJavaGlobal::instance()->GetDirectorPushUrl(), QString());   // used up
        // The director's microphone is linked into the director feed; the studio feed stays silent.
        SoundConsoleEvents::SetMixAudio mic;
        mic.nMixIndex = ZvDBLXFilter::kDirectorIndex;
        mic.listAdd << ToneMicrophone::kChannel;
        feeds->DirectorMix()->SlotsSetMixAudio(mic);
        feeds->DirectorMix()->SlotsAGC(ZvDBLXFilter::kDirectorIndex, false);
        ToneMicrophone microphone(feeds->DirectorMix());
        ASSERT_TRUE(nginx.WaitForPublishing("live", "director", 15000)) << nginx.ErrorLog().toStdString();
        ASSERT_TRUE(nginx.WaitForPublishing("live", "studio", 15000)) << nginx.ErrorLog().toStdString();

        // A second start without new addresses keeps both pushes; one with a studio address
        // only replaces the studio push.
        ZvLocalAudioFilter* director = feeds->DirectorPush();
        ZvLocalAudioFilter* studio = feeds->StudioPush();
        channel.StartLinkAudio();
        EXPECT_EQ(feeds->DirectorPush(), director);
        EXPECT_EQ(feeds->StudioPush(), studio);
        ZvJavaGlobal::instance()->SetStudioPushUrl(nginx.RtmpUrl("live", "studio2"));
        channel.StartLinkAudio();
        EXPECT_EQ(feeds->DirectorPush(), director);
        EXPECT_EQ(feeds->StudioPush()->PushUrl(), nginx.RtmpUrl("live", "studio2").toLocal8Bit());
        ASSERT_TRUE(nginx.WaitForPublishing("live", "studio2", 15000));

        // Let a few seconds of each feed reach the recordings.
        const auto recorded = [&](const char* name) {
            return QFileInfo(nginx.RecordFolder() + "/" + name + ".flv").size();
        };
        ASSERT_TRUE(zvtest::WaitFor([&] { return recorded("director") > 30000 && recorded("studio2") > 1000; }, 30000));
        channel.StopLinkAudio();
    }
    for (const char* name : {"director", "studio", "studio2"})
        ASSERT_TRUE(nginx.WaitForIdle("live", name, 15000)) << name;

    EXPECT_EQ(FileNames(nginx.RecordedFiles("live")), (QStringList{"director.flv", "studio.flv", "studio2.flv"}));
    for (const char* name : {"director", "studio2"}) {
        const zvtest::FfprobeReader probe(nginx.RecordFolder() + "/" + name + ".flv");
        EXPECT_EQ(probe.StreamCount(), 1) << name;
        EXPECT_EQ(probe.StreamCount("video"), 0) << name;
        EXPECT_EQ(probe.Audio().codec, "aac") << name;
        EXPECT_EQ(probe.Audio().sampleRate, 48000) << name;
        EXPECT_EQ(probe.Audio().channels, 2) << name;
    }
    // Each feed carries its own mix: the tone on the director's name only.
    const QByteArray director = zvtest::MediaDecoder::AudioPcm(nginx.RecordFolder() + "/director.flv");
    const QByteArray studio = zvtest::MediaDecoder::AudioPcm(nginx.RecordFolder() + "/studio2.flv");
    EXPECT_GT(zvtest::ToneDetector::Amplitude(director.right(48000 * 4), 2, 0, 48000, 1000), 0.1);
    EXPECT_LT(zvtest::ToneDetector::Amplitude(studio.right(48000 * 4), 2, 0, 48000, 1000), 0.01);
}
