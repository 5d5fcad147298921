// The network-stream input against real peers: HTTP-FLV served by ffmpeg, HLS cut by nginx's
// RTMP module and served over HTTP, RTSP from GStreamer's server, and files served by nginx.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "core/ZvIniConfig.h"
#include "input/CInputDBLXURLSource.h"
#include "input/CInputRtmpUrlSource.h"
#include "input/CInputURLSource.h"
#include "input/ZvNetworkStreamOptions.h"
#include "platform/ZvClock.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"

#include <QFile>

#include <atomic>
#include <cstdint>
#include <functional>

#include <gtest/gtest.h>

using nettest::LiveStream;
using nettest::NetworkChannel;
using nettest::Peer;
using zvtest::Arrival;
using Opt = ZvNetworkStreamOptions;

namespace {

QByteArray OptionValue(const QVector<Opt::Option>& options, const QByteArray& key)
{
    for (const Opt::Option& o : options) {
        if (o.first == key)
            return o.second;
    }
    return "<unset>";
}

TEST(NetworkStreamOptions, OptionsFollowTheKindOfAddress)
{
    const QString page = "https://live.example/page";
    struct Case {
        Opt::Reader reader;
        const char* url;
        std::map<QByteArray, QByteArray> expected; // "<unset>": must not be set
    };
    const QByteArray channelList = Opt::Whitelist(Opt::Reader::Channel);
    const QByteArray guestList = Opt::Whitelist(Opt::Reader::Guest);
    const Case cases[] = {
        {Opt::Reader::Channel,
         "rtsp://10.1.1.1/cam",
         {{"rtsp_transport", "tcp"}, {"timeout", "10000000"}, {"max_delay", "1000"}, {"user_agent", "ZelvoPlayer"},
          {"headers", "<unset>"}, {"rtmp_live", "<unset>"}, {"protocol_whitelist", channelList}}},
        {Opt::Reader::Channel,
         "http://h/live.flv",
         {{"headers", "Referer: https://live.example/page\r\n"}, {"timeout", "<unset>"}, {"rtmp_live", "<unset>"},
          {"m3u8_hold_counters", "<unset>"}, {"user_agent", "ZelvoPlayer"}}},
        {Opt::Reader::Channel,
         "http://h/hls/cam.m3u8",
         {{"headers", "Referer: https://live.example/page\r\n"}, {"m3u8_hold_counters", "10"}}},
        {Opt::Reader::Channel,
         "rtmp://h/live/cam",
         {{"rtmp_live", "live"}, {"rtmp_pageurl", page.toUtf8()}, {"headers", "<unset>"}, {"timeout", "<unset>"}}},
        {Opt::Reader::Guest,
         "rtmp://h/live/guest",
         {{"rtmp_live", "live"}, {"fflags", "nobuffer"}, {"max_delay", "1000"}, {"timeout", "<unset>"},
          {"rtsp_transport", "<unset>"}, {"protocol_whitelist", guestList}}},
        {Opt::Reader::Guest,
         "http://h/guest.flv",
         {{"headers", "Referer: https://live.example/page\r\n"}, {"fflags", "nobuffer"}, {"rtmp_live", "<unset>"}}},
    };
    for (const Case& c : cases) {
        const QVector<Opt::Option> options = Opt::Build(c.reader, c.url, page);
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(OptionValue(options, key), value) << c.url << " option " << key.constData();
        EXPECT_EQ(options.back().first, QByteArray("protocol_whitelist")) << c.url;
    }
    // Without a page address nothing about a page is sent.
    for (const char* url : {"http://h/live.flv", "rtmp://h/live/cam"}) {
        const QVector<Opt::Option> options = Opt::Build(Opt::Reader::Channel, url, QString());
        EXPECT_EQ(OptionValue(options, "headers"), "<unset>") << url;
        EXPECT_EQ(OptionValue(options, "rtmp_pageurl"), "<unset>") << url;
    }
    // A line break in the page address cannot add a header of its own.
    const QVector<Opt::Option> injected =
        Opt::Build(Opt::Reader::Channel, "http://h/x.flv", "https://p/\r\nCookie: stolen");
    EXPECT_EQ(OptionValue(injected, "headers"), "Referer: https://p/Cookie: stolen\r\n");
    // Neither list lets a stream open local files or other URLs.
    for (const QByteArray& list : {channelList, guestList}) {
        for (const char* forbidden : {"file", "concat", "subfile", "data", "pipe", "fd", "cache"})
            EXPECT_FALSE(list.split(',').contains(forbidden)) << forbidden;
    }
}

TEST(NetworkStreamOptions, PageAddressComesFromTheSettings)
{
    zvtest::TempFolder dir;
    SetExeDirectoryForTesting(dir.Path().toStdString());
    const QString ini = dir.FilePath("config.ini");
    EXPECT_EQ(Opt::PageUrl(), QString());
    WriteIniValue(ini, "config", "service_host", "live.example:8443");
    EXPECT_EQ(Opt::PageUrl(), QString("https://live.example:8443/"));
    WriteIniValue(ini, "config", "stream_page_url", "https://www.example/watch");
    EXPECT_EQ(Opt::PageUrl(), QString("https://www.example/watch"));
    SetExeDirectoryForTesting(std::string());
}

TEST(NetworkStreamOptions, OnlyNetworkAddressesAreGivenToAChannel)
{
    const struct {
        const char* url;
        bool network;
    } cases[] = {
        {"rtmp://127.0.0.1:1935/live/a", true},  {"RTMP://h/live/a", true},
        {"http://h/a.flv", true},                {"https://h/a/real.m3u8", true},
        {"rtsp://h:8554/cam", true},             {"ZVDC://127.0.0.1:6000", true},
        {"udp://239.0.0.1:1234", true},          {"  rtmp://h/live/a ", true},
        {"crypto+http://h/a.ts", true},          {"file:///etc/passwd", false},
        {"FILE:/etc/passwd", false},             {"concat:a.flv|b.flv", false},
        {"subfile,,start,0,end,0,,:/etc/passwd", false}, {"/tmp/rtmp.flv", false},
        {"file:/tmp/rtmp://h/live", false},      {"zvdc+file:/etc/passwd", false},
        {"data:text/plain,abc", false},          {"pipe:0", false},
        {"", false},                             {"://h/a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Opt::IsNetworkAddress(QString::fromUtf8(c.url)), c.network) << c.url;
}

TEST(NetworkInput, BufferTimeFollowsTheBufferMode)
{
    struct Case {
        int32_t mode;
        int32_t bufferMs;
        int32_t expected;
    };
    for (const Case c : {Case{0, 3000, 700}, Case{0, 1500, 700}, Case{1, 3000, 3000}, Case{1, 1500, 1500}}) {
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_URL;
        info.m_iBufferMode = c.mode;
        info.m_iBufferMs = c.bufferMs;
        CInputURLSource source(info);
        EXPECT_EQ(source.BufferMs(), c.expected) << "mode " << c.mode << " buffer " << c.bufferMs;
        source.StopService();
    }
}

TEST(NetworkInput, AddressesThatReadLocalFilesAreRefused)
{
    zvtest::TempFolder dir;
    zvtest::MediaFixtures media;
    const QString clip = media.Video("clip.flv", nettest::ClipParams(2));
    const QString cases[] = {
        "file:" + clip,
        clip,
        "concat:" + clip + "|" + clip,
        "subfile:,start,0,end,0,:" + clip,
    };
    for (const QString& url : cases) {
        NetworkChannel ch(NetworkChannel::Player::Held);
        ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, url)));
        EXPECT_TRUE(ch.WaitForReload(10000)) << url.toStdString();
        ch.Stop();
        EXPECT_TRUE(ch.recorder.All().empty()) << url.toStdString();
    }
}

