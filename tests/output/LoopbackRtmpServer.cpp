/*
 * Plays the server side of an RTMP session on one background thread. The constructor binds and
 * listens before it starts Run, which accepts a client and hands it to Serve; Serve does the
 * handshake, reassembles chunks into messages, records each one and passes it to HandleMessage,
 * which answers commands through AmfOut and SendCommand. Callers' threads see the results under
 * m_mutex and are woken through m_changed, while atomics carry their requests to stop, stall or
 * cut, which ReadExact checks between its short polls.
 */
#include "LoopbackRtmpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace rtmptest {

namespace {

constexpr size_t kHandshakeSize = 1536;
// 128 is the RTMP default. The replies announce no other size, so the client splits them by this
// value and it can't be changed alone.
constexpr int kServerChunkSize = 128;

uint32_t BE(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// AMF0 writers for the replies.
struct AmfOut {
    std::vector<uint8_t> bytes;
    AmfOut& Text(const std::string& s)
    {
        bytes.push_back(uint8_t(s.size() >> 8));
        bytes.push_back(uint8_t(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
        return *this;
    }
    AmfOut& String(const std::string& s)
    {
        bytes.push_back(0x02);
        return Text(s);
    }
    AmfOut& Number(double d)
    {
        uint64_t bits = 0;
        // Copies the bit pattern of the double so it can be written high byte first on any host:
        // 1.0 becomes 00, then 3F F0 and six zero bytes.
        memcpy(&bits, &d, 8);
        bytes.push_back(0x00);
        for (int shift = 56; shift >= 0; shift -= 8)
            bytes.push_back(uint8_t(bits >> shift));
        return *this;
    }
    AmfOut& Null()
    {
        bytes.push_back(0x05);
        return *this;
    }
    AmfOut& BeginObject()
    {
        bytes.push_back(0x03);
        return *this;
    }
    AmfOut& EndObject()
    {
        // An empty property name followed by marker 9 ends an object.
        bytes.insert(bytes.end(), {0x00, 0x00, 0x09});
        return *this;
    }
};

// Cursor over a body it only refers to, so the body must outlive the reader. Once ok is false it
// stays false and every later Need fails, which lets callers check it after a whole nested read.
struct AmfReader {
    const std::vector<uint8_t>& b;
    size_t pos = 0;
    bool ok = true;

    bool Need(size_t n)
    {
        // pos never passes the end, because each advance follows a successful Need; the
        // subtraction therefore can't wrap.
        if (b.size() - pos < n)
            ok = false;
        return ok;
    }
    std::string Text()
    {
        // An empty result can be a real empty string or a failed read; only ok tells them apart.
        if (!Need(2))
            return std::string();
        const size_t len = BE(&b[pos], 2);
        pos += 2;
        if (!Need(len))
            return std::string();
        std::string s(b.begin() + long(pos), b.begin() + long(pos + len));
        pos += len;
        return s;
    }
    void Properties(AmfValue& v)
    {
        while (ok) {
            // The end marker takes three bytes, so with fewer left the object is cut short: Need
            // clears ok and the Text call below leaves the loop.
            if (Need(3) && b[pos] == 0 && b[pos + 1] == 0 && b[pos + 2] == 9) {
                pos += 3;
                return;
            }
            std::string name = Text();
            if (!ok)
                return;
            // Value and Properties call each other, which is how nested objects are read.
            AmfValue value = Value();
            v.properties.emplace_back(name, value);
        }
    }
    AmfValue Value()
    {
        AmfValue v;
        if (!Need(1)) {
            v.type = AmfValue::Unsupported;
            return v;
        }
        const uint8_t marker = b[pos++];
        switch (marker) {
        case 0x00: {
            v.type = AmfValue::Number;
            if (!Need(8))
                break;
            uint64_t bits = 0;
            for (int i = 0; i < 8; ++i)
                bits = (bits << 8) | b[pos + size_t(i)];
            memcpy(&v.number, &bits, 8);
            pos += 8;
            break;
        }
        case 0x01:
            v.type = AmfValue::Boolean;
            if (Need(1))
                v.boolean = b[pos++] != 0;
            break;
        case 0x02:
            v.type = AmfValue::String;
            v.text = Text();
            break;
        case 0x03:
            v.type = AmfValue::Object;
            Properties(v);
            break;
        case 0x05:
            v.type = AmfValue::Null;
            break;
        case 0x06:
            v.type = AmfValue::Undefined;
            break;
        case 0x08:
            v.type = AmfValue::EcmaArray;
            if (Need(4)) {
                // Skips the element count of the array; its entries are read up to the end marker,
                // as for an object.
                pos += 4;
                Properties(v);
            }
            break;
        default:
            v.type = AmfValue::Unsupported;
            // The length of an unknown value isn't known, so nothing after it can be located and
            // decoding has to end here.
            ok = false;
        }
        return v;
    }
};

} // namespace

const AmfValue* AmfValue::Find(const std::string& name) const
{
    // With duplicate names the first one wins. The pointer refers into properties and is valid
    // only while that list is unchanged.
    for (const auto& p : properties)
        if (p.first == name)
            return &p.second;
    return nullptr;
}

std::vector<AmfValue> DecodeAmf0(const std::vector<uint8_t>& body)
{
    std::vector<AmfValue> values;
    AmfReader reader{body};
    while (reader.ok && reader.pos < body.size()) {
        AmfValue v = reader.Value();
        // A value that failed halfway is dropped, while the complete ones before it are kept.
        if (!reader.ok)
            break;
        values.push_back(v);
    }
    return values;
}

std::string RtmpMessage::Command() const
{
    if (type != 20)
        return std::string();
    const auto values = DecodeAmf0(body);
    // Only string values fill text, so a body that starts with another type also gives an empty
    // name.
    return values.empty() ? std::string() : values[0].text;
}

LoopbackRtmpServer::LoopbackRtmpServer()
{
    m_listenFd = socket(AF_INET, SOCK_STREAM, 0);
    if (m_listenFd < 0)
        throw std::runtime_error("socket failed");
    sockaddr_in addr;
    memset(&addr, 0, sizeof addr);
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one, so servers
    // running side by side don't collide.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(m_listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        listen(m_listenFd, 4) != 0 ||
        getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        // The destructor doesn't run when a constructor throws, so the socket is closed here.
        close(m_listenFd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    m_port = ntohs(addr.sin_port);
    // Started last, when the socket and port are ready for Run to use.
    m_thread = std::thread(&LoopbackRtmpServer::Run, this);
}

LoopbackRtmpServer::~LoopbackRtmpServer()
{
    m_stop = true;
    // Joined before the socket is closed, so Run never polls or accepts on a closed descriptor.
    m_thread.join();
    close(m_listenFd);
}

QString LoopbackRtmpServer::Url(const QString& app, const QString& stream) const
{
    QString url = QString("rtmp://127.0.0.1:%1/%2").arg(m_port).arg(app);
    if (!stream.isEmpty())
        url += "/" + stream;
    return url;
}

std::vector<RtmpMessage> LoopbackRtmpServer::Messages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messages;
}

std::vector<RtmpMessage> LoopbackRtmpServer::MediaMessages()
{
    std::vector<RtmpMessage> out;
    // Messages returns a copy, so the filtering runs without the lock.
    for (auto& m : Messages())
        if (m.type == 8 || m.type == 9 || m.type == 18)
            out.push_back(m);
    return out;
}

std::string LoopbackRtmpServer::PublishName()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_publishName;
}

AmfValue LoopbackRtmpServer::ConnectObject()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connectObject;
}

bool LoopbackRtmpServer::WaitForPublish(int timeoutMs, int connection)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        // m_publishedConnection is 0 until the first publish, then the number of the latest
        // connection that published. Waiting for connection 2 is thus also satisfied by 3, and 0
        // accepts any.
        return m_publishedConnection > 0 && (connection == 0 || m_publishedConnection >= connection);
    });
}

