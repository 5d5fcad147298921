// The private stream's client and input source against a server that speaks the protocol
// (tests/support/PrivateStreamServer) and sends H.264 and AAC made with ffmpeg at test time.
#include "tests/input/NetworkChannel.h"

#include "input/CZVInputSourceInterface.h"
#include "input/ZvInputSourceFactory.h"
#include "protocol/pb/ZvPrivateRecv.h"
#include "protocol/pb/ZvPrivateUrlInputFilter.h"
#include "protocol/pb/ZvPrivateUrlPlayer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/PrivateStreamServer.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QMessageBox>

#include <gtest/gtest.h>

using nettest::NetworkChannel;
using zvtest::Arrival;
using zvtest::PrivateStreamServer;

namespace {

TEST(PrivateStreamUrl, SplitsAtEveryColonAndSlash)
{
    struct Case {
        const char* url;
        bool connects;
        const char* host;
        quint16 port;
        int parts;
    };
    // The scheme, two empty pieces, the host and the port make five parts, so the host is piece 3
    // and the port piece 4. With a single slash there is one empty piece fewer and the URL is
    // refused. A port that is no number, or that does not fit 16 bits such as 70000, becomes 0
    // while the URL is still accepted.
    const Case cases[] = {
        {"zvdc://10.0.0.5:9000", true, "10.0.0.5", 9000, 5},
        {"zvdc://10.0.0.5:9000/live", true, "10.0.0.5", 9000, 6},
        {"zvdc:/10.0.0.5:9000", false, "", 0, 4},
        {"ZVDC://10.0.0.5:9000", false, "", 0, 5}, // the scheme test is exact
        {"zvdc://host:notaport", true, "host", 0, 5},
        {"zvdc://host:70000", true, "host", 0, 5},
        {"", false, "", 0, 1},
    };
    for (const Case& c : cases) {
        QString host;
        // Starts at 1 so that an expected port of 0 proves ParseUrl has written it.
        quint16 port = 1;
        QStringList parts;
        EXPECT_EQ(ZvPrivateRecv::ParseUrl(c.url, host, port, parts), c.connects) << c.url;
        // The pieces are filled in for refused URLs as well, so their number is checked in every
        // case; host and port are compared only when the URL is accepted.
        EXPECT_EQ(parts.size(), c.parts) << c.url;
        if (c.connects) {
            EXPECT_EQ(host, QString(c.host)) << c.url;
            EXPECT_EQ(port, c.port) << c.url;
        }
    }
    // Pieces 1 and 2 are the empty ones between the slashes.
    QString host;
    quint16 port;
    QStringList parts;
    ZvPrivateRecv::ParseUrl("zvdc://10.0.0.5:9000", host, port, parts);
    EXPECT_EQ(parts, QStringList({"zvdc", "", "", "10.0.0.5", "9000"}));
}

TEST(PrivateStreamFrames, ResponseBodiesBecomeFramesOrAreRefused)
{
    using Status = ZvPrivateRecv::FrameStatus;
    // The explicit size keeps the leading zero bytes, which would otherwise end the string at
    // once.
    const QByteArray data("\x00\x00\x00\x01\x09\x10\x65\x88", 8);
    struct Case {
        const char* name;
        QByteArray body;
        Status status;
        int32_t mediaType;
        QByteArray bytes;
        uint32_t timestamp;
    };
    // The braces hold the kind of frame, its time and its data; the optional second argument
    // states a frame length other than the data's real size. With 8 bytes of data, 5 cuts the
    // frame to its first five bytes and 9 is refused for being one too long. 0xFFFFFFFF would turn
    // negative in a signed 32-bit comparison. Kind 0 becomes video and 1 audio; an unknown kind
    // still gives a frame with status Ok, and PushPacket is what drops it.
    const Case cases[] = {
        {"picture", PrivateStreamServer::ResponseBody({0, 40, data}), Status::Ok, ZV_MEDIA_VIDEO, data, 40},
        {"sound, shorter than its body", PrivateStreamServer::ResponseBody({1, 21, data}, 5), Status::Ok,
         ZV_MEDIA_AUDIO, data.left(5), 21},
        {"a kind the client does not know", PrivateStreamServer::ResponseBody({2, 7, data}), Status::Ok,
         ZV_MEDIA_NONE, data, 7},
        {"time past 32 bits", PrivateStreamServer::ResponseBody({0, 0, data}), Status::Ok, ZV_MEDIA_VIDEO, data, 0},
        {"length beyond the body", PrivateStreamServer::ResponseBody({0, 40, data}, 9), Status::LengthBeyondBody,
         ZV_MEDIA_NONE, QByteArray(), 0},
        {"length far beyond the body", PrivateStreamServer::ResponseBody({0, 40, data}, 0xFFFFFFFFll),
         Status::LengthBeyondBody, ZV_MEDIA_NONE, QByteArray(), 0},
        {"not a body", QByteArray("\x0A\xFF\xFF\xFF", 4), Status::Unparsable, ZV_MEDIA_NONE, QByteArray(), 0},
    };
    for (const Case& c : cases) {
        Status status;
        const ZvFrameHolder frame = ZvPrivateRecv::FrameFromResponse(c.body.constData(), c.body.size(), status);
        EXPECT_EQ(status, c.status) << c.name;
        // A refused body gives an empty holder, so the status must be looked at before the frame
        // is used.
        if (c.status != Status::Ok) {
            EXPECT_FALSE(frame) << c.name;
            continue;
        }
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->m_iMediaType, c.mediaType) << c.name;
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(frame->m_pData), frame->m_iLength), c.bytes) << c.name;
        EXPECT_EQ(frame->m_uiTimestamp, c.timestamp) << c.name;
    }
}

