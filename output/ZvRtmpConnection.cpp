/*
 * Publishes audio, video and metadata over one librtmp session. Open discards the former session,
 * connects the socket, optionally announces a chunk size and starts the stream; the send methods
 * then wrap encoded frames in FLV bodies, and media goes out through SendPacket. Decoder
 * configuration goes ahead of the media and is forgotten by Close, so each new session sends it
 * again. Abort may run on another thread and touches only a flag and a duplicate socket
 * descriptor, never the session. Nothing here clears that flag, so Open fails after an Abort.
 */
#include "output/ZvRtmpConnection.h"

#include "core/ZvLogging.h"
#include "output/ZvFlvTags.h"
#include "platform/ZvBrokenPipe.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <arpa/inet.h>
#include <csignal>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

// An AVal borrows its text: nothing is copied, and the characters must outlive every use the
// library makes of them.
AVal MakeAVal(const char* text)
{
    AVal v;
    v.av_val = const_cast<char*>(text);
    v.av_len = int(strlen(text));
    return v;
}

AVal MakeAVal(const std::string& text)
{
    AVal v;
    v.av_val = const_cast<char*>(text.c_str());
    v.av_len = int(text.size());
    return v;
}

// For string options librtmp stores the pointer, not a copy, so `value` must live as long as the
// session; Open therefore passes members.
void SetOption(RTMP* r, const char* name, const std::string& value)
{
    AVal opt = MakeAVal(name);
    AVal arg = MakeAVal(value);
    RTMP_SetOpt(r, &opt, &arg);
}

// on = 0 turns Nagle's algorithm back on, so small writes are merged.
void SetNoDelay(int fd, int on)
{
    if (fd >= 0)
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// The library's host name is a slice of the URL without a terminating zero, so it is copied by
// length; a missing name gives an empty string.
std::string HostOf(const RTMP* r)
{
    return std::string(r->Link.hostname.av_val ? r->Link.hostname.av_val : "",
                       size_t(r->Link.hostname.av_len > 0 ? r->Link.hostname.av_len : 0));
}

} // namespace

// A macro so that __LINE__ is the line of the caller.
#define ZV_CONNECTION_LOG(function, ...) Log(function, true, __LINE__, __VA_ARGS__)

void ZvRtmpConnection::Log(const char* function, bool member, int line, const char* format, ...) const
{
    // Tested first, so a suppressed message is not even formatted.
    if (m_bQuiet || !ZvLogEnabled(ZV_LOG_WARNING))
        return;
    char message[4096];
    va_list ap;
    va_start(ap, format);
    vformat_text(message, sizeof message, format, ap);
    va_end(ap);
    // A member call from "connect" is logged as, for example, "ZvRtmpAudioPusher::connect", a
    // non-member one by its bare name.
    const std::string operation = member ? std::string(m_pLogName) + "::" + function : std::string(function);
    // The finished text is passed as an argument, so a percent sign in an address is not read as a
    // format.
    ZvLogStatement(ZV_LOG_WARNING, m_pLogName, operation.c_str(), line, "%s", message);
}

ZvRtmpConnection::ZvRtmpConnection(const char* logName) : m_pLogName(logName)
{
    // The library would write its own diagnostics to stderr, addresses and publish names
    // included; our log lines (with the key masked) report every failure instead.
    static std::once_flag once;
    std::call_once(once, [] {
        RTMP_LogSetLevel(RTMP_LOGCRIT);
        // The library writes with plain send(): a server that closes the connection (or a cut
        // by Abort) must make the write fail with EPIPE, not end the program; we reconnect.
        ZvBrokenPipe::IgnoreUnlessHandled();
    });
}

ZvRtmpConnection::~ZvRtmpConnection()
{
    Close();
}