bool LoopbackRtmpServer::WaitFor(const std::function<bool(const std::vector<RtmpMessage>&)>& done,
                                 int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before the first wait, so one that already holds returns at once; on
    // a timeout the result is its last value.
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done(m_messages); });
}

void LoopbackRtmpServer::SetReading(bool on)
{
    m_reading = on;
}

void LoopbackRtmpServer::CutClient()
{
    // Only sets a flag: ReadExact sees it and fails, Serve returns and Run closes the socket.
    m_cut = true;
}

void LoopbackRtmpServer::Run()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 20 ms limit bounds how long an idle server takes to notice m_stop.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const int fd = accept(m_listenFd, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Cleared for each new client, so a cut requested while nobody was connected doesn't hit
        // the next one.
        m_cut = false;
        ++m_connections;
        Serve(fd);
        close(fd);
    }
}

// Fills all of data or returns false, on a stop, a cut, a closed connection or an error. Bytes
// already received are kept across a pause in reading.
bool LoopbackRtmpServer::ReadExact(int fd, uint8_t* data, size_t length)
{
    size_t got = 0;
    while (got < length) {
        if (m_stop || m_cut)
            return false;
        if (!m_reading) {
            // poll ignores a negative descriptor, so this is a 10 ms sleep that leaves the
            // client's data in the socket.
            pollfd none{-1, 0, 0};
            poll(&none, 1, 10);
            continue;
        }
        pollfd p{fd, POLLIN, 0};
        // Waiting here rather than in recv keeps the stop, cut and pause flags checked while the
        // client is silent.
        if (poll(&p, 1, 20) <= 0)
            continue;
        const ssize_t n = recv(fd, data + got, length - got, 0);
        if (n <= 0)
            return false;
        got += size_t(n);
    }
    return true;
}

