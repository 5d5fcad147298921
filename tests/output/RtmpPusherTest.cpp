// The publishers against a loopback RTMP server that records every message: set-up (publish
// name, flash version, chunk size, Nagle), the message layout on the wire (types, chunk streams,
// full headers, stream id, time stamps), sequence headers once per connection and again after a
// reconnect, bodies a real decoder accepts, and a connection that can be cut while a send blocks.
#include "LoopbackRtmpServer.h"
#include "RtmpTestMedia.h"
#include "ScopedPushProject.h"

#include "output/RtmpFilePusher.h"
#include "output/ZvRtmpAudioPusher.h"
#include "output/ZvRtmpPusher.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <thread>

using namespace rtmptest;

namespace {

// Reads the option back from the kernel: 1 means Nagle's algorithm is off, 0 that it is on. The
// start value -1 stays if the call fails, for example on a closed socket, so a failure matches
// neither expectation.
int NoDelay(int fd)
{
    int value = -1;
    socklen_t len = sizeof value;
    getsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &value, &len);
    return value;
}

std::string Str(const QString& s) { return s.toStdString(); }

// A view into the packet's own buffer, valid while the holder keeps it. It has to be passed
// together with m_iLength, as the bytes may contain zeros.
const char* Data(const ZvFrameHolder& p) { return reinterpret_cast<const char*>(p->m_pData); }

// Payloads of one message type in arrival order, sequence header included, because the decoders
// need the configuration ahead of the frames.
std::vector<Bytes> Bodies(const std::vector<RtmpMessage>& messages, int type)
{
    std::vector<Bytes> out;
    for (const auto& m : messages)
        if (m.type == type)
            out.push_back(m.body);
    return out;
}

// Counts audio (8), video (9) and data (18) messages, sequence headers included. Set-up traffic
// such as the chunk size message and the commands is left out, so the totals can be worked out
// from what a test sends.
size_t MediaCount(const std::vector<RtmpMessage>& messages)
{
    size_t n = 0;
    for (const auto& m : messages)
        n += m.type == 8 || m.type == 9 || m.type == 18;
    return n;
}

// The server keeps the messages of all its connections in one list. Connections are numbered from
// 1 in the order they were made.
std::vector<RtmpMessage> OfConnection(const std::vector<RtmpMessage>& messages, int connection)
{
    std::vector<RtmpMessage> out;
    for (const auto& m : messages)
        if (m.connection == connection)
            out.push_back(m);
    return out;
}

} // namespace

TEST(RtmpPusherTest, ConnectsWithThePublishNameOfTheAddressAndItsOwnSettings)
{
    LoopbackRtmpServer server;
    ZvRtmpPusher pusher;
    ASSERT_EQ(pusher.connect(Str(server.Url("live", "abc")), "", "", ""), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));

    EXPECT_EQ(server.PublishName(), "abc");
    const AmfValue connect = server.ConnectObject();
    ASSERT_TRUE(connect.Find("app"));
    EXPECT_EQ(connect.Find("app")->text, "live");
    EXPECT_EQ(connect.Find("flashVer")->text, "FMLE/3.0 (compatible; FMSc/1.0)");
    EXPECT_EQ(connect.Find("tcUrl")->text, Str(server.Url("live", "")));
    // Nagle's algorithm is on from the start of a live push.
    EXPECT_EQ(NoDelay(pusher.Socket()), 0);

    // The outgoing chunk size is announced before the stream is set up.
    const auto messages = server.Messages();
    // -1 stands for not seen. Without a publish command publishAt stays -1, and the comparison
    // below fails because chunkSizeAt is at least 0 by then.
    int chunkSizeAt = -1, publishAt = -1;
    for (size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].type == 1)
            chunkSizeAt = int(i);
        if (messages[i].Command() == "publish")
            publishAt = int(i);
    }
    ASSERT_GE(chunkSizeAt, 0);
    EXPECT_LT(chunkSizeAt, publishAt);
    EXPECT_EQ(server.ClientChunkSize(), 4096);
}