int ZvRtmpConnection::Open(const Setup& setup)
{
    // Later failures return with m_pstRtmp still allocated; the next Open, Close or the destructor
    // frees it.
    Close();
    if (m_bAborted.load())
        return -1;

    m_pstRtmp = RTMP_Alloc();
    if (!m_pstRtmp) {
        ZV_CONNECTION_LOG("connect", "RTMP_Alloc failed!");
        return -1;
    }
    RTMP_Init(m_pstRtmp);

    // Copied into members because the library keeps pointers to these strings, while `setup`
    // belongs to the caller.
    m_url = setup.url;
    m_playpath = setup.playpath;
    m_user = setup.user;
    m_password = setup.password;
    m_flashVersion = setup.flashVersion;

    // The library parses the URL in place and keeps pointers into it.
    if (!RTMP_SetupURL(m_pstRtmp, &m_url[0])) {
        if (setup.logSetupFailure)
            ZV_CONNECTION_LOG("connect", "RTMP_SetupURL failed!");
        return -1;
    }
    // Options follow RTMP_SetupURL so that they override what was parsed from the address; an
    // empty one leaves the library's value.
    if (!m_playpath.empty())
        SetOption(m_pstRtmp, "playpath", m_playpath);
    if (!m_user.empty())
        SetOption(m_pstRtmp, "pubUser", m_user);
    if (!m_password.empty())
        SetOption(m_pstRtmp, "pubPasswd", m_password);
    // Must come before the stream is opened: it makes the library publish instead of play.
    RTMP_EnableWrite(m_pstRtmp);
    if (!m_flashVersion.empty())
        SetOption(m_pstRtmp, "flashver", m_flashVersion);
    if (setup.logAddress)
        LogInterfaceType();

    if (!ConnectSocket(setup)) {
        ZV_CONNECTION_LOG("connect", "RTMP_Connect failed!");
        return -1;
    }
    // Arms the one-time TCP_NODELAY switch in SendPacket for this new socket.
    m_iFirstPacket = 1;

    // Zero or less keeps the library's 128 bytes. The connect command has already gone out by now;
    // the commands that create and publish the stream follow in RTMP_ConnectStream.
    if (setup.chunkSize > 0 && !AnnounceChunkSize(setup.chunkSize)) {
        ZV_CONNECTION_LOG("connect", "RTMP_Connect failed! (chunk size %d not announced)", setup.chunkSize);
        return -1;
    }
    // Reads the server's replies until the stream is ready or the connection fails, so it can
    // block; Abort ends the wait.
    if (!RTMP_ConnectStream(m_pstRtmp, 0)) {
        ZV_CONNECTION_LOG("connect", "RTMP_ConnectStream failed!");
        return -1;
    }
    return 0;
}

// RTMP_Connect split in its two steps, so that the socket can be cut (Abort) while the handshake
// or the connect command waits on the peer.
bool ZvRtmpConnection::ConnectSocket(const Setup& setup)
{
    RTMP* r = m_pstRtmp;
    const std::string host = HostOf(r);
    if (host.empty())
        return false;

    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;  // the library's socket is IPv4
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Blocks in the resolver, where Abort has no socket to cut; the flag is tested again further
    // down.
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    // Copied out because freeaddrinfo releases the list. The lookup named no service, so the port
    // is filled in from the URL, in network byte order.
    sockaddr_in service;
    memcpy(&service, found->ai_addr, sizeof service);
    freeaddrinfo(found);
    service.sin_port = htons(uint16_t(r->Link.port));

    if (!RTMP_Connect0(r, reinterpret_cast<sockaddr*>(&service)))
        return false;
    // Registered before the handshake, the first wait on the peer that Abort has to be able to
    // interrupt.
    SetAbortSocket(RTMP_Socket(r));
    if (m_bAborted.load())
        return false;
    // Must follow RTMP_Connect0, which turns TCP_NODELAY on; without this option the switch waits
    // for the first media packet.
    if (setup.nagleFromConnect)
        SetNoDelay(RTMP_Socket(r), 0);
    // RTMP_Connect sets this between its two steps, so it is done by hand here; it lets the
    // library acknowledge received bytes.
    r->m_bSendCounter = TRUE;
    return RTMP_Connect1(r, nullptr) != 0;
}

