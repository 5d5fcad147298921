// The interactive server's framing, byte for byte: what the console writes, how the server's
// stream is cut into frames and heartbeats whatever pieces it arrives in, the bound on the
// length the server announces, and the reading of the server's messages.
#include "guest/InteractFrameReader.h"
#include "guest/InteractMessages.h"

#include <gtest/gtest.h>


namespace {

using Item = InteractFrameReader::Item;

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

QByteArray ServerFrame(qint16 type, const QByteArray& body)
{
    QByteArray header(6, '\0');
    header[0] = char(quint16(type) >> 8);
    header[1] = char(quint16(type) & 0xff);
    const quint32 n = quint32(body.size());
    header[2] = char(n >> 24);
    header[3] = char(n >> 16);
    header[4] = char(n >> 8);
    header[5] = char(n);
    return header + body;
}

// Feeds `stream` in pieces of `piece` bytes; the items in order, a heartbeat as "HB".
QList<QByteArray> ReadAll(const QByteArray& stream, int piece)
{
    InteractFrameReader reader;
    QList<QByteArray> out;
    for (int at = 0; at < stream.size(); at += piece) {
        EXPECT_TRUE(reader.Append(stream.constData() + at, qMin(piece, stream.size() - at)));
        QByteArray frame;
        for (Item item = reader.Next(frame); item != Item::None; item = reader.Next(frame)) {
            EXPECT_NE(item, Item::Broken);
            if (item == Item::Broken)
                return out;
            out << (item == Item::Heartbeat ? QByteArray("HB") : frame);
        }
    }
    EXPECT_EQ(reader.Queued(), 0);
    return out;
}

} // namespace