TEST(RtmpPusherTest, SendsMetadataHeadersAndFramesWithTheMessageLayoutOfALivePush)
{
    // Supplies the encoder setting "enc1" that sendMetadate looks up by name; the sizes and rates
    // expected in the metadata come from it.
    ScopedPushProject project("enc1", 320, 240);
    const auto packets = EncodePackets(320, 240, 25, 2.0, 1000);
    LoopbackRtmpServer server;
    ZvRtmpPusher pusher;
    ASSERT_EQ(pusher.connect(Str(server.Url("live", "cam")), "", "", ""), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));

    // An empty or unknown setting name gives -1 and must put nothing on the wire; the exact
    // message count further down would show a stray message.
    EXPECT_EQ(pusher.sendMetadate(""), -1);
    EXPECT_EQ(pusher.sendMetadate("missing"), -1);
    ASSERT_EQ(pusher.sendMetadate("enc1"), 0);

    // A P frame before any sequence header is dropped, not sent.
    const ZvFrameHolder* pFrame = nullptr;
    for (const auto& p : packets)
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && !p->m_bKeyFrame) {
            pFrame = &p;
            break;
        }
    ASSERT_TRUE(pFrame);
    // The dropped frame still returns 0, so a caller cannot tell it from a sent one. Here the
    // proof is the total count, which has no room for it.
    EXPECT_EQ(pusher.sendH264Frame(Data(*pFrame), (*pFrame)->m_iLength, false, 5), 0);

    int videoSent = 0, audioSent = 0;
    // The publisher puts the given times on the wire, so the caller has to start them at zero. The
    // subtraction is unsigned: a packet older than the first would wrap to a huge time.
    const uint32_t first = packets.front()->m_uiTimestamp;
    for (const auto& p : packets) {
        const uint32_t ts = p->m_uiTimestamp - first;
        if (p->m_iMediaType == ZV_MEDIA_VIDEO) {
            ASSERT_EQ(pusher.sendH264Frame(Data(p), p->m_iLength, p->m_bKeyFrame, ts), 0);
            ++videoSent;
        } else {
            ASSERT_EQ(pusher.sendAacFrame(Data(p), p->m_iLength, ts), 0);
            ++audioSent;
        }
    }
    // Metadata, AVC sequence header, pictures, AAC configuration, sound. With 50 pictures and 94
    // sound packets that would be 1 + 1 + 50 + 1 + 94 = 147.
    const size_t expected = 1 + 1 + size_t(videoSent) + 1 + size_t(audioSent);
    // Waiting for at least the expected number and then asserting the exact one turns an extra
    // message into a failure instead of a timeout.
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) { return MediaCount(all) >= expected; }, 10000));
    const auto media = server.MediaMessages();
    ASSERT_EQ(media.size(), expected);

    // Metadata first: data message on chunk stream 4 at time 0 with the setting's values.
    EXPECT_EQ(media[0].type, 18);
    EXPECT_EQ(media[0].chunkStream, 4);
    EXPECT_EQ(media[0].timestamp, 0u);
    const auto meta = DecodeAmf0(media[0].body);
    ASSERT_EQ(meta.size(), 3u);
    EXPECT_EQ(meta[1].text, "onMetaData");
    EXPECT_EQ(meta[2].Find("width")->number, 320);
    EXPECT_EQ(meta[2].Find("height")->number, 240);
    EXPECT_EQ(meta[2].Find("videodatarate")->number, 900);
    EXPECT_EQ(meta[2].Find("videokeyframe_frequency")->number, 2);
    EXPECT_EQ(meta[2].Find("audiodatarate")->number, 96);

    // Then the AVC sequence header and the first frame, both at the frame's time.
    EXPECT_TRUE(media[1].IsVideo() && media[1].IsSequenceHeader() && media[1].body[0] == 0x17);
    EXPECT_TRUE(media[2].IsVideo() && media[2].IsKeyFrame() && media[2].body[1] == 0x01);
    EXPECT_EQ(media[1].timestamp, 0u);
    EXPECT_EQ(media[2].timestamp, 0u);

    bool audioHeaderSeen = false;
    for (const auto& m : media) {
        // Format 0 is the full chunk header with an absolute time stamp and the stream id. The
        // shorter forms would carry time differences instead.
        EXPECT_EQ(m.headerFormat, 0);
        EXPECT_EQ(m.streamId, 1u);
        if (m.IsVideo() || m.type == 18)
            EXPECT_EQ(m.chunkStream, 4);
        if (m.IsAudio()) {
            EXPECT_EQ(m.chunkStream, 5);
            EXPECT_EQ(m.body[0], 0xAF);
            if (!audioHeaderSeen) {
                // The configuration comes before the first raw frame, and only once.
                ASSERT_TRUE(m.IsSequenceHeader());
                // The two bytes after the tag header are the AAC configuration. In bits, 00010
                // 0011 0010 000 reads as AAC-LC, rate index 3 (48000 Hz) and two channels, which
                // packs into 0x11 0x90.
                EXPECT_EQ(Bytes(m.body.begin() + 2, m.body.end()), Bytes({0x11, 0x90}));
                audioHeaderSeen = true;
            } else {
                EXPECT_FALSE(m.IsSequenceHeader());
            }
        }
    }

    // What went out is what a player decodes.
    int width = 0, height = 0, rate = 0, channels = 0;
    // Each picture sent must come out of the decoder, so a lost or damaged frame shows up as a
    // lower count.
    EXPECT_EQ(DecodeFlvVideo(Bodies(media, 9), &width, &height), videoSent);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    // An AAC frame holds 1024 samples per channel. One frame less than was sent is accepted, to
    // allow for what the decoder holds back.
    EXPECT_GE(DecodeFlvAudio(Bodies(media, 8), &rate, &channels), 1024 * (audioSent - 1));
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
}