// Sixteen bytes of unspecified content are enough: the lists are limited by the number of packets,
// and the media type alone decides where a packet goes.
ZvFrameHolder Packet(int32_t mediaType)
{
    ZvFrameHolder packet = CreateFrameHolder();
    packet->m_iMediaType = mediaType;
    packet->AllocData(16);
    return packet;
}

TEST(PrivateStreamPlayer, PacketListsAreBounded)
{
    // InitDecode is not called on this player, so no decoder takes packets out and the counts
    // below are exact.
    ZvPrivateUrlPlayer player(ZvInputSourceInfo(), 1);
    for (int i = 0; i < ZvPrivateUrlPlayer::kMaxVideoPackets; ++i)
        player.PushPacket(Packet(ZV_MEDIA_VIDEO));
    for (int i = 0; i < 5; ++i)
        player.PushPacket(Packet(ZV_MEDIA_AUDIO));
    player.PushPacket(Packet(ZV_MEDIA_NONE)); // dropped
    EXPECT_EQ(player.VideoPacketCount(), ZvPrivateUrlPlayer::kMaxVideoPackets);
    EXPECT_EQ(player.AudioPacketCount(), 5);
    // The 201st picture empties both lists.
    player.PushPacket(Packet(ZV_MEDIA_VIDEO));
    // The picture that found the list full is not kept either, hence 0 and not 1. The five sound
    // packets go too, although their own list was far from its limit.
    EXPECT_EQ(player.VideoPacketCount(), 0);
    EXPECT_EQ(player.AudioPacketCount(), 0);
    // Sound that nobody decodes keeps its newest packets only.
    std::vector<ZvFrameHolder> audio;
    for (int i = 0; i < ZvPrivateUrlPlayer::kMaxAudioPackets + 50; ++i) {
        audio.push_back(Packet(ZV_MEDIA_AUDIO));
        player.PushPacket(audio.back());
    }
    // Sound over the limit does not empty the list as pictures do: 50 packets past it, the count
    // is still exactly the limit.
    EXPECT_EQ(player.AudioPacketCount(), ZvPrivateUrlPlayer::kMaxAudioPackets);
}

