/*
 * Serves prepared H.264 and AAC frames over loopback TCP as length-prefixed messages, to one
 * client at a time. MakeStream builds the frames with ffmpeg, Start opens the listening socket and
 * a thread, and Run on that thread accepts, answers requests and sends frames by the clock, over
 * and over. The test's calls reach it through fields under m_mutex: counts and requests come out,
 * DropClient and SendRaw leave orders for Run's next turn. Run reads m_stream and m_options
 * without a lock, so Stop has to come before another Start.
 */
#include "tests/support/PrivateStreamServer.h"

#include "protocol/pb/zelvo_screenshot.pb.h"
#include "tests/support/ToolProcess.h"

#include <QFile>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace zvtest {

namespace {

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read " + path).toStdString());
    return f.readAll();
}

// Access units of an Annex B stream that starts every picture with an access unit delimiter.
std::vector<QByteArray> AccessUnits(const QByteArray& annexB)
{
    // Each unit reaches from one delimiter's start code to the next, the last one to the end of
    // the data; bytes before the first delimiter are dropped.
    std::vector<int> starts;
    for (int i = 0; i + 4 < annexB.size(); ++i) {
        if (annexB[i] == 0 && annexB[i + 1] == 0) {
            // NAL type 9 is the access unit delimiter, and its start code has three or four bytes.
            if (annexB[i + 2] == 1 && (annexB[i + 3] & 0x1F) == 9) {
                starts.push_back(i);
            } else if (annexB[i + 2] == 0 && annexB[i + 3] == 1 && (annexB[i + 4] & 0x1F) == 9) {
                // The long form starts at its first zero. Without the extra step, 00 00 00 01 09
                // would match again one byte later as the short form and give a unit of a single
                // byte.
                starts.push_back(i);
                ++i;
            }
        }
    }
    std::vector<QByteArray> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        const int end = k + 1 < starts.size() ? starts[k + 1] : annexB.size();
        units.push_back(annexB.mid(starts[k], end - starts[k]));
    }
    return units;
}

int64_t NowMs()
{
    // The steady clock keeps the pacing free of changes to the wall clock.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The caller makes sure that four bytes lie at `at`.
uint32_t BigEndian32(const QByteArray& bytes, int at)
{
    return qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(bytes.constData()) + at);
}

} // namespace