TEST(RtmpPusherTest, EveryConnectionStartsWithItsOwnSequenceHeaders)
{
    const auto packets = EncodePackets(160, 120, 25, 1.0, 0);
    LoopbackRtmpServer server;
    // One publisher serves both rounds on purpose: its record of headers already sent has to be
    // cleared between connections, or the second stream would start without them.
    ZvRtmpPusher pusher;
    for (int connection = 1; connection <= 2; ++connection) {
        ASSERT_EQ(pusher.connect(Str(server.Url("live", "cam")), "", "", ""), 0);
        ASSERT_TRUE(server.WaitForPublish(10000, connection));
        // These six packets must include both kinds, as the checks below need a first video and a
        // first audio message on each connection.
        for (size_t i = 0; i < 6; ++i) {
            const auto& p = packets[i];
            if (p->m_iMediaType == ZV_MEDIA_VIDEO)
                ASSERT_EQ(pusher.sendH264Frame(Data(p), p->m_iLength, p->m_bKeyFrame, p->m_uiTimestamp), 0);
            else
                ASSERT_EQ(pusher.sendAacFrame(Data(p), p->m_iLength, p->m_uiTimestamp), 0);
        }
        pusher.close();
    }
    // Both rounds send the same packets, so equal counts show that the server has read the second
    // connection as far as the first. The test for more than zero keeps two empty lists from
    // passing.
    ASSERT_TRUE(server.WaitFor([&](const std::vector<RtmpMessage>& all) {
        const size_t first = MediaCount(OfConnection(all, 1));
        return first > 0 && MediaCount(OfConnection(all, 2)) == first;
    }, 10000));
    for (int connection = 1; connection <= 2; ++connection) {
        const auto media = OfConnection(server.MediaMessages(), connection);
        int videoHeaders = 0, audioHeaders = 0;
        const RtmpMessage* firstVideo = nullptr;
        const RtmpMessage* firstAudio = nullptr;
        for (const auto& m : media) {
            videoHeaders += m.IsVideo() && m.IsSequenceHeader();
            audioHeaders += m.IsAudio() && m.IsSequenceHeader();
            if (m.IsVideo() && !firstVideo)
                firstVideo = &m;
            if (m.IsAudio() && !firstAudio)
                firstAudio = &m;
        }
        EXPECT_EQ(videoHeaders, 1) << "connection " << connection;
        EXPECT_EQ(audioHeaders, 1) << "connection " << connection;
        ASSERT_TRUE(firstVideo && firstAudio);
        EXPECT_TRUE(firstVideo->IsSequenceHeader());
        EXPECT_TRUE(firstAudio->IsSequenceHeader());
    }
}