TEST(PrivateStreamPlayer, InitDecodeTellsWhatCannotBeOpened)
{
    struct Case {
        const char* name;
        uint32_t audioCodec, channels, rate, layout;
        int expected;
    };
    // The codec numbers are ffmpeg's codec ids: 27 is H.264, 86017 MP3 and 86018 AAC. -4 means
    // that the id names no sound codec, -5 that the codec exists but the channel count or sample
    // rate cannot be used. A channel layout that contradicts the count is no error: layout 3 is
    // left plus right, yet the mono row opens with it.
    const Case cases[] = {
        {"AAC stereo 48 kHz", 86018, 2, 48000, 3, 0},
        {"AAC mono 44.1 kHz, layout not matching the count", 86018, 1, 44100, 3, 0},
        {"MP3", 86017, 2, 44100, 3, 0},
        {"no such codec", 0, 2, 48000, 3, -4},
        {"a picture codec", 27, 2, 48000, 3, -4},
        {"no channels", 86018, 0, 48000, 3, -5},
        {"too many channels", 86018, 200, 48000, 3, -5},
        {"no sample rate", 86018, 2, 0, 3, -5},
    };
    for (const Case& c : cases) {
        ZvPrivateUrlPlayer player(ZvInputSourceInfo(), 1);
        EXPECT_EQ(player.InitDecode(27, c.audioCodec, c.channels, c.rate, 128000, c.layout, 1), c.expected) << c.name;
        // A failed InitDecode must not leave the player half open: it counts as decoding only
        // after a result of 0.
        EXPECT_EQ(player.IsDecoding(), c.expected == 0) << c.name;
        if (c.expected == 0) { // parameters that come again replace the decoders
            EXPECT_EQ(player.InitDecode(27, c.audioCodec, c.channels, c.rate, 128000, c.layout, 1), 0) << c.name;
        }
    }
}

// ---------------------------------------------------------------------------
// Against the server

class PrivateStreamTest : public ::testing::Test {
protected:
    // Runs once for each test suite, not for each test, so the clip is encoded once and shared by
    // the tests. PrivateStreamDeliveryTest is a suite of its own and inherits this, so the media
    // are made again for it in the same static pointers. That works because googletest finishes
    // one suite, teardown included, before it sets up the next.
    static void SetUpTestSuite()
    {
        s_media = new zvtest::MediaFixtures;
        s_stream = new PrivateStreamServer::Stream(PrivateStreamServer::MakeStream(*s_media, nettest::ClipParams()));
    }
    static void TearDownTestSuite()
    {
        delete s_stream;
        delete s_media;
    }

    // A channel playing the server's stream through the factory's source for the URL.
    static ZvPrivateUrlInputFilter* Play(NetworkChannel& ch, const QString& url, int32_t bufferMs = 1500)
    {
        ZvInputSourceInfo info = ch.Info(ZV_SOURCE_URL, url, 1, bufferMs);
        // Checks the factory's choice from the URL first; the cast below then confirms that the
        // object created really is of that class. Tests use the returned pointer to look at the
        // source behind the channel.
        EXPECT_EQ(ZvChooseInputSourceClass(info), ZvInputSourceClass::PrivateUrl);
        auto* source = dynamic_cast<ZvPrivateUrlInputFilter*>(ZvCreateInputSource(info));
        EXPECT_NE(source, nullptr);
        ch.Start(source);
        return source;
    }

    // Waits, letting the GUI thread run, until `count` more pictures and sound blocks came.
    static bool WaitForMore(NetworkChannel& ch, size_t pictures, size_t audio, int timeoutMs = 30000)
    {
        // The targets are counted from the moment of the call. With 10 pictures already there,
        // asking for 25 waits for 35, so what arrived before a reconnect or a restart cannot
        // satisfy a later wait.
        const size_t v = ch.Pictures().size() + pictures;
        const size_t a = ch.Audio().size() + audio;
        return zvtest::WaitFor([&] { return ch.Pictures().size() >= v && ch.Audio().size() >= a; }, timeoutMs);
    }

    // Each picture carries a code that counts up and wraps after 99, so 99 must be followed by 0.
    // Only neighbours are compared: the first picture may have any code, but a lost, repeated or
    // swapped one fails. An ASSERT that fails in here leaves this helper only, and the calling
    // test runs on.
    static void ExpectPicturesInOrder(const std::vector<Arrival>& pictures, size_t count)
    {
        ASSERT_GE(pictures.size(), count);
        for (size_t i = 1; i < count; ++i) {
            ASSERT_EQ(pictures[i].frame->m_iWidth, 320);
            ASSERT_EQ(pictures[i].frame->m_iPixelFormat, ZV_PIXFMT_YUV420P);
            ASSERT_EQ(nettest::FrameCode(pictures[i].frame), (nettest::FrameCode(pictures[i - 1].frame) + 1) % 100)
                << "picture " << i;
        }
    }

    static zvtest::MediaFixtures* s_media;
    static PrivateStreamServer::Stream* s_stream;
};
zvtest::MediaFixtures* PrivateStreamTest::s_media = nullptr;
PrivateStreamServer::Stream* PrivateStreamTest::s_stream = nullptr;