TEST(NetworkInput, AddressesAreLoggedWithoutTheirKeysOrTokens)
{
    // Nothing listens on the port: each source logs the address it failed to open and asks for a
    // reload. The application part of the address stays readable; keys and tokens do not.
    const QString host = QString("127.0.0.1:%1").arg(zvtest::LoopbackPort::Pick());
    struct Case {
        const char* app;
        std::function<ZVInputSource*(NetworkChannel&, const QString&)> make;
        QString url;
    };
    const Case cases[] = {
        {"flvapp",
         [](NetworkChannel& ch, const QString& url) { return new CInputURLSource(ch.Info(ZV_SOURCE_URL, url)); },
         "http://" + host + "/flvapp/key-s3cret.flv?token=tok-s3cret&t=1"},
        {"rtmpapp",
         [](NetworkChannel& ch, const QString& url) { return new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, url)); },
         "rtmp://" + host + "/rtmpapp/key-s3cret?sign=tok-s3cret"},
        {"guestapp",
         [](NetworkChannel& ch, const QString& url) { return new CInputDBLXURLSource(ch.Info(ZV_SOURCE_GUEST, url)); },
         "rtmp://user:pw-s3cret@" + host + "/guestapp/key-s3cret?token=tok-s3cret"},
    };
    for (const Case& c : cases) {
        zvtest::ProgramLog log;
        {
            NetworkChannel ch(NetworkChannel::Player::Held);
            ch.Start(c.make(ch, c.url));
            EXPECT_TRUE(ch.WaitForReload(10000)) << c.app;
        }
        const QString text = log.Text();
        EXPECT_TRUE(text.contains(host + "/" + c.app + "/****")) << c.app << "\n" << text.toStdString();
        EXPECT_FALSE(text.contains("s3cret")) << c.app << "\n" << text.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Live peers

class NetworkInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_media = new zvtest::MediaFixtures;
        s_clip = s_media->Video("clip.mp4", nettest::ClipParams());
    }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
    }
    static zvtest::MediaFixtures* s_media;
    static QString s_clip;
};
zvtest::MediaFixtures* NetworkInputTest::s_media = nullptr;
QString NetworkInputTest::s_clip;