TEST(RtmpPusherTest, ParameterSetsTooLargeForTheSequenceHeaderAreRefused)
{
    LoopbackRtmpServer server;
    ZvRtmpPusher pusher;
    ASSERT_EQ(pusher.connect(Str(server.Url("live", "cam")), "", "", ""), 0);
    ASSERT_TRUE(server.WaitForPublish(10000));

    // A key frame in three units, each behind a four-byte start code: the sequence parameter set
    // (0x67), the picture parameter set (0x68) and the slice (0x65). The first is inflated by 1100
    // bytes to 1104. The filler 0x55 cannot form a start code, so the unit runs up to the next
    // real one.
    Bytes frame{0, 0, 0, 1, 0x67, 0x4D, 0x00, 0x1F};
    frame.resize(frame.size() + 1100, 0x55);
    frame.insert(frame.end(), {0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80, 0, 0, 0, 1, 0x65, 0x88, 0x84});
    EXPECT_EQ(pusher.sendH264Frame(reinterpret_cast<const char*>(frame.data()), int(frame.size()), true, 0), -1);
    // Short frames: not Annex B, and an ADTS frame without its whole header.
    const char notAnnexB[] = {0, 0, 1, 0x65, 0x11};
    EXPECT_EQ(pusher.sendH264Frame(notAnnexB, sizeof notAnnexB, true, 0), -1);
    // An ADTS header takes at least seven bytes; with four there is no complete header to strip.
    const char shortAdts[] = {char(0xFF), char(0xF1), 0x4C, char(0x80)};
    EXPECT_EQ(pusher.sendAacFrame(shortAdts, sizeof shortAdts, 0), -1);
    pusher.close();
    // The refusals must come before anything is written: not even a sequence header may have
    // reached the server.
    EXPECT_TRUE(server.MediaMessages().empty());
}

TEST(RtmpPusherTest, TestAndAudioPublishersUseTheLibraryDefaults)
{
    const auto packets = EncodePackets(160, 120, 25, 0.5, 0);
    LoopbackRtmpServer server;
    {
        RtmpFilePusher pusher;
        ASSERT_EQ(pusher.connect(Str(server.Url("live", "line1"))), 0);
        ASSERT_TRUE(server.WaitForPublish(10000, 1));
        EXPECT_EQ(server.PublishName(), "line1");
        const AmfValue connect = server.ConnectObject();
        // The field may be missing altogether or hold another text; what counts is that the live
        // push's own version string is not sent here.
        const AmfValue* flashVer = connect.Find("flashVer");
        EXPECT_TRUE(!flashVer || flashVer->text != "FMLE/3.0 (compatible; FMSc/1.0)");
        // 128 bytes is the RTMP default, which holds as long as the client announces no other
        // size.
        EXPECT_EQ(server.ClientChunkSize(), 128);
        // This publisher accepts any name and sends nothing for it. The count of two messages
        // below, sequence header and frame, confirms that.
        EXPECT_EQ(pusher.sendMetadate("anything"), 0);
        // TCP_NODELAY stays on until the first packet turns it off; later packets leave it.
        EXPECT_EQ(NoDelay(pusher.Socket()), 1);
        // The first packet is passed as a key frame, so it has to be the opening picture with its
        // parameter sets; otherwise no sequence header could be built from it.
        ASSERT_EQ(pusher.sendH264Frame(Data(packets[0]), packets[0]->m_iLength, true, 0), 0);
        EXPECT_EQ(NoDelay(pusher.Socket()), 0);
        pusher.close();
    }
    ASSERT_TRUE(server.WaitFor([](const std::vector<RtmpMessage>& all) {
        for (const auto& m : all)
            if (m.connection == 1 && m.IsVideo() && !m.IsSequenceHeader())
                return true;
        return false;
    }, 10000));
    EXPECT_TRUE(OfConnection(server.MediaMessages(), 1).size() == 2) << "no metadata from the test publisher";

    ZvRtmpAudioPusher audio;
    ASSERT_EQ(audio.connect(Str(server.Url("live", "localaudio"))), 0);
    ASSERT_TRUE(server.WaitForPublish(10000, 2));
    // Unlike the test publisher, the audio publisher refuses an empty name. This is the failure
    // that keeps a push without a stream string from sending media.
    EXPECT_EQ(audio.sendMetadate(""), -1);
    ASSERT_EQ(audio.sendMetadate("localaudio"), 0);
    ASSERT_TRUE(server.WaitFor([](const std::vector<RtmpMessage>& all) {
        return !OfConnection(all, 2).empty() && OfConnection(all, 2).back().type == 18;
    }, 10000));
    const auto meta = DecodeAmf0(OfConnection(server.MediaMessages(), 2).back().body);
    ASSERT_EQ(meta.size(), 3u);
    EXPECT_EQ(meta[2].Find("audiosamplerate")->number, 48000);
    EXPECT_EQ(meta[2].Find("audiochannels")->number, 2);
    EXPECT_EQ(meta[2].Find("audiodatarate")->number, 96);
    // The audio-only form has no picture properties at all; Find gives null for a name that is
    // absent.
    EXPECT_EQ(meta[2].Find("width"), nullptr);
}