// Has the fixture encoded, copies its video and audio into elementary streams without encoding
// again, and merges them into one list. The file names are fixed, so a second call on the same
// MediaFixtures overwrites the two extracted files.
PrivateStreamServer::Stream PrivateStreamServer::MakeStream(MediaFixtures& media, const MediaFixtures::VideoParams& params)
{
    MediaFixtures::VideoParams p = params;
    p.profile = QStringLiteral("baseline"); // no reordering: pictures come out as they go in
    const QString source = media.Video(QStringLiteral("private-source.mp4"), p);
    const QString h264 = media.FilePath(QStringLiteral("private.h264"));
    const QString aac = media.FilePath(QStringLiteral("private.aac"));
    // MP4 stores NAL units with length prefixes: h264_mp4toannexb turns these into start codes,
    // and h264_metadata inserts the delimiters that AccessUnits splits on.
    ToolProcess::RunChecked(QStringLiteral("ffmpeg"),
                            {"-hide_banner", "-loglevel", "error", "-y", "-i", source, "-an", "-c:v", "copy", "-bsf:v",
                             "h264_mp4toannexb,h264_metadata=aud=insert", "-f", "h264", h264});
    Stream stream;
    const std::vector<QByteArray> pictures = AccessUnits(ReadFile(h264));
    std::vector<Frame> video;
    // The time follows from the index: at 25 fps, picture 3 gets 3 * 1000 / 25 = 120 ms.
    for (size_t i = 0; i < pictures.size(); ++i)
        video.push_back({0, static_cast<uint32_t>(i * 1000.0 / p.fps), pictures[i]});
    // The length of one pass, taken from the video alone: 50 pictures at 25 fps give 2000 ms. Run
    // adds it to the frame times for each pass done.
    stream.durationMs = static_cast<uint32_t>(pictures.size() * 1000.0 / p.fps);

    std::vector<Frame> audio;
    if (p.toneHz > 0) {
        ToolProcess::RunChecked(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-i", source,
                                                           "-vn", "-c:a", "copy", "-f", "adts", aac});
        const QByteArray adts = ReadFile(aac);
        static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                     16000, 12000, 11025, 8000,  7350};
        int64_t samples = 0;
        for (int at = 0; at + 7 <= adts.size();) {
            const auto* h = reinterpret_cast<const uchar*>(adts.constData()) + at;
            if (h[0] != 0xFF || (h[1] & 0xF0) != 0xF0)
                throw std::runtime_error("not an ADTS stream");
            // The protection_absent bit: when it is clear, a two-byte CRC follows the seven header
            // bytes.
            const int headerSize = (h[1] & 1) ? 7 : 9;
            // Thirteen bits spread over three bytes, counting the header too. With h[3] = 0x80,
            // h[4] = 0x2E and h[5] = 0x7F this is 0 + 368 + 3 = 371, so a 7-byte header leaves 364
            // bytes of AAC.
            const int frameSize = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
            const int rateIndex = (h[2] >> 2) & 0xF;
            stream.info.audioProfile = (h[2] >> 6);               // object type - 1
            // Index 13 and above have no entry in the table and are taken as 48000.
            stream.info.audioSampleRate = static_cast<uint32_t>(kRates[rateIndex < 13 ? rateIndex : 3]);
            stream.info.audioChannels = static_cast<uint32_t>(((h[2] & 1) << 2) | (h[3] >> 6));
            // Ends at a frame that is cut off. It also ensures that `at` moves on by at least a
            // header each time.
            if (frameSize < headerSize || at + frameSize > adts.size())
                break;
            // The header is stripped, so the client learns rate, channels and profile from
            // stream.info. Times come from the running sample total, which keeps rounding from
            // adding up: at 48000 Hz the second frame is at 21 ms and the fourth at 3072 * 1000 /
            // 48000 = 64 ms.
            audio.push_back({1, static_cast<uint32_t>(samples * 1000 / stream.info.audioSampleRate),
                             adts.mid(at + headerSize, frameSize - headerSize)});
            samples += 1024;
            at += frameSize;
        }
        stream.info.audioChannelLayout = stream.info.audioChannels == 1 ? 4 : 3; // centre / left+right
    }
    // Both kinds in time order.
    size_t v = 0, a = 0;
    // Merges two lists that are each in time order; at equal times the video goes first.
    while (v < video.size() || a < audio.size()) {
        if (a >= audio.size() || (v < video.size() && video[v].timeMs <= audio[a].timeMs))
            stream.frames.push_back(video[v++]);
        else
            stream.frames.push_back(audio[a++]);
    }
    return stream;
}

// Builds the 24-byte big-endian header and appends the body. The length field leaves out its own
// four bytes: a 100-byte body gives 120 in the field and 124 on the wire, which is why Run adds 4
// when it reads one.
QByteArray PrivateStreamServer::Message(uint32_t cmdId, const QByteArray& body, uint32_t sequence, uint64_t requester)
{
    QByteArray out(24, '\0');
    auto* p = reinterpret_cast<uchar*>(out.data());
    qToBigEndian<quint32>(static_cast<quint32>(20 + body.size()), p);
    qToBigEndian<quint32>(0xCAFEDEADu, p + 4);
    qToBigEndian<quint32>(cmdId, p + 8);
    qToBigEndian<quint32>(sequence, p + 12);
    qToBigEndian<quint64>(requester, p + 16);
    return out + body;
}