class NetworkPeerTest : public NetworkInputTest, public ::testing::WithParamInterface<Peer> {};

// The frames delivered within `windowMs` of the first delivery: the pre-buffer's flush.
int64_t SpanOfFirstBurst(const std::vector<Arrival>& all, int mediaType, uint32_t windowMs)
{
    if (all.empty())
        return 0;
    const uint32_t start = all.front().clock;
    int64_t first = -1, last = -1;
    for (const Arrival& a : all) {
        if (a.clock - start > windowMs)
            break;
        if (a.frame->m_iMediaType != mediaType)
            continue;
        if (first < 0)
            first = a.frame->m_uiTimestamp;
        last = a.frame->m_uiTimestamp;
    }
    return first < 0 ? 0 : last - first;
}

TEST_P(NetworkPeerTest, PlaysIntoItsChannelAfterThePreBuffer)
{
    LiveStream stream(GetParam(), s_clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.WaitForFrames(75, 140)) << "pictures " << ch.Pictures().size() << ", audio " << ch.Audio().size();
    EXPECT_TRUE(source->IsBuffered());
    EXPECT_FALSE(source->NeedReload());
    EXPECT_DOUBLE_EQ(source->GetDuration(), 0.0); // live
    EXPECT_EQ(source->GetFrameRate(), 25);
    EXPECT_EQ(source->GetChannels(), GetParam() == Peer::Rtsp ? 2 : 2);

    const std::vector<Arrival> all = ch.recorder.All();
    // Nothing passes before one kind spans the buffer time; then the held frames go at once. A
    // stream played in real time spans at most half the buffer time in half the buffer time, so a
    // full buffer's span within that window can only be the held frames' flush (and the window
    // leaves a busy machine ample time to deliver them).
    const uint32_t window = uint32_t(source->BufferMs() / 2);
    EXPECT_GE(std::max(SpanOfFirstBurst(all, ZV_MEDIA_VIDEO, window), SpanOfFirstBurst(all, ZV_MEDIA_AUDIO, window)),
              source->BufferMs());

    const std::vector<Arrival> pictures = ch.Pictures();
    const std::vector<Arrival> audio = ch.Audio();
    // Both kinds are timed from the first frame of either.
    EXPECT_EQ(std::min(pictures.front().frame->m_uiTimestamp, audio.front().frame->m_uiTimestamp), 0u);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const CFrameHolder& p = *pictures[i].frame;
        ASSERT_EQ(p.m_iWidth, 320);
        ASSERT_EQ(p.m_iHeight, 240);
        ASSERT_EQ(p.m_iLength, 320 * 240 * 3 / 2);
        ASSERT_EQ(p.m_iPictureKind, ZV_PICTURE_YUV);
        ASSERT_EQ(p.m_iPixelFormat, ZV_PIXFMT_YUV420P);
        ASSERT_EQ(p.m_llChannel, nettest::kChannel);
        if (i > 0) {
            ASSERT_GT(p.m_uiTimestamp, pictures[i - 1].frame->m_uiTimestamp);
        }
    }
    for (const Arrival& a : audio) {
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iSampleBits, 16);
        ASSERT_EQ(a.frame->m_iLength % 4, 0);
        ASSERT_EQ(a.frame->m_llChannel, nettest::kChannel);
    }
    EXPECT_GT(zvtest::ToneDetector::Amplitude(nettest::Pcm(audio), 2, 0, 48000, 1000), 0.05);
    if (GetParam() != Peer::Rtsp) {
        // The clip's pictures, one after the other, none lost.
        const int loop = 100;
        for (size_t i = 1; i < 75; ++i)
            ASSERT_EQ(nettest::FrameCode(pictures[i].frame), (nettest::FrameCode(pictures[i - 1].frame) + 1) % loop)
                << "picture " << i;
    }
}