TEST_F(PrivateStreamTest, HandshakeThenPictureAndSoundInTheChannel)
{
    PrivateStreamServer server;
    server.Start(*s_stream);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    Play(ch, server.Url());
    ASSERT_TRUE(WaitForMore(ch, 50, 80));

    // The client asked for the codec parameters, then for the media: two header-only messages.
    const std::vector<QByteArray> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // 0xBBA is 3002, the codec parameters, and 0xBB9 is 3001, the request that starts the media.
    // Both say length 20, which means no body, and leave sequence and requester at 0.
    EXPECT_EQ(requests[0].toHex(), QByteArray("00000014cafedead00000bba000000000000000000000000"));
    EXPECT_EQ(requests[1].toHex(), QByteArray("00000014cafedead00000bb9000000000000000000000000"));

    ExpectPicturesInOrder(ch.Pictures(), 50);
    const std::vector<Arrival> pictures = ch.Pictures();
    // YUV 4:2:0 takes one and a half bytes per pixel: 76800 of luma and twice 19200 of chroma make
    // 115200.
    EXPECT_EQ(pictures.front().frame->m_iLength, 320 * 240 * 3 / 2);
    EXPECT_EQ(pictures.front().frame->m_iPictureKind, ZV_PICTURE_YUV);
    EXPECT_EQ(pictures.front().frame->m_llChannel, nettest::kChannel);
    // The subtraction is unsigned, so a timestamp that ran backwards would wrap to a huge value
    // and fail here as well.
    EXPECT_LT(pictures[1].frame->m_uiTimestamp - pictures[0].frame->m_uiTimestamp, 100u);
    for (const Arrival& a : ch.Audio()) {
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
        ASSERT_EQ(a.frame->m_iSampleBits, 16);
    }
    // Looks for the 1000 Hz tone in the first of two channels at 48 kHz. Silence or garbled sound
    // would also arrive as blocks of the right format, so the format checks above are not enough.
    EXPECT_GT(zvtest::ToneDetector::Amplitude(nettest::Pcm(ch.Audio()), 2, 0, 48000, 1000), 0.05);
    EXPECT_FALSE(ch.handle->NeedReload());
    // The size and the duration stay unknown, 0 and -1, even while pictures play; the real size is
    // found in the frames.
    EXPECT_EQ(ch.handle->GetWidth(), 0);
    EXPECT_DOUBLE_EQ(ch.handle->GetDuration(), -1.0);
}

class PrivateStreamDeliveryTest : public PrivateStreamTest, public ::testing::WithParamInterface<PrivateStreamServer::Options> {};

TEST_P(PrivateStreamDeliveryTest, MessagesSplitOrJoinedAnywhereArriveWhole)
{
    PrivateStreamServer server;
    server.Start(*s_stream, GetParam());
    NetworkChannel ch(NetworkChannel::Player::Paced);
    Play(ch, server.Url());
    ASSERT_TRUE(WaitForMore(ch, 60, 100));
    ExpectPicturesInOrder(ch.Pictures(), 60);
    // A reconnect would hide a framing mistake, since the stream would simply start again. A
    // single connection shows that no piece was ever taken for a broken header.
    EXPECT_EQ(server.Connections(), 1);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(nettest::Pcm(ch.Audio()), 2, 0, 48000, 1000), 0.05);
}

// With 7 bytes to a piece, the 24-byte header needs at least four pieces, and the length field
// itself can be cut in two.
PrivateStreamServer::Options Chunks(int bytes)
{
    PrivateStreamServer::Options o;
    o.chunkBytes = bytes;
    return o;
}

// The opposite case: with a picture every 40 ms, 300 ms hold about seven pictures and their sound,
// so one read can bring several messages and the start of another.
PrivateStreamServer::Options Joined(int ms)
{
    PrivateStreamServer::Options o;
    o.coalesceMs = ms;
    return o;
}

INSTANTIATE_TEST_SUITE_P(Segments, PrivateStreamDeliveryTest, ::testing::Values(Chunks(7), Chunks(1000), Joined(300)),
                         [](const ::testing::TestParamInfo<PrivateStreamServer::Options>& info) {
                             // Tells the two kinds apart by chunkBytes, which Joined leaves at its
                             // default, and yields Pieces7, Pieces1000 and Joined300. googletest
                             // accepts only letters, digits and underscores in these names, and
                             // each must be unique.
                             return info.param.chunkBytes > 0 ? "Pieces" + std::to_string(info.param.chunkBytes)
                                                              : "Joined" + std::to_string(info.param.coalesceMs);
                         });