// A Set Chunk Size control message (type 1, chunk stream 2, message stream 0), after which the
// library cuts our messages into chunks of that size.
bool ZvRtmpConnection::AnnounceChunkSize(int chunkSize)
{
    RTMPPacket packet;
    RTMPPacket_Reset(&packet);
    if (!RTMPPacket_Alloc(&packet, 4))
        return false;
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = RTMP_PACKET_TYPE_CHUNK_SIZE;
    packet.m_nChannel = 0x02;
    packet.m_nTimeStamp = 0;
    packet.m_nInfoField2 = 0;
    packet.m_hasAbsTimestamp = 0;
    packet.m_nBodySize = 4;
    // The protocol requires the top bit to be 0 and the size in big-endian order: 4096 becomes 00
    // 00 10 00.
    const uint32_t size = uint32_t(chunkSize) & 0x7FFFFFFF;
    packet.m_body[0] = char(size >> 24);
    packet.m_body[1] = char(size >> 16);
    packet.m_body[2] = char(size >> 8);
    packet.m_body[3] = char(size);
    const int ok = RTMP_SendPacket(m_pstRtmp, &packet, 0);
    RTMPPacket_Free(&packet);
    if (!ok)
        return false;
    // Changed only after the message was sent: the server applies the new size to what follows,
    // and a mismatch would garble every longer message.
    m_pstRtmp->m_outChunkSize = chunkSize;
    return true;
}

void ZvRtmpConnection::LogInterfaceType()
{
    // Serves the log alone; a failed lookup returns quietly and Open carries on.
    const std::string host = HostOf(m_pstRtmp);
    if (host.empty() || host.size() > 254)
        return;
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return;
    const addrinfo* last = found;
    while (last->ai_next)
        last = last->ai_next;
    char text[INET_ADDRSTRLEN] = {0};
    const auto* in = reinterpret_cast<const sockaddr_in*>(last->ai_addr);
    // Must run before freeaddrinfo, as `in` points into the list.
    inet_ntop(AF_INET, &in->sin_addr, text, sizeof text);
    freeaddrinfo(found);
    Log("LogInterfaceType", false, __LINE__, "Push address is:%s and Push IP Address is:%s", host.c_str(), text);
}

void ZvRtmpConnection::SetAbortSocket(int fd)
{
    // Replaces the descriptor under the lock so that Abort cannot shut down a number already
    // closed; -1 just releases the old one.
    std::lock_guard<std::mutex> lock(m_socketMutex);
    if (m_iAbortSocket >= 0)
        close(m_iAbortSocket);
    // Our own descriptor for the socket: the library may close its descriptor at any failure,
    // and its number could be reused by then; ours stays valid until Close.
    m_iAbortSocket = fd >= 0 ? dup(fd) : -1;
    // Covers an Abort that ran before the descriptor existed: it set the flag but had nothing to
    // cut.
    if (m_iAbortSocket >= 0 && m_bAborted.load())
        shutdown(m_iAbortSocket, SHUT_RDWR);
}

void ZvRtmpConnection::Abort()
{
    // Set before taking the lock: either Abort finds the descriptor below, or SetAbortSocket,
    // locking later, finds the flag.
    m_bAborted.store(true);
    std::lock_guard<std::mutex> lock(m_socketMutex);
    // shutdown acts on the connection, not on one descriptor, so calls blocked on the library's
    // own descriptor return too.
    if (m_iAbortSocket >= 0)
        shutdown(m_iAbortSocket, SHUT_RDWR);
}

void ZvRtmpConnection::Close()
{
    ZV_CONNECTION_LOG("close", "ZvRtmpPusher::close");
    if (m_pstRtmp) {
        // RTMP_Close ends the stream and the socket; RTMP_Free releases just the structure, so the
        // order matters.
        RTMP_Close(m_pstRtmp);
        RTMP_Free(m_pstRtmp);
        m_pstRtmp = nullptr;
    }
    SetAbortSocket(-1);
    // A new session knows no decoder settings, so both configurations have to go out again before
    // any media.
    m_lastSps.clear();
    m_lastPps.clear();
    m_lastAudioConfig.clear();
    m_bVideoConfigSent = false;
    m_bAudioConfigSent = false;
}

int ZvRtmpConnection::Socket() const
{
    return m_pstRtmp ? RTMP_Socket(m_pstRtmp) : -1;
}