TEST_P(NetworkPeerTest, SenderThatStopsMakesTheSourceAskForAReload)
{
    LiveStream stream(GetParam(), s_clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(ch.WaitForFrames(25, 40));
    EXPECT_FALSE(ch.handle->NeedReload());
    stream.StopSending();
    EXPECT_TRUE(ch.WaitForReload(40000));
}

INSTANTIATE_TEST_SUITE_P(Peers, NetworkPeerTest, ::testing::Values(Peer::HttpFlv, Peer::Hls, Peer::Rtsp),
                         [](const ::testing::TestParamInfo<Peer>& info) { return nettest::PeerName(info.param); });

TEST_F(NetworkInputTest, LiveStreamFarAheadOfThePlayerIsClearedAndBufferedAgain)
{
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::HttpFlv, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    const uint32_t limit = 500 + 2000;
    auto held = [&] { return std::max(ch.player.GetVideoQueueSpan(), ch.player.GetAudioQueueSpan()); };
    // What the player held as each frame came, once the clock has moved on: the refill after a
    // clear is quick, so only a look at every arrival is sure to see the emptied player.
    std::atomic<bool> watching{false};
    std::atomic<uint32_t> leastHeld{UINT32_MAX};
    ch.recorder.SetArrivalProbe([&] {
        if (watching)
            leastHeld = std::min(leastHeld.load(), held());
    });
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url(), 1, 500)));

    // The player releases nothing: reading holds back once it holds more than buffer + 2 s.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return held() > limit; }));
    EXPECT_FALSE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return held() > limit + 200; }, 1500));

    // Three seconds later, by the source's clock, the player is cleared and the stream buffered again.
    const size_t before = ch.Pictures().size();
    watching = true;
    clock.Advance(3001);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return leastHeld < 400; }));
    ASSERT_TRUE(ch.WaitForFrames(before + 20, 0));
    EXPECT_TRUE(source->IsBuffered());
    EXPECT_FALSE(source->NeedReload());
    ch.Stop();
}