bool LoopbackRtmpServer::WriteAll(int fd, const std::vector<uint8_t>& data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}

void LoopbackRtmpServer::SendCommand(int fd, int chunkStream, uint32_t streamId,
                                     const std::vector<uint8_t>& body)
{
    std::vector<uint8_t> out;
    // The top two bits stay 0, which marks a full header; this one-byte form holds chunk streams 2
    // to 63. Time stamp 0, the body length and type 20 follow.
    out.push_back(uint8_t(chunkStream));
    out.insert(out.end(), {0, 0, 0});
    out.push_back(uint8_t(body.size() >> 16));
    out.push_back(uint8_t(body.size() >> 8));
    out.push_back(uint8_t(body.size()));
    out.push_back(20);
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(streamId >> (8 * i)));
    for (size_t pos = 0; pos < body.size(); pos += kServerChunkSize) {
        // Later chunks carry only a format 3 byte. A 300-byte body goes out as 12 + 128, 1 + 128
        // and 1 + 44 bytes.
        if (pos > 0)
            out.push_back(uint8_t(0xC0 | chunkStream));
        const size_t n = std::min(body.size() - pos, size_t(kServerChunkSize));
        out.insert(out.end(), body.begin() + long(pos), body.begin() + long(pos + n));
    }
    WriteAll(fd, out);
}

bool LoopbackRtmpServer::HandleMessage(int fd, const RtmpMessage& message)
{
    if (message.type == 1 && message.body.size() >= 4) {
        // Serve reads this size for each chunk, so the new value applies from the next one. The
        // top bit isn't part of the size.
        m_clientChunkSize = int(BE(message.body.data(), 4) & 0x7FFFFFFF);
        return true;
    }
    if (message.type != 20)
        return true;
    const auto values = DecodeAmf0(message.body);
    // A command needs at least its name and transaction number, which the replies to connect and
    // createStream echo so the client can match them.
    if (values.size() < 2)
        return true;
    const std::string& name = values[0].text;
    const double txn = values[1].number;
    if (name == "connect") {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_connectObject = values.size() > 2 ? values[2] : AmfValue();
        }
        AmfOut r;
        r.String("_result").Number(txn);
        r.BeginObject().Text("fmsVer").String("FMS/3,0,1,123").Text("capabilities").Number(31).EndObject();
        r.BeginObject()
            .Text("level").String("status")
            .Text("code").String("NetConnection.Connect.Success")
            .Text("description").String("Connection succeeded.")
            .Text("objectEncoding").Number(0)
            .EndObject();
        SendCommand(fd, 3, 0, r.bytes);
    } else if (name == "createStream") {
        AmfOut r;
        // The final 1 is the new stream's id, the same one the publish reply is sent on.
        r.String("_result").Number(txn).Null().Number(1);
        SendCommand(fd, 3, 0, r.bytes);
    } else if (name == "publish") {
        AmfOut r;
        r.String("onStatus").Number(0).Null();
        r.BeginObject()
            .Text("level").String("status")
            .Text("code").String("NetStream.Publish.Start")
            .Text("description").String("Start publishing")
            .EndObject();
        SendCommand(fd, 5, 1, r.bytes);
        // Taken after the reply is sent, so a woken WaitForPublish knows the answer has gone out.
        // The stall is set on the thread that does the reading, so no further client byte is read
        // before it applies.
        std::lock_guard<std::mutex> lock(m_mutex);
        // The values are the command name, transaction number, null and then the publish name.
        m_publishName = values.size() > 3 ? values[3].text : std::string();
        m_publishedConnection = m_connections.load();
        if (m_stallAfterPublish)
            m_reading = false;
        m_changed.notify_all();
    }
    return true;
}