int ZvRtmpConnection::SendPacket(int type, const uint8_t* header, int headerLength,
                                 const uint8_t* payload, int payloadLength, uint32_t timeStamp)
{
    if (!m_pstRtmp) {
        ZV_CONNECTION_LOG("sendPacket", "NULL == m_pstRtmp");
        return -1;
    }
    // A null pointer is accepted only with length 0, which is how callers leave out one of the two
    // parts.
    if (headerLength < 0 || payloadLength < 0 || (headerLength > 0 && !header) ||
        (payloadLength > 0 && !payload)) {
        ZV_CONNECTION_LOG("sendPacket", "RTMP_SendPacket failed");
        return -1;
    }
    const uint32_t size = uint32_t(headerLength) + uint32_t(payloadLength);
    RTMPPacket packet;
    RTMPPacket_Reset(&packet);
    if (!RTMPPacket_Alloc(&packet, size)) {
        ZV_CONNECTION_LOG("sendPacket", "RTMP_SendPacket failed");
        return -1;
    }
    // The full header carries an absolute time stamp, so packets need no difference from the one
    // before.
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = uint8_t(type);
    // Every type other than video goes on the audio chunk stream.
    packet.m_nChannel = type == ZvFlvTags::kVideoMessageType ? ZvFlvTags::kVideoChunkStream
                                                             : ZvFlvTags::kAudioChunkStream;
    packet.m_nTimeStamp = timeStamp;
    packet.m_nInfoField2 = m_pstRtmp->m_stream_id;
    packet.m_hasAbsTimestamp = 0;
    packet.m_nBodySize = size;
    if (headerLength > 0)
        memcpy(packet.m_body, header, size_t(headerLength));
    if (payloadLength > 0)
        memcpy(packet.m_body + headerLength, payload, size_t(payloadLength));

    // TCP_NODELAY suits the short command exchange; from the first media packet on, merging small
    // writes matters more. SendMetadata bypasses this, so metadata still leaves without delay.
    if (m_iFirstPacket == 1) {
        m_iFirstPacket = 0;
        SetNoDelay(RTMP_Socket(m_pstRtmp), 0);
    }
    const int ok = RTMP_SendPacket(m_pstRtmp, &packet, 0);
    // The library does not take over the body, so it is freed whether or not the send worked.
    RTMPPacket_Free(&packet);
    if (!ok) {
        ZV_CONNECTION_LOG("sendPacket", "RTMP_SendPacket failed");
        return -1;
    }
    return 0;
}

int ZvRtmpConnection::SendMetadata(const uint8_t* body, int length)
{
    // Fails without logging; the caller has to act on the -1.
    if (!m_pstRtmp || !body || length <= 0)
        return -1;
    RTMPPacket packet;
    RTMPPacket_Reset(&packet);
    if (!RTMPPacket_Alloc(&packet, uint32_t(length)))
        return -1;
    packet.m_headerType = RTMP_PACKET_SIZE_LARGE;
    packet.m_packetType = ZvFlvTags::kDataMessageType;
    packet.m_nChannel = ZvFlvTags::kVideoChunkStream;
    packet.m_nTimeStamp = 0;
    packet.m_nInfoField2 = m_pstRtmp->m_stream_id;
    packet.m_hasAbsTimestamp = 0;
    packet.m_nBodySize = uint32_t(length);
    memcpy(packet.m_body, body, size_t(length));
    const int ok = RTMP_SendPacket(m_pstRtmp, &packet, 1);
    RTMPPacket_Free(&packet);
    return ok ? 0 : -1;
}