QByteArray PrivateStreamServer::CodeInfoBody(const CodeInfo& info)
{
    zelvo::screenshot::packet_codeinfo message;
    message.set_video_code_type(info.videoCodeType);
    message.set_audio_code_type(info.audioCodeType);
    message.set_audio_channels(info.audioChannels);
    message.set_audio_sample_rate(info.audioSampleRate);
    message.set_audio_bit_rate(info.audioBitRate);
    message.set_audio_channel_layout(info.audioChannelLayout);
    message.set_audio_profile(info.audioProfile);
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

// A negative frameLength means the body's real size; other values are written as given, so the
// stated length can differ from the body.
QByteArray PrivateStreamServer::ResponseBody(const Frame& frame, int64_t frameLength)
{
    zelvo::screenshot::packet_response message;
    message.set_decode_type(frame.frameType == 0 ? "h264" : "aac");
    message.set_frame_type(frame.frameType);
    message.set_frame_class(0);
    message.set_frame_time(frame.timeMs);
    message.set_frame_body(frame.body.constData(), static_cast<size_t>(frame.body.size()));
    message.set_frame_length(static_cast<uint32_t>(frameLength < 0 ? frame.body.size() : frameLength));
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), static_cast<int>(bytes.size()));
}

PrivateStreamServer::PrivateStreamServer() = default;

PrivateStreamServer::~PrivateStreamServer()
{
    Stop();
}

// Meaningful after Start, which is where the port is chosen.
QString PrivateStreamServer::Url() const
{
    return QStringLiteral("zvdc://127.0.0.1:%1").arg(m_port);
}

void PrivateStreamServer::Start(const Stream& stream)
{
    Start(stream, Options());
}

void PrivateStreamServer::Start(const Stream& stream, const Options& options)
{
    m_stream = stream;
    m_options = options;
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0; // the system picks a free port
    socklen_t length = sizeof(address);
    // The socket listens before Start returns, so a client may connect at once and the kernel
    // queues it until Run accepts.
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0
        || ::listen(m_listen, 4) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the private stream server cannot listen");
    m_port = ntohs(address.sin_port);
    // Set by an earlier Stop; Run would return at once if it were still true.
    m_stop = false;
    m_thread = std::thread(&PrivateStreamServer::Run, this);
}

// Joins before closing the listening socket, because Run polls it until its last turn. Does no
// harm when called twice or without Start.
void PrivateStreamServer::Stop()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

int PrivateStreamServer::Connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_connections;
}

std::vector<QByteArray> PrivateStreamServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

int PrivateStreamServer::SentFrames() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sentFrames;
}

// Leaves an order for Run, so that one thread alone closes the client. An order still open when a
// new client is accepted is cancelled.
void PrivateStreamServer::DropClient()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_drop = true;
}

// The bytes go out as they are, without a header, ahead of the media Run sends in that turn.
// Closing or replacing a client empties the queue, so call this once the client is connected.
void PrivateStreamServer::SendRaw(const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_raw.push_back(bytes);
}