TEST(RtmpPusherTest, ConnectFailsOnARefusedPortOrABadAddress)
{
    const QString refused = QString("rtmp://127.0.0.1:%1/live/abc").arg(zvtest::LoopbackPort::Pick());
    ZvRtmpPusher live;
    EXPECT_EQ(live.connect(Str(refused), "", "", ""), -1);
    EXPECT_EQ(live.connect("not an address", "", "", ""), -1);
    // Eight bytes hold a whole ADTS header, so the failure comes from the missing connection and
    // not from a short frame. The length is passed explicitly because the literal contains a zero
    // byte.
    EXPECT_EQ(live.sendAacFrame("\xFF\xF1\x4C\x80\x00\x1F\xFC\x01", 8, 0), -1);
    RtmpFilePusher test;
    EXPECT_EQ(test.connect(Str(refused)), -1);
    ZvRtmpAudioPusher audio;
    EXPECT_EQ(audio.connect(Str(refused)), -1);
}

TEST(RtmpPusherTest, AbortReleasesASendBlockedOnAServerThatStoppedReading)
{
    LoopbackRtmpServer server;
    // Set before connecting, so that the server already knows to stop reading when the publish
    // arrives.
    server.StallAfterPublish(true);
    ZvRtmpPusher pusher;
    ASSERT_EQ(pusher.connect(Str(server.Url("live", "cam")), "", "", ""), 0);
    // Fetched before the sender starts, so the queue can be watched from this thread without
    // calling into the publisher during a send.
    const int fd = pusher.Socket();

    // Frames much larger than the socket buffers: once the server stops reading a send blocks.
    Bytes frame{0, 0, 0, 1, 0x67, 0x4D, 0x00, 0x1F, 0, 0, 0, 1, 0x68, 0xEE, 0x3C, 0x80, 0, 0, 0, 1, 0x65};
    frame.resize(frame.size() + 256 * 1024, 0x42);
    // 1 is not a result the sender can store on a failed send as expected here, so it is
    // distinguishable from the -1 checked at the end.
    std::atomic<int> result{1};
    std::thread sender([&] {
        int r = 0;
        // The loop ends on the first send that fails. With a server that has stopped reading, that
        // has to come from Abort; if Abort did not release the send, join would wait forever.
        for (uint32_t ts = 0; r == 0; ts += 40)
            r = pusher.sendH264Frame(reinterpret_cast<const char*>(frame.data()), int(frame.size()), true, ts);
        result = r;
    });
    // Data stuck in the socket's send queue: the sender is (about to be) blocked.
    const bool stuck = zvtest::WaitFor([&] {
        int queued = 0;
        // SIOCOUTQ gives the bytes in the send queue that the peer has not acknowledged yet.
        return ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0;
    }, 10000);
    // Called from this thread while the other may be inside sendH264Frame; Abort has to work
    // without waiting for that send to return.
    pusher.Abort();
    sender.join();
    // Checked after the join: leaving the test early with a joinable thread would end the whole
    // program.
    EXPECT_TRUE(stuck);
    EXPECT_EQ(result.load(), -1);
    // An aborted publisher does not connect again.
    EXPECT_EQ(pusher.connect(Str(server.Url("live", "cam")), "", "", ""), -1);
}