TEST(InteractFramesTest, ConsoleFramesAreByteExact)
{
    struct Case {
        const char* what;
        QByteArray frame;
        QByteArray expected;
    };
    const Case cases[] = {
        {"query of online guests", InteractMessages::QueryAPP(), Hex("02000500000000")},
        {"logout", InteractMessages::LoginOut(), Hex("02000300000000")},
        {"heartbeat answer", InteractMessages::HeartbeatAnswer(), Hex("00000000000000")},
        {"login", InteractMessages::Login("abcdefghijkl"),
         Hex("02000200000018") + QByteArray(R"({"token":"abcdefghijkl"})")},
        {"activity on air", InteractMessages::UpdateActivityID(1001),
         Hex("02000400000018") + QByteArray(R"({"currentLiveId":"1001"})")},
        {"body of 0x0100 bytes", InteractMessages::Frame(1, QByteArray(256, 'x')),
         Hex("02000100000100") + QByteArray(256, 'x')},
        {"non-ASCII text counted in UTF-8 bytes", InteractMessages::Login(QStringLiteral("令牌")),
         Hex("02000200000012") + QByteArray(R"({"token":")") + QStringLiteral("令牌").toUtf8() + "\"}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame.toHex(), c.expected.toHex()) << c.what;
    // A 10-byte body: 7 header bytes announcing 0x0A, 17 bytes in all.
    const QByteArray ten = InteractMessages::Frame(2, "0123456789");
    EXPECT_EQ(ten.left(7).toHex(), QByteArray("0200020000000a"));
    EXPECT_EQ(ten.size(), 17);
}

TEST(InteractFramesTest, RequestsToGuestsCarryTheFeedOnlyForASwitch)
{
    struct Case {
        E_DBLM_REQ_TYPE request;
        E_DBLM_RTMP_TYPE feed;
        const char* data;
    };
    const Case cases[] = {
        {DBLM_REQ_SWITCH_RTMP, DBLM_RTMP_DIRECTOR,
         R"({"liveId":"42","livename":"Show","msg":"hi","rtmp":"rtmp://h/director","rtmptype":"2"})"},
        {DBLM_REQ_SWITCH_RTMP, DBLM_RTMP_STUDIO,
         R"({"liveId":"42","livename":"Show","msg":"hi","rtmp":"rtmp://h/studio","rtmptype":"1"})"},
        {DBLM_REQ_SWITCH_RTMP, DBLM_RTMP_NONE,
         R"({"liveId":"42","livename":"Show","msg":"hi","rtmp":"","rtmptype":"0"})"},
        {DBLM_REQ_SWITCH_RTMP, E_DBLM_RTMP_TYPE(9),
         R"({"liveId":"42","livename":"Show","msg":"hi","rtmp":"","rtmptype":"9"})"},
        {DBLM_REQ_INVITE, DBLM_RTMP_DIRECTOR, R"({"liveId":"42","livename":"Show","msg":"hi"})"},
        {DBLM_REQ_HANGUP, DBLM_RTMP_DIRECTOR, R"({"liveId":"42","livename":"Show","msg":"hi"})"},
        {DBLM_REQ_TEXT, DBLM_RTMP_STUDIO, R"({"liveId":"42","livename":"Show","msg":"hi"})"},
    };
    for (const Case& c : cases) {
        const QByteArray data = InteractMessages::RequestData(42, c.request, c.feed, "hi", "Show", "rtmp://h/studio",
                                                              "rtmp://h/director");
        EXPECT_EQ(data, QByteArray(c.data)) << int(c.request) << "/" << int(c.feed);
    }
    // The inner object travels as a string inside the request.
    const QByteArray data = InteractMessages::RequestData(42, DBLM_REQ_INVITE, DBLM_RTMP_NONE, "", "", "", "");
    const QByteArray body = InteractMessages::HDRequestBody(42, DBLM_REQ_INVITE, data);
    EXPECT_EQ(body,
              QByteArray(R"({"data":"{\"liveId\":\"42\",\"livename\":\"\",\"msg\":\"\"}","liveId":"42","type":"1"})"));
}

TEST(InteractFramesTest, ServerStreamIsCutTheSameWhateverThePieces)
{
    const QByteArray a = ServerFrame(-2, R"({"code":0})");
    // A body with two zero bytes in it: body bytes, not a heartbeat.
    const QByteArray b = ServerFrame(1, QByteArray("{\"x\":\"", 6) + QByteArray(2, '\0') + "\"}");
    const QByteArray c = ServerFrame(2, "{}");
    const QByteArray hb(2, '\0');
    const QByteArray stream = hb + a + hb + hb + b + c + hb;
    const QList<QByteArray> expected{"HB", a, "HB", "HB", b, c, "HB"};
    for (int piece : {1, 2, 3, 5, 6, 7, 13, int(stream.size())})
        EXPECT_EQ(ReadAll(stream, piece), expected) << "pieces of " << piece;
}

TEST(InteractFramesTest, TypeZeroIsReadAsAHeartbeat)
{
    // A frame of type 0 is never a frame: its first two bytes are a heartbeat and the bytes after
    // them are read as the start of the next frame.
    const QByteArray stream = Hex("0000") + ServerFrame(5, "{}");
    EXPECT_EQ(ReadAll(stream, 1), (QList<QByteArray>{"HB", ServerFrame(5, "{}")}));
    InteractFrameReader reader;
    const QByteArray zeroType = ServerFrame(0, "{}");   // 00 00 00 00 00 02 7b 7d
    reader.Append(zeroType.constData(), zeroType.size());
    QByteArray frame;
    EXPECT_EQ(reader.Next(frame), Item::Heartbeat);
    EXPECT_EQ(reader.Next(frame), Item::Heartbeat);   // the length's two high zero bytes
    EXPECT_EQ(reader.Next(frame), Item::None);        // 00 02 7b 7d: not yet a whole header
}

TEST(InteractFramesTest, AnOversizedFrameBreaksTheReaderUntilReset)
{
    struct Case {
        const char* what;
        quint32 announced;
        bool broken;
    };
    const Case cases[] = {
        {"at the bound", InteractFrameReader::kMaxBodyBytes, false},
        {"one over", InteractFrameReader::kMaxBodyBytes + 1, true},
        {"the largest length", 0xffffffffu, true},
    };
    for (const Case& c : cases) {
        InteractFrameReader reader;
        QByteArray header = Hex("0001");
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((c.announced >> shift) & 0xff));
        ASSERT_TRUE(reader.Append(header.constData(), header.size()));
        QByteArray frame;
        EXPECT_EQ(reader.Next(frame), c.broken ? Item::Broken : Item::None) << c.what;
        EXPECT_EQ(reader.IsBroken(), c.broken) << c.what;
        if (c.broken) {
            EXPECT_FALSE(reader.Append("{}", 2)) << c.what;
            reader.Reset();
            const QByteArray next = ServerFrame(-2, R"({"code":0})");
            ASSERT_TRUE(reader.Append(next.constData(), next.size()));
            EXPECT_EQ(reader.Next(frame), Item::Frame) << c.what;
            EXPECT_EQ(frame, next) << c.what;
        }
    }
    // A queue fed past its bound without a frame ending breaks the reader too.
    InteractFrameReader reader;
    const QByteArray big(InteractFrameReader::kMaxQueueBytes, 'x');
    EXPECT_TRUE(reader.Append(big.constData(), big.size()));
    EXPECT_FALSE(reader.Append("x", 1));
    EXPECT_TRUE(reader.IsBroken());
}

TEST(InteractFramesTest, ServerMessagesAreReadWithTheKeysTheyHave)
{
    InteractServerMessage m;

    ASSERT_TRUE(InteractMessages::ParseServerFrame(ServerFrame(-2, R"({"code":0})"), m));
    EXPECT_TRUE(m.isObject && m.hasCode);
    EXPECT_EQ(m.type, -2);
    EXPECT_EQ(m.code, 0);

    // A list whose second element lacks "watchUrl" gives the first guest only; a large id keeps
    // every bit.
    ASSERT_TRUE(InteractMessages::ParseServerFrame(
        ServerFrame(-5, R"({"code":0,"value":{"liveList":[)"
                        R"({"id":18446744073709551615,"name":"甲","watchUrl":"rtmp://a"},)"
                        R"({"id":2,"name":"乙"},{"id":3,"name":"丙","watchUrl":"rtmp://c"}]}})"),
        m));
    ASSERT_TRUE(m.hasList);
    ASSERT_EQ(m.guests.size(), 1);
    EXPECT_EQ(m.guests[0].id, 18446744073709551615ull);
    EXPECT_EQ(m.guests[0].name, QStringLiteral("甲"));
    EXPECT_EQ(m.guests[0].watchUrl, "rtmp://a");

    ASSERT_TRUE(InteractMessages::ParseServerFrame(
        ServerFrame(1, R"({"liveId":7,"type":2,"data":"{\"accpet\":1,\"rtmptype\":\"2\"}"})"), m));
    EXPECT_TRUE(m.hasLiveId && m.hasKind && m.hasData && m.hasAccept);
    EXPECT_EQ(m.liveId, 7u);
    EXPECT_EQ(m.kind, 2);
    EXPECT_EQ(m.accept, 1);
    EXPECT_EQ(m.rtmpType, "2");

    // Values of another JSON type read as 0 / false / "" but count as present.
    ASSERT_TRUE(InteractMessages::ParseServerFrame(
        ServerFrame(1, R"({"liveId":"7","type":1,"data":"{\"connectAccpet\":1}"})"), m));
    EXPECT_TRUE(m.hasLiveId && m.hasConnectAccept);
    EXPECT_EQ(m.liveId, 0u);
    EXPECT_FALSE(m.connectAccept);

    // "data" that is not a string holding an object gives no inner keys.
    ASSERT_TRUE(InteractMessages::ParseServerFrame(ServerFrame(1, R"({"liveId":7,"type":4,"data":{"msg":"x"}})"), m));
    EXPECT_FALSE(m.hasData);

    ASSERT_TRUE(InteractMessages::ParseServerFrame(
        ServerFrame(2, R"({"liveId":9,"online":1,"liveInfo":{"name":"丁","watchUrl":"rtmp://d"}})"), m));
    EXPECT_TRUE(m.hasOnline && m.hasLiveInfo);
    EXPECT_EQ(m.name, QStringLiteral("丁"));
    EXPECT_EQ(m.watchUrl, "rtmp://d");

    for (const QByteArray& bad : {QByteArray("not json"), QByteArray("[1]"), QByteArray("{\"code\":0} trailing")}) {
        ASSERT_TRUE(InteractMessages::ParseServerFrame(ServerFrame(-2, bad), m));
        EXPECT_FALSE(m.isObject) << bad.constData();
    }
    EXPECT_FALSE(InteractMessages::ParseServerFrame(Hex("0001"), m));
}