bool PrivateStreamServer::SendAll(int client, const QByteArray& bytes)
{
    // With chunkBytes 4, ten bytes go out as 4, 4 and 2; without it they are one piece.
    const int piece = m_options.chunkBytes > 0 ? m_options.chunkBytes : bytes.size();
    for (int at = 0; at < bytes.size(); at += piece) {
        const int size = std::min(piece, bytes.size() - at);
        int sent = 0;
        while (sent < size) {
            // send may take less than it is offered, hence the loop. MSG_NOSIGNAL makes a closed
            // peer an error return instead of a SIGPIPE that ends the test.
            const ssize_t n = ::send(client, bytes.constData() + at + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += static_cast<int>(n);
        }
        if (m_options.chunkBytes > 0)
            ::usleep(200); // each piece its own segment
    }
    return true;
}

// Each turn polls, accepts, takes the test's orders, reads requests and sends the frames that are
// due. The socket and the buffers are locals, so they need no lock.
void PrivateStreamServer::Run()
{
    int client = -1;
    QByteArray pending;
    bool registered = false;
    int64_t pumpStart = 0;
    int64_t lastFlush = 0;
    size_t next = 0;
    uint32_t loops = 0;
    QByteArray batch;
    // Takes m_mutex itself, so it must not be called with the lock held. Clearing `registered`
    // means the next client has to send 3001 before it gets media.
    auto closeClient = [&] {
        if (client >= 0)
            ::close(client);
        client = -1;
        registered = false;
        pending.clear();
        batch.clear();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_client = -1;
        m_raw.clear();
    };

    while (!m_stop) {
        // The count leaves out the second slot while there is no client. The 2 ms timeout sets the
        // pace of sending and lets the loop notice m_stop.
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
        ::poll(fds, client >= 0 ? 2 : 1, 2);
        if (fds[0].revents & POLLIN) {
            const int accepted = ::accept(m_listen, nullptr, nullptr);
            if (accepted >= 0) {
                // A new client replaces the old one; this has to come before the assignment, as it
                // closes whatever `client` holds.
                closeClient();
                client = accepted;
                // What poll saw on the second slot was the old connection's (a client that starts
                // over closes it just before it connects again): none of it is the new one's.
                fds[1].revents = 0;
                int yes = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof(yes));
                std::lock_guard<std::mutex> lock(m_mutex);
                m_client = client;
                ++m_connections;
                m_sentFrames = 0;
                m_drop = false;
            }
        }
        if (client < 0)
            continue;

        std::vector<QByteArray> raw;
        bool drop = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            drop = m_drop;
            m_drop = false;
            // Swapped out under the lock and sent after it is released, so a slow client does not
            // block the test's calls.
            raw.swap(m_raw);
        }
        if (drop) {
            closeClient();
            continue;
        }
        for (const QByteArray& bytes : raw)
            SendAll(client, bytes);

        if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            char buffer[4096];
            const ssize_t n = ::recv(client, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
                continue; // nothing to read after all; the connection stands
            if (n <= 0) {
                closeClient();
                continue;
            }
            pending.append(buffer, static_cast<int>(n));
            // TCP keeps no message borders: one recv may bring part of a message or several. Whole
            // ones are taken off the front and the rest waits for more bytes.
            while (pending.size() >= 24) {
                const int total = static_cast<int>(BigEndian32(pending, 0)) + 4;
                if (total < 24 || pending.size() < total)
                    break;
                const QByteArray message = pending.left(total);
                pending.remove(0, total);
                {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_requests.push_back(message);
                }
                const uint32_t cmd = BigEndian32(message, 8);
                // 3002 is answered with the codec parameters each time. The first 3001 of a
                // connection starts the media clock, and a repeat does not restart it. Other
                // commands are just recorded.
                if (cmd == 3002) {
                    SendAll(client, Message(3002, CodeInfoBody(m_stream.info)));
                } else if (cmd == 3001 && !registered) {
                    registered = true;
                    pumpStart = lastFlush = NowMs();
                    next = 0;
                    loops = 0;
                }
            }
        }
        // Nothing is due before 3001, and an empty list has no frame for the index below.
        if (!registered || m_stream.frames.empty())
            continue;

        // The frames whose time has come, looping the media with times that go on.
        const int64_t now = NowMs() - pumpStart;
        int sent = 0;
        // Takes everything that is due, so a late turn catches up.
        while (true) {
            Frame frame = m_stream.frames[next];
            // With a pass of 2000 ms, a frame at 40 ms is sent with time 4040 in the third pass,
            // where loops is 2.
            frame.timeMs += loops * m_stream.durationMs;
            if (frame.timeMs > now)
                break;
            batch += Message(3003, ResponseBody(frame));
            ++sent;
            if (++next == m_stream.frames.size()) {
                next = 0;
                ++loops;
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Counts frames as they join the batch; with coalesceMs the number can run ahead of
            // what has been written.
            m_sentFrames += sent;
        }
        // The batch keeps growing until coalesceMs has passed since the last flush, then goes out
        // through one SendAll, so that several messages can reach the client in one read.
        if (m_options.coalesceMs > 0 && NowMs() - lastFlush < m_options.coalesceMs)
            continue;
        lastFlush = NowMs();
        if (!batch.isEmpty()) {
            const bool ok = m_options.coalesceMs > 0 ? SendAll(client, batch) : [&] {
                // One write per message (each cut into pieces when asked).
                for (int at = 0; at < batch.size();) {
                    const int total = static_cast<int>(BigEndian32(batch, at)) + 4;
                    if (!SendAll(client, batch.mid(at, total)))
                        return false;
                    at += total;
                }
                return true;
            }();
            batch.clear();
            if (!ok)
                closeClient();
        }
    }
    // The client is closed by the time Stop's join returns.
    closeClient();
}

} // namespace zvtest