int ZvRtmpConnection::SendH264Frame(const uint8_t* data, int length, bool key, uint32_t timeStamp)
{
    const ZvFlvTags::H264FrameLayout layout = ZvFlvTags::ScanH264Frame(data, length);
    if (!layout.annexB) {
        ZV_CONNECTION_LOG("sendH264Frame", "ERROR: not h264 frame");
        return -1;
    }
    // Parameter sets are taken from the frame only until the configuration is sent; later ones do
    // not trigger another header.
    if (layout.spsIndex >= 0 && layout.ppsIndex >= 0 && !m_bVideoConfigSent) {
        const ZvFlvTags::NalUnit& sps = layout.units[size_t(layout.spsIndex)];
        const ZvFlvTags::NalUnit& pps = layout.units[size_t(layout.ppsIndex)];
        if (SendSpsAndPps(data + sps.offset, sps.length, data + pps.offset, pps.length, timeStamp) != 0) {
            ZV_CONNECTION_LOG("sendH264Frame", "sendSpsAndPps failed");
            return -1;
        }
    }
    if (!m_bVideoConfigSent)
        return 0;  // video starts with the first frame that carries SPS and PPS
    const std::vector<uint8_t> body = ZvFlvTags::BuildAvcFrameBody(data, layout, key);
    // Nothing to send counts as success, so the caller does not reconnect over it.
    if (body.empty())
        return 0;
    if (SendPacket(ZvFlvTags::kVideoMessageType, body.data(), int(body.size()), nullptr, 0, timeStamp) != 0) {
        ZV_CONNECTION_LOG("sendH264Frame", "sendPacket failed");
        return -1;
    }
    return 0;
}

int ZvRtmpConnection::SendSpsAndPps(const uint8_t* sps, int spsLength, const uint8_t* pps,
                                    int ppsLength, uint32_t timeStamp)
{
    uint8_t body[ZvFlvTags::kSequenceHeaderCapacity];
    // Built in a fixed buffer; a negative length means the parameter sets were refused, and
    // nothing is recorded or sent.
    const int length = ZvFlvTags::BuildAvcSequenceHeader(sps, spsLength, pps, ppsLength, body, sizeof body);
    if (length < 0) {
        ZV_CONNECTION_LOG("sendSpsAndPps", "AVC sequence header refused: SPS %d bytes and PPS %d bytes do not fit %d bytes",
                      spsLength, ppsLength, int(sizeof body));
        return -1;
    }
    m_lastSps.assign(reinterpret_cast<const char*>(sps), size_t(spsLength));
    m_lastPps.assign(reinterpret_cast<const char*>(pps), size_t(ppsLength));
    // Set before the send, so it stays set even if that fails; the Close at the start of the next
    // Open resets it.
    m_bVideoConfigSent = true;
    return SendPacket(ZvFlvTags::kVideoMessageType, body, length, nullptr, 0, timeStamp);
}

int ZvRtmpConnection::SendAacFrame(const uint8_t* data, int length, uint32_t timeStamp)
{
    // Rebuilt from each frame's ADTS header; AAC-LC at 48 kHz in stereo, for example, gives 0x11
    // 0x90.
    uint8_t config[2];
    if (!ZvFlvTags::AudioSpecificConfigFromAdts(data, length, config)) {
        ZV_CONNECTION_LOG("sendAacFrame", "ERROR: not adts frame, %d bytes", length);
        return -1;
    }
    const std::string configText(reinterpret_cast<const char*>(config), 2);
    // Sent before the first frame and again whenever the settings change in mid-stream, as the
    // decoder relies on the latest one.
    if (!m_bAudioConfigSent || configText != m_lastAudioConfig) {
        m_lastAudioConfig = configText;
        m_bAudioConfigSent = true;
        // 0xAF is FLV's fixed marking for AAC (format 10, with the 44 kHz, 16-bit and stereo bits
        // set); the true rate comes from the configuration. The second byte 0 marks that
        // configuration, 1 a raw frame.
        const uint8_t header[2] = {0xAF, 0x00};
        if (SendPacket(ZvFlvTags::kAudioMessageType, header, 2, config, 2, timeStamp) != 0) {
            ZV_CONNECTION_LOG("sendAacFrame", "sendPacket failed");
            return -1;
        }
    }
    // FLV carries raw AAC, so the ADTS header is skipped; a frame shorter than it would give a
    // negative length, which SendPacket refuses.
    const uint8_t header[2] = {0xAF, 0x01};
    if (SendPacket(ZvFlvTags::kAudioMessageType, header, 2, data + ZvFlvTags::kAdtsHeaderLength,
                   length - ZvFlvTags::kAdtsHeaderLength, timeStamp) != 0) {
        ZV_CONNECTION_LOG("sendAacFrame", "sendPacket failed");
        return -1;
    }
    return 0;
}