TEST_F(PrivateStreamTest, MonoSoundAt44kArrivesAsStereoAt48k)
{
    // The suite's shared clip cannot serve here, so this test encodes its own with one channel at
    // 44.1 kHz.
    zvtest::MediaFixtures media;
    nettest::Clip mono = nettest::ClipParams();
    mono.channels = 1;
    mono.sampleRate = 44100;
    const PrivateStreamServer::Stream stream = PrivateStreamServer::MakeStream(media, mono);
    // Makes sure that the source really is mono at 44.1 kHz; otherwise the checks below could pass
    // without any conversion.
    ASSERT_EQ(stream.info.audioChannels, 1u);
    ASSERT_EQ(stream.info.audioSampleRate, 44100u);
    PrivateStreamServer server;
    server.Start(stream);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    Play(ch, server.Url());
    ASSERT_TRUE(WaitForMore(ch, 10, 100));
    for (const Arrival& a : ch.Audio()) {
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
    }
    const QByteArray pcm = nettest::Pcm(ch.Audio());
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.05);
    // The second channel must carry the tone too: a mono source has to be copied to both sides,
    // not just padded with silence.
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 1, 48000, 1000), 0.05);
}

TEST_F(PrivateStreamTest, PicturesWaitForAPlayerThatHoldsTheBufferTimeButSoundFlows)
{
    PrivateStreamServer server;
    server.Start(*s_stream);
    NetworkChannel ch(NetworkChannel::Player::Held); // the player releases nothing
    Play(ch, server.Url(), 500);
    ASSERT_TRUE(WaitForMore(ch, 0, 150)); // three seconds of sound
    // Pictures come 40 ms apart, so the queue's span grows in steps of 40: 440, 480 and 520 all
    // lie in the accepted range around the 500 ms buffer time.
    EXPECT_GE(ch.player.GetVideoQueueSpan(), 440u);
    EXPECT_LE(ch.player.GetVideoQueueSpan(), 540u);
    // At most 500 / 40 + 3 = 15 pictures may have come, while three seconds of stream hold about
    // 75. The sound awaited above got through all the same, so waiting pictures must not block it.
    EXPECT_LE(ch.Pictures().size(), 500u / 40 + 3);
}

TEST_F(PrivateStreamTest, ClearDataStopsTheServiceAndALaterStartConnectsAnew)
{
    PrivateStreamServer server;
    server.Start(*s_stream);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ZvPrivateUrlInputFilter* source = Play(ch, server.Url());
    ASSERT_TRUE(WaitForMore(ch, 10, 10));
    ch.handle->ClearData();
    // The player must be gone by the time ClearData returns, not at some later moment.
    EXPECT_EQ(source->Player(), nullptr);
    ch.handle->StartService();
    ASSERT_TRUE(WaitForMore(ch, 25, 25));
    // The server counts connections from its start, so 2 means the first one and exactly one more
    // after StartService.
    EXPECT_EQ(server.Connections(), 2);
}

TEST_F(PrivateStreamTest, DroppedConnectionIsMadeAgainAndPlaysOn)
{
    PrivateStreamServer server;
    server.Start(*s_stream);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    Play(ch, server.Url());
    ASSERT_TRUE(WaitForMore(ch, 10, 10));
    server.DropClient();
    // The second connection is awaited before the next count begins, so pictures still under way
    // from the first cannot pass for new ones.
    ASSERT_TRUE(zvtest::WaitFor([&] { return server.Connections() == 2; }, 20000));
    ASSERT_TRUE(WaitForMore(ch, 25, 25));
    // A server that closes the connection is no error to show.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<QMessageBox*>(w) && w->isVisible()) << w->windowTitle().toStdString();
    // The new connection shook hands again.
    const std::vector<QByteArray> requests = server.Requests();
    // Two handshakes of two requests each. The second pair has the same bytes as the first, so
    // nothing such as a running sequence number is carried over to the new connection.
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2], requests[0]);
    EXPECT_EQ(requests[3], requests[1]);
}