void LoopbackRtmpServer::Serve(int fd)
{
    // One version byte, which isn't checked, and the 1536 bytes of C1. The reply is 1 + 1536 +
    // 1536 = 3073 bytes.
    std::vector<uint8_t> c0c1(1 + kHandshakeSize);
    if (!ReadExact(fd, c0c1.data(), c0c1.size()))
        return;
    std::vector<uint8_t> reply;
    reply.push_back(0x03);
    std::vector<uint8_t> s1(kHandshakeSize, 0);
    for (size_t i = 8; i < s1.size(); ++i)
        s1[i] = uint8_t(i * 7 + 3);
    reply.insert(reply.end(), s1.begin(), s1.end());
    reply.insert(reply.end(), c0c1.begin() + 1, c0c1.end());  // S2 echoes C1
    if (!WriteAll(fd, reply))
        return;
    std::vector<uint8_t> c2(kHandshakeSize);
    // C2 has to be consumed to reach the first chunk; its content isn't compared.
    if (!ReadExact(fd, c2.data(), c2.size()))
        return;

    // What each chunk stream remembers between chunks: shorter headers leave out fields that then
    // keep their last values, and chunks of different streams may interleave.
    struct ChunkState {
        uint32_t timestamp = 0, delta = 0, length = 0, streamId = 0;
        int type = 0;
        bool extended = false;
        std::vector<uint8_t> partial;
        bool inMessage = false;
        int firstFormat = 0;
    };
    std::map<int, ChunkState> states;
    const int connection = m_connections.load();
    m_clientChunkSize = 128;

    while (true) {
        uint8_t b0 = 0;
        if (!ReadExact(fd, &b0, 1))
            return;
        const int fmt = b0 >> 6;
        int csid = b0 & 0x3F;
        if (csid == 0 || csid == 1) {
            uint8_t ext[2] = {0, 0};
            if (!ReadExact(fd, ext, size_t(csid == 0 ? 1 : 2)))
                return;
            // Ids from 64 up use one or two extra bytes, the low one first: 01 0A 01 gives 64 + 10
            // + 256 = 330.
            csid = 64 + ext[0] + (csid == 1 ? ext[1] * 256 : 0);
        }
        ChunkState& st = states[csid];
        const bool starting = !st.inMessage;
        uint8_t h[11];
        const size_t headerSize = fmt == 0 ? 11 : fmt == 1 ? 7 : fmt == 2 ? 3 : 0;
        if (headerSize > 0 && !ReadExact(fd, h, headerSize))
            return;
        uint32_t tsField = 0;
        if (fmt <= 2) {
            tsField = BE(h, 3);
            st.extended = tsField == 0xFFFFFF;
        }
        if (fmt <= 1) {
            st.length = BE(h + 3, 3);
            st.type = h[6];
        }
        if (fmt == 0)
            st.streamId = uint32_t(h[7]) | uint32_t(h[8]) << 8 | uint32_t(h[9]) << 16 | uint32_t(h[10]) << 24;
        // The flag persists, so format 3 chunks of such a stream also carry four time stamp bytes.
        // They must be consumed, or they would be taken for body data.
        if (st.extended) {
            uint8_t e[4];
            if (!ReadExact(fd, e, 4))
                return;
            if (fmt <= 2)
                tsField = BE(e, 4);
        }
        if (fmt == 0) {
            st.timestamp = tsField;
            st.delta = 0;
        } else if (fmt <= 2) {
            st.delta = tsField;
            st.timestamp += tsField;
        } else if (starting) {
            st.timestamp += st.delta;
        }
        if (starting)
            st.firstFormat = fmt;
        st.inMessage = true;
        // With chunks of 128, a 300-byte body arrives as 128, 128 and 44. A zero length gives an
        // empty message at once.
        const size_t want = std::min<size_t>(size_t(m_clientChunkSize.load()), st.length - st.partial.size());
        const size_t at = st.partial.size();
        st.partial.resize(at + want);
        if (want > 0 && !ReadExact(fd, st.partial.data() + at, want))
            return;
        if (st.partial.size() < st.length)
            continue;

        RtmpMessage message;
        message.connection = connection;
        message.chunkStream = csid;
        message.headerFormat = st.firstFormat;
        message.type = st.type;
        message.timestamp = st.timestamp;
        message.streamId = st.streamId;
        // Also leaves partial empty, ready for the next message on this chunk stream.
        message.body.swap(st.partial);
        st.inMessage = false;
        {
            // Recorded before it is handled, so a test woken by a publish already finds that
            // command in the list. The lock must end with this block because HandleMessage takes
            // the same mutex.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_messages.push_back(message);
            m_changed.notify_all();
        }
        HandleMessage(fd, message);
    }
}

} // namespace rtmptest