TEST_F(NetworkInputTest, LiveStreamThatStarvesThePlayerAsksForAReloadInBufferModeZero)
{
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock useClock(&clock);
    LiveStream stream(Peer::HttpFlv, s_clip);
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url(), 0)));
    EXPECT_EQ(source->BufferMs(), 700);
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->IsBuffered(); }));

    // The player runs dry (as when the network is slower than the stream): the source still
    // delivers, but nothing reaches the player any more. Two seconds of that by the source's
    // clock ask for a reload; the source looks at the player at each packet it reads.
    ch.input.RemoveNext(&ch.player);
    ch.player.ClearData();
    const uint64_t dry = clock.NowMs();
    bool reloaded = false;
    for (int i = 0; i < 400 && !reloaded; ++i) {
        clock.Advance(20);
        reloaded = ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return source->NeedReload(); }, 40);
    }
    EXPECT_TRUE(reloaded);
    EXPECT_GE(clock.NowMs() - dry, 2000u);
    EXPECT_EQ(source->ReloadReason().toStdString(), "its player ran dry for 2000 ms");
    ch.Stop();
}

// ---------------------------------------------------------------------------
// Stored files served over HTTP

class ServedFilesTest : public NetworkInputTest {
protected:
    void SetUp() override
    {
        zvtest::NginxRtmpServer::Options o;
        o.record = false;
        m_nginx = std::make_unique<zvtest::NginxRtmpServer>(o);
        m_nginx->Start();
    }
    // Copies the file into nginx's folder and returns its address.
    QString Serve(const QString& path, const QString& name)
    {
        QFile::copy(path, m_nginx->WwwFolder() + "/" + name);
        return m_nginx->HttpUrl(name);
    }
    std::unique_ptr<zvtest::NginxRtmpServer> m_nginx;
};

TEST_F(ServedFilesTest, StoredStreamIsReadOnlyWhileThePlayerHoldsLittle)
{
    zvtest::MediaFixtures media;
    const QString url = Serve(media.Video("stored.mp4", nettest::ClipParams(10)), "stored.mp4");
    NetworkChannel ch(NetworkChannel::Player::Held);
    CInputURLSource* source = ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, url)));
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return ch.player.GetVideoQueueSpan() > 1500; }));
    EXPECT_NEAR(source->GetDuration(), 10.0, 0.2);
    // 1.5 s of a 10-s file, and no more, while nothing is played.
    EXPECT_FALSE(ch.recorder.WaitUntil(
        [&](const std::vector<Arrival>&) { return ch.player.GetVideoQueueSpan() > 1500 + 200; }, 1500));
    EXPECT_FALSE(source->NeedReload());
}

TEST_F(ServedFilesTest, StreamThatChangesShapeAsksForAReload)
{
    zvtest::MediaFixtures media;
    // Audio that begins after the stream was opened: a stream more.
    nettest::Clip gains = nettest::ClipParams(14);
    gains.audioOffsetSeconds = 8;
    const QString gainsUrl = Serve(media.Video("gains.flv", gains), "gains.flv");
    // The picture size changes half-way.
    nettest::Clip small = nettest::ClipParams(3);
    nettest::Clip large = nettest::ClipParams(3);
    large.width = 640;
    large.height = 360;
    QByteArray joined;
    for (const QString& part : {media.Video("small.ts", small), media.Video("large.ts", large)}) {
        QFile f(part);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        joined += f.readAll();
    }
    QFile out(m_nginx->WwwFolder() + "/resized.ts");
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(joined);
    out.close();
    const QString resizedUrl = m_nginx->HttpUrl("resized.ts");

    for (const QString& url : {gainsUrl, resizedUrl}) {
        NetworkChannel ch(NetworkChannel::Player::Paced);
        ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, url)));
        ASSERT_TRUE(ch.WaitForFrames(25, 0)) << url.toStdString();
        EXPECT_FALSE(ch.handle->NeedReload()) << url.toStdString();
        EXPECT_TRUE(ch.WaitForReload(30000)) << url.toStdString();
        ch.Stop();
        for (const Arrival& p : ch.Pictures())
            ASSERT_EQ(p.frame->m_iWidth, 320) << url.toStdString();
    }
}

} // namespace