// Broken messages in the middle of a stream: a header that cannot be trusted makes the client
// start over on a new connection; a body that cannot be used is dropped and the stream goes on.
TEST_F(PrivateStreamTest, BrokenMessagesAreDroppedOrStartANewConnection)
{
    const QByteArray picture = s_stream->frames.front().body;
    struct Case {
        const char* name;
        QByteArray bytes;
        int connections;
    };
    // The last column is the number of connections at the end. After a wrong magic number or an
    // impossible length (19 is below the minimum of 20, 0x7fffffff above the limit) nobody can
    // tell where the next message starts, so only a new connection gets back in step. In the other
    // rows the header is sound and its length tells how much to skip, even for command 4000.
    const Case cases[] = {
        {"magic the wrong way round", QByteArray::fromHex("00000014deadcafe00000bbb000000000000000000000000"), 2},
        {"length below a header", QByteArray::fromHex("00000013cafedead00000bbb000000000000000000000000"), 2},
        {"length above the limit", QByteArray::fromHex("7fffffffcafedead00000bbb000000000000000000000000"), 2},
        {"frame_length beyond the body",
         PrivateStreamServer::Message(3003, PrivateStreamServer::ResponseBody({0, 0, picture}, picture.size() + 100)), 1},
        {"a kind of frame the client does not know",
         PrivateStreamServer::Message(3003, PrivateStreamServer::ResponseBody({2, 0, picture})), 1},
        {"a body that does not parse", PrivateStreamServer::Message(3003, QByteArray("\x0A\xFF\xFF", 3)), 1},
        {"an unknown command", PrivateStreamServer::Message(4000, QByteArray("xyz")), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrivateStreamServer server;
        server.Start(*s_stream);
        NetworkChannel ch(NetworkChannel::Player::Paced);
        Play(ch, server.Url());
        ASSERT_TRUE(WaitForMore(ch, 5, 5));
        server.SendRaw(c.bytes);
        if (c.connections > 1) {
            ASSERT_TRUE(zvtest::WaitFor([&] { return server.Connections() == c.connections; }, 20000));
        }
        // Both kinds of case must play on afterwards. The connection count is checked only after
        // this wait, so a needless reconnect for a bad body would have had time to show.
        ASSERT_TRUE(WaitForMore(ch, 25, 25));
        EXPECT_EQ(server.Connections(), c.connections);
    }
}

TEST_F(PrivateStreamTest, SocketErrorIsShownOnTheGuiThreadOnce)
{
    // Boxes other tests left open do not count.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(w))
            w->close();
    }
    const quint16 closed = zvtest::LoopbackPort::Pick(); // nothing listens there
    // Created before the channel starts, so that the very first failure is already in the captured
    // text.
    zvtest::ProgramLog log; // every failed attempt logs its socket error
    NetworkChannel ch(NetworkChannel::Player::Held);
    Play(ch, QStringLiteral("zvdc://127.0.0.1:%1").arg(closed));
    QMessageBox* box = nullptr;
    // The client asks for the box from elsewhere, so it can only appear while this wait lets the
    // GUI thread handle its events.
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* candidate = qobject_cast<QMessageBox*>(w);
                // The title has to match the client's text exactly; a box that exists but is not
                // yet visible does not count.
                if (candidate && candidate->isVisible() && candidate->windowTitle() == QStringLiteral("socket 错误"))
                    box = candidate;
            }
            return box != nullptr;
        },
        10000));
    // Widgets may be used only on the GUI thread, so the box must belong to it although the error
    // arises in the client.
    EXPECT_EQ(box->thread(), QApplication::instance()->thread());
    EXPECT_FALSE(box->text().isEmpty());
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    // The client goes on trying; the operator is not asked again while it fails.
    // The third failure is logged a reconnect delay after the second, whose box (were it asked
    // for) has been delivered to the GUI thread long before.
    const QString failure = QStringLiteral("socket error:");
    // Three failures lie two reconnect delays apart, hence the factor 2; the other ten seconds are
    // slack for a slow machine.
    ASSERT_TRUE(zvtest::WaitFor([&] { return log.Text().count(failure) >= 3; },
                                2 * ZvPrivateRecv::kReconnectDelayMs + 10000, 50))
        << "the client did not go on trying: " << log.Text().toStdString();
    int boxes = 0;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* candidate = qobject_cast<QMessageBox*>(w);
        // The condition is a bool and adds 1 for a matching box and 0 for any other widget.
        boxes += candidate && candidate->isVisible() && candidate->windowTitle() == QStringLiteral("socket 错误");
    }
    EXPECT_EQ(boxes, 1);
    // A box left open would outlive this test and could be mistaken for a new error by one that
    // looks through the top-level widgets.
    box->close();
}

} // namespace
