#include "input/CInputRtmpUrlSource.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvUrlMask.h"
#include "framework/ZVInputFilter.h"
#include "input/ZvFFmpegPtr.h"
#include "input/ZvSoundStretcher.h"
#include "platform/ZvBrokenPipe.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <librtmp/rtmp.h>

#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int32_t kModeZeroBufferMs = 700;
constexpr int kIoBufferSize = 32768;
constexpr int kConnectTimeoutS = 5;
constexpr int kReadTimeoutS = 15;
constexpr int kRtmpBufferMs = 3600000;
constexpr int64_t kPreBufferLimitMs = 8000;
// A stream that comes in real time fills a buffer in the buffer's own time: a long buffer is given
// that, and this much more, to fill.
constexpr int64_t kPreBufferSpareMs = 4000;
constexpr uint32_t kStarvedSpanMs = 150;
constexpr int64_t kStarvedReloadMs = 2000; // without a frame queued for this long: starved
constexpr uint32_t kModeZeroTrimAboveMs = 1500;
constexpr uint32_t kModeZeroKeepMs = 1000;
constexpr int kQueueLimitFrames = 5000;
// The server starts a new reader's pictures at a key picture, and encoders left at their defaults
// send one every 10 s: probing waits that long for the first picture. A stream whose pictures
// come at once is probed no longer than before (probing ends once every stream is known).
constexpr int64_t kLongestKeyIntervalUs = 15 * 1000000LL;
// Sound that starts this much before the first picture is cut to the picture's start.
constexpr int64_t kAudioLeadLimitUs = 1000000;

// Where the sound is to start when it began well before the first picture (the probe waited
// for a key picture and kept the sound received meanwhile); AV_NOPTS_VALUE when it did not.
int64_t AudioStartAtFirstPicture(const AVStream* audio, const AVStream* video)
{
    if (audio->start_time == AV_NOPTS_VALUE || video->start_time == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    const int64_t pictureStart = av_rescale_q(video->start_time, video->time_base, audio->time_base);
    const int64_t limit = av_rescale_q(kAudioLeadLimitUs, AVRational{1, 1000000}, audio->time_base);
    return pictureStart - audio->start_time > limit ? pictureStart : AV_NOPTS_VALUE;
}

int64_t Now()
{
    return static_cast<int64_t>(platform::GetTickCount64());
}

} // namespace

CInputRtmpUrlSource::CInputRtmpUrlSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info),
      m_iBufferMs(info.m_iBufferMs),
      m_iBufferMode(info.m_iBufferMode),
      m_uiIndex(info.m_uiIndex),
      m_pictureConverter(ZvPictureConverter::Target::I420, ZvPictureConverter::Quality::Point),
      m_recorder(ZvReceivedStreamRecorder::Variant::Rtmp, info.m_uiIndex),
      m_pInput(info.m_pInputFilter),
      m_bHasInput(info.m_pInputFilter != nullptr)
{
    if (m_iBufferMode == 0)
        m_iBufferMs = kModeZeroBufferMs;
    m_stSourceInfo.m_iBufferMs = m_iBufferMs;
}

bool CInputRtmpUrlSource::SetBufferTime(int32_t ms)
{
    if (m_iBufferMode == 0)
        return false;
    const int32_t after = std::max(ms, 0);
    const int32_t before = m_iBufferMs.exchange(after);
    if (before != after)
        ZVLOG_WARNING("channel %d: its buffer changes from %d to %d ms as it plays", static_cast<int>(m_uiIndex),
                      static_cast<int>(before), static_cast<int>(after));
    return true;
}

CInputRtmpUrlSource::~CInputRtmpUrlSource()
{
    StopService();
}

// ---------------------------------------------------------------------------
// Service

void CInputRtmpUrlSource::StartService()
{
    ZV_ATTEMPT_LOG("CInputRtmpUrlSource StartService");
    if (m_readThread.joinable() || m_bStop)
        return; // a source is started once
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    m_readThread = std::thread(&CInputRtmpUrlSource::ReadFrameProcess, this);
    m_releaseThread = std::thread(&CInputRtmpUrlSource::ReleaseProcess, this);
}

void CInputRtmpUrlSource::StopService()
{
    if (!m_readThread.joinable() && !m_releaseThread.joinable()) {
        m_bStop = true;
        return;
    }
    ZV_ATTEMPT_LOG("CInputRtmpUrlSource StopService");
    m_bStop = true;
    {
        // A read blocked in librtmp returns at once when its socket is shut down.
        std::lock_guard<std::mutex> rtmp(m_rtmpMutex);
        if (m_pRtmp && RTMP_Socket(m_pRtmp) >= 0)
            shutdown(RTMP_Socket(m_pRtmp), SHUT_RDWR);
    }
    if (m_readThread.joinable())
        m_readThread.join();
    if (m_releaseThread.joinable())
        m_releaseThread.join();
    m_audioDecoder.Close();
    m_videoDecoder.Close();
    m_audioConverter.Reset();
    m_pictureConverter.Reset();
    m_recorder.Finish();
    CloseInput();
    ClearData();
    m_iVideoStream = -1;
    ZV_ATTEMPT_LOG("ZvMediaUrlPlayer ( channal : %d )stop", static_cast<int>(m_uiIndex));
}

int32_t CInputRtmpUrlSource::Open()
{
    return 0;
}

int32_t CInputRtmpUrlSource::Close()
{
    return 0;
}

bool CInputRtmpUrlSource::NeedReload()
{
    return m_bNeedReload.load();
}

void CInputRtmpUrlSource::SetNeedReload(bool bReload)
{
    std::lock_guard<std::mutex> lock(m_askMutex);
    m_iAsk = bReload ? kAskForGood : kAskNone;
    m_bNeedReload = bReload;
}

void CInputRtmpUrlSource::AskReload(const QString& reason, ReloadCause cause)
{
    std::lock_guard<std::mutex> lock(m_askMutex);
    if (m_iAsk == kAskWhileStill)
        ForgetReloadReason(); // this is the cause now
    NoteReloadReason(reason, cause);
    m_iAsk = kAskForGood;
    m_bNeedReload = true;
}

void CInputRtmpUrlSource::SetOption(int32_t option)
{
    m_bDeliver = option != 0;
}

void CInputRtmpUrlSource::ClearData()
{
    {
        std::lock_guard<std::mutex> delivery(m_deliveryMutex);
        m_pInput = nullptr;
        m_bHasInput = false;
    }
    m_bAbort = true;
    m_bStop = true;
    m_audioQueue.Clear();
    m_videoQueue.Clear();
}

bool CInputRtmpUrlSource::IsFinished()
{
    return false;
}

int32_t CInputRtmpUrlSource::GetQueueSize()
{
    return m_videoQueue.Count();
}

double CInputRtmpUrlSource::GetDuration()
{
    return 0.0;
}

int32_t CInputRtmpUrlSource::GetFrameRate()
{
    return m_iFrameRate.load();
}

int32_t CInputRtmpUrlSource::GetSampleRate()
{
    return m_iSampleRate.load();
}

int32_t CInputRtmpUrlSource::GetChannels()
{
    return m_iChannels.load();
}

// ---------------------------------------------------------------------------
// Connection and demuxer

int32_t CInputRtmpUrlSource::ConnectRtmp()
{
    m_bStarted = false;
    m_llFirstWait = 0;
    m_llLastWait = 0;
    m_strPath = m_stSourceInfo.m_strPath;
    m_connectUrl = (m_strPath + QStringLiteral(" live=1")).toUtf8();
    ZV_ATTEMPT_LOG("ConnectRtmp url = %s", MaskUrl(m_strPath).toUtf8().constData());

    // The library writes with plain send(), also after our stop has shut the socket down: that
    // write must fail, not end the process.
    ZvBrokenPipe::IgnoreUnlessHandled();
    RTMP* rtmp = RTMP_Alloc();
    if (!rtmp)
        return -1;
    RTMP_Init(rtmp);
    rtmp->Link.timeout = kConnectTimeoutS;
    {
        std::lock_guard<std::mutex> lock(m_rtmpMutex);
        m_pRtmp = rtmp;
    }
    if (!RTMP_SetupURL(rtmp, m_connectUrl.data())) {
        ZV_ATTEMPT_LOG("SetupURL Err");
        FreeRtmp();
        return -1;
    }
    RTMP_SetBufferMS(rtmp, kRtmpBufferMs);
    if (m_bStop || !RTMP_Connect(rtmp, nullptr)) {
        ZV_ATTEMPT_LOG("Connect Err");
        FreeRtmp();
        return -1;
    }
    if (m_bStop || !RTMP_ConnectStream(rtmp, 0)) {
        ZV_ATTEMPT_LOG("ConnectStream Err");
        FreeRtmp();
        return -1;
    }
    // Connected: a server that stands still is caught by the release thread (StandsStill), which
    // names it; the socket's own time-out, the connect's until now, only backs that up.
    const timeval readTimeout{kReadTimeoutS, 0};
    setsockopt(RTMP_Socket(rtmp), SOL_SOCKET, SO_RCVTIMEO, &readTimeout, sizeof(readTimeout));
    return 0;
}

void CInputRtmpUrlSource::FreeRtmp()
{
    RTMP* rtmp = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_rtmpMutex);
        std::swap(rtmp, m_pRtmp);
    }
    if (rtmp) {
        RTMP_Close(rtmp);
        RTMP_Free(rtmp);
    }
}

int CInputRtmpUrlSource::ReadCallback(void* opaque, uint8_t* buffer, int size)
{
    auto* self = static_cast<CInputRtmpUrlSource*>(opaque);
    RTMP* rtmp = self->m_pRtmp; // only the read thread changes it, and this runs on it
    if (!rtmp || self->m_bStop)
        return AVERROR_EOF;
    const int read = RTMP_Read(rtmp, reinterpret_cast<char*>(buffer), size);
    return read > 0 ? read : AVERROR_EOF;
}

int CInputRtmpUrlSource::InterruptCallback(void* opaque)
{
    auto* self = static_cast<CInputRtmpUrlSource*>(opaque);
    return self && (self->m_bAbort || self->m_bStop) ? 1 : 0;
}

void CInputRtmpUrlSource::CloseInput()
{
    avformat_close_input(&m_pFormat);
    if (m_pIo) {
        av_freep(&m_pIo->buffer);
        avio_context_free(&m_pIo);
    }
    m_iAudioStream = -1;
}

int CInputRtmpUrlSource::OpenInputFmtCtx()
{
    const int channel = static_cast<int>(m_uiIndex);
    auto fail = [this]() {
        m_audioDecoder.Close();
        m_videoDecoder.Close();
        CloseInput();
        return -1;
    };
    m_pFormat = avformat_alloc_context();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    if (buffer)
        m_pIo = avio_alloc_context(buffer, kIoBufferSize, 0, this, &CInputRtmpUrlSource::ReadCallback, nullptr,
                                   nullptr);
    if (!m_pIo)
        av_free(buffer);
    if (!m_pFormat || !m_pIo)
        return fail();
    m_pFormat->pb = m_pIo;
    // A publisher that starts again on the same name sends times from 0: that is a new time line
    // (PlaceOnTimeLine), not a 32-bit overflow to correct by adding 2^32 ms.
    m_pFormat->correct_ts_overflow = 0;
    m_pFormat->interrupt_callback.callback = &CInputRtmpUrlSource::InterruptCallback;
    m_pFormat->interrupt_callback.opaque = this;
    if (avformat_open_input(&m_pFormat, "nothing", nullptr, nullptr) < 0) {
        m_pFormat = nullptr; // freed by avformat_open_input
        ZV_ATTEMPT_LOG("open fmtctx error ( channal : %d )", channel);
        return fail();
    }
    m_pFormat->max_analyze_duration = kLongestKeyIntervalUs;
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) {
        ZV_ATTEMPT_LOG("find stream info ( channal : %d ) ", channel);
        return fail();
    }
    m_iStreamCount = static_cast<int>(m_pFormat->nb_streams);

    m_iAudioStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_iAudioStream < 0) {
        ZV_ATTEMPT_LOG("Can't find audio stream in input file");
        NoteReloadReason(QStringLiteral("the stream has no sound"));
    }
    m_iVideoStream = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (m_iVideoStream < 0) {
        ZV_ATTEMPT_LOG("Can't find video stream in input file");
        NoteReloadReason(QStringLiteral("the stream has no picture"));
    }
    if (m_iAudioStream < 0 || m_iVideoStream < 0)
        return fail();

    for (int stream : {m_iAudioStream, m_iVideoStream}) {
        const AVStream* st = m_pFormat->streams[stream];
        ZvStreamDecoder& decoder = stream == m_iAudioStream ? m_audioDecoder : m_videoDecoder;
        if (!avcodec_find_decoder(st->codecpar->codec_id)) {
            ZV_ATTEMPT_LOG("avcodec_find_decoder failed.");
            return fail();
        }
        if (!decoder.Open(st)) {
            ZV_ATTEMPT_LOG("avcodec_open2 failed.");
            return fail();
        }
    }
    m_iSampleRate = m_audioDecoder.Context()->sample_rate;
    m_iChannels = m_audioDecoder.Context()->ch_layout.nb_channels;
    m_iWidth = m_videoDecoder.Context()->width;
    m_iHeight = m_videoDecoder.Context()->height;
    const AVStream* vs = m_pFormat->streams[m_iVideoStream];
    const AVRational rate = vs->avg_frame_rate.num > 0 ? vs->avg_frame_rate : vs->r_frame_rate;
    m_iFrameRate = rate.den != 0 ? rate.num / rate.den : 0;
    if (m_iWidth == 0 || m_iHeight == 0)
        return fail();
    m_llFirstStamp = -1;
    m_timeLine.Reset();
    m_llAudioFrom = AudioStartAtFirstPicture(m_pFormat->streams[m_iAudioStream], vs);
    // The pre-buffer's time starts once the stream is open: the wait for a key picture is not
    // a buffer that fails to fill. It starts here rather than when the release thread first
    // looks, which a busy machine can put off.
    m_llFirstWait = Now();
    m_llLastWait = 0;
    m_llLastQueued = Now();
    m_llLastRead = Now();
    return 0;
}

// ---------------------------------------------------------------------------
// Read thread

bool CInputRtmpUrlSource::CheckQueues()
{
    if (!m_bStarted) {
        const int64_t first = m_llFirstWait;
        const int64_t last = m_llLastWait;
        const int64_t limit = std::max<int64_t>(kPreBufferLimitMs, m_iBufferMs + kPreBufferSpareMs);
        if (first != 0 && last != 0 && last - first > limit) {
            AskReload(QStringLiteral("its pre-buffer did not fill within %1 ms").arg(limit), ReloadCause::Unreachable);
            return false;
        }
        return true;
    }
    const uint32_t audioSpan = m_audioQueue.Span();
    const uint32_t videoSpan = m_videoQueue.Span();
    // Starved means that nothing comes. Short queues alone are not: once the stream came later
    // than its own times by more than the buffer (its publisher fell behind), its frames come just
    // in time and leave at once, and a stream that plays would be reopened every few seconds.
    if (audioSpan < kStarvedSpanMs && videoSpan < kStarvedSpanMs && Now() - m_llLastQueued > kStarvedReloadMs) {
        AskReload(QStringLiteral("the stream brought no picture and no sound for %1 ms").arg(kStarvedReloadMs));
        return false;
    }
    if (m_bHasInput)
        KeepToBuffer();
    return true;
}

void CInputRtmpUrlSource::KeepToBuffer()
{
    int64_t lag = 0;
    {
        std::lock_guard<std::mutex> release(m_releaseMutex);
        if (m_llReleaseStart < 0)
            return;
        lag = LagLocked();
    }
    const int64_t now = Now();
    const int64_t buffer = m_iBufferMs;
    const int64_t keep = m_iBufferMode == 0 ? kModeZeroKeepMs : buffer;
    const int64_t above = m_iBufferMode == 0 ? kModeZeroTrimAboveMs : buffer + kLiveMarginMs;
    const int channel = static_cast<int>(m_uiIndex);
    // Far beyond the buffer (a burst): dropped at once, never played.
    if (lag > above) {
        const int64_t skip = Trim(keep, INT64_MAX);
        m_llExcessSince = -1;
        ZVLOG_WARNING_REPEATED("channel %d: %lld ms of the stream arrived beyond its buffer of %lld ms: dropped to keep "
                               "to live; lag behind what has arrived: %lld ms before, %lld ms after",
                               channel, static_cast<long long>(skip), static_cast<long long>(keep),
                               static_cast<long long>(lag), static_cast<long long>(lag - skip));
        return;
    }
    // Beyond the buffer for a while (what came late has come after all, the stream was joined
    // well into a key-picture interval): what stayed beyond it all that while is dropped. The
    // least lag of that while is what it stayed beyond by; an arrival's own jitter is not.
    if (lag > keep + kExcessSlackMs) {
        if (m_llExcessSince < 0) {
            m_llExcessSince = now;
            m_llExcessLeast = lag;
        }
        m_llExcessLeast = std::min(m_llExcessLeast, lag);
        if (now - m_llExcessSince >= kExcessHoldMs) {
            const int64_t skip = Trim(keep, m_llExcessLeast - keep);
            m_llExcessSince = -1;
            ZVLOG_WARNING_REPEATED("channel %d: it played %lld ms beyond its buffer of %lld ms for %lld ms: skipped "
                                   "that much; lag behind what has arrived: %lld ms before, %lld ms after",
                                   channel, static_cast<long long>(skip), static_cast<long long>(keep),
                                   static_cast<long long>(kExcessHoldMs), static_cast<long long>(lag),
                                   static_cast<long long>(lag - skip));
        }
    } else {
        m_llExcessSince = -1;
    }
    // Short of the buffer (the stream stopped for a while, its publisher started again or cannot
    // keep real time): the release clock runs slower until the buffer has come back, the sound
    // stretched to it, so the channel plays on without a hold.
    // Short for a while, not for a moment: the two kinds' newest frames come in turns, and at the
    // start one kind may fill the buffer before the other.
    const int64_t target = std::min(keep, buffer);
    const bool shortOfIt = lag < target - kShortMs;
    if (!shortOfIt)
        m_llShortSince = -1;
    else if (m_llShortSince < 0)
        m_llShortSince = now;
    if (!m_bSlow && shortOfIt && RebuildsNow(now, target - lag, target)) {
        m_bSlow = true;
        ++m_iRebuilds;
        m_llSlowSince = now;
        m_llSlowFromLag = lag;
        ZVLOG_WARNING_REPEATED("channel %d: it plays %lld ms behind what has arrived, short of its buffer of %lld ms: "
                               "plays at %.2fx until it has it back",
                               channel, static_cast<long long>(lag), static_cast<long long>(target), kSlowRate);
    } else if (m_bSlow && lag >= target) {
        m_bSlow = false;
        m_llSlowEnded = now;
        ZVLOG_WARNING_REPEATED("channel %d: its buffer of %lld ms is back after %lld ms at %.2fx; lag behind what has "
                               "arrived: %lld ms before, %lld ms after",
                               channel, static_cast<long long>(target), static_cast<long long>(now - m_llSlowSince),
                               kSlowRate, static_cast<long long>(m_llSlowFromLag), static_cast<long long>(lag));
    }
}

bool CInputRtmpUrlSource::RebuildsNow(int64_t now, int64_t shortBy, int64_t target) const
{
    const int64_t shortFor = now - m_llShortSince;
    // Far short (the stream stood still, its publisher started again): rebuilt at once.
    if (shortBy > ShortFarMs(target))
        return shortFor >= kShortHoldMs;
    // A little short: a publisher a little slower than real time keeps the lag falling, and
    // every rebuild is a change of pace an operator may see, so they come seldom.
    const bool rested = m_llSlowEnded < 0 || now - m_llSlowEnded >= kRebuildRestMs;
    return shortFor >= kGentleHoldMs && rested;
}

int64_t CInputRtmpUrlSource::LagMs()
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    return m_llReleaseStart < 0 ? 0 : LagLocked();
}

int64_t CInputRtmpUrlSource::LagLocked() const
{
    int64_t newest = INT64_MAX;
    for (const auto& kind : m_llNewest) {
        const int64_t ts = kind.load();
        if (ts >= 0)
            newest = std::min(newest, ts);
    }
    return newest == INT64_MAX ? 0 : newest - ReleaseClock();
}

int64_t CInputRtmpUrlSource::Trim(int64_t keepMs, int64_t mostMs)
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    const int64_t lag = LagLocked();
    if (lag <= keepMs || mostMs <= 0)
        return 0;
    const int64_t skip = std::min(lag - keepMs, mostMs);
    m_llSkippedUs += skip * 1000;
    // What is now behind the release clock is older than the buffer: never played. That includes
    // frames that were due already and that a release held up by the filters after the source
    // has not taken yet: the clock, not the queue's front, says where the channel plays.
    const int64_t clock = ReleaseClock();
    for (ZvFrameQueue* queue : {&m_audioQueue, &m_videoQueue}) {
        while (queue->Count() > 0 && static_cast<int64_t>(queue->FrontTimestamp()) < clock)
            queue->PopFront();
    }
    return skip;
}

void CInputRtmpUrlSource::LimitQueues()
{
    // Without a release (no input filter in buffer mode 0, a release clock far behind) the
    // queues would grow without end.
    const uint32_t limit = static_cast<uint32_t>(m_iBufferMs + kQueueLimitExtraMs);
    std::lock_guard<std::mutex> release(m_releaseMutex);
    for (ZvFrameQueue* queue : {&m_audioQueue, &m_videoQueue}) {
        while (queue->Count() > kQueueLimitFrames || (queue->Count() > 1 && queue->Span() > limit))
            queue->PopFront();
    }
}

void CInputRtmpUrlSource::ReadFrameProcess()
{
    zvff::PacketPtr packet = zvff::MakePacket();
    while (!m_bStop && packet) {
        if (!m_bConnected) {
            if (ConnectRtmp() != 0) {
                AskReload(QStringLiteral("it could not connect to the server"), ReloadCause::Unreachable);
                break;
            }
            m_bConnected = true;
        }
        if (m_bAbort)
            break;
        if (!m_pFormat) {
            if (OpenInputFmtCtx() != 0) {
                AskReload(QStringLiteral("the stream could not be opened"), ReloadCause::Unreachable);
                break;
            }
            m_bOpened = true;
        }
        if (!CheckQueues())
            break;

        const int ret = av_read_frame(m_pFormat, packet.get());
        if (ret < 0) {
            ZVLOG_WARNING("ReadFrame fail and the ret is %d, and %s", ret, zvff::ErrorText(ret).c_str());
            if (ret == AVERROR_EOF || (m_pFormat->pb && avio_feof(m_pFormat->pb)))
                ZVLOG_WARNING("recv eof");
            if (m_pFormat->pb && m_pFormat->pb->error)
                ZVLOG_WARNING("pb->error = %d ", m_pFormat->pb->error);
            if (!m_bStop && !m_bAbort) {
                const bool ended = ret == AVERROR_EOF || (m_pFormat->pb && avio_feof(m_pFormat->pb));
                AskReload(ended ? QStringLiteral("the stream ended")
                                : QStringLiteral("reading failed: %1").arg(QString::fromStdString(zvff::ErrorText(ret))));
            }
            break;
        }
        m_llLastRead = Now();
        PlaceOnTimeLine(packet.get());
        m_recorder.OnPacket(m_bRecordSwitch.load(), m_pFormat, m_iVideoStream, m_iAudioStream, packet.get(), false);
        bool sizeChanged = false;
        if (packet->stream_index == m_iVideoStream)
            DecodeVideo(packet.get(), sizeChanged);
        else if (packet->stream_index == m_iAudioStream) {
            // Sound from well before the first picture is dropped, not played ahead of it.
            if (m_llAudioFrom == AV_NOPTS_VALUE || packet->pts == AV_NOPTS_VALUE || packet->pts >= m_llAudioFrom)
                DecodeAudio(packet.get());
        } else
            ZVLOG_WARNING_REPEATED("unknown stream is:%d", packet->stream_index);
        av_packet_unref(packet.get());
        if (sizeChanged) {
            AskReload(QStringLiteral("the picture size changed from %1x%2").arg(m_iWidth).arg(m_iHeight));
            break;
        }
        LimitQueues();
    }
    FreeRtmp();
    m_pictureConverter.Reset();
}

void CInputRtmpUrlSource::PlaceOnTimeLine(AVPacket* packet)
{
    const bool picture = packet->stream_index == m_iVideoStream;
    if (!picture && packet->stream_index != m_iAudioStream)
        return;
    const int64_t own = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
    if (own == AV_NOPTS_VALUE)
        return;
    const AVRational base = m_pFormat->streams[packet->stream_index]->time_base;
    const AVRational ms{1, 1000};
    int64_t step = 0;
    const int64_t placed = m_timeLine.Place(picture ? ZvStreamTimeLine::Picture : ZvStreamTimeLine::Sound,
                                            av_rescale_q(own, base, ms), step);
    const int64_t shift = av_rescale_q(placed, ms, base) - own;
    if (packet->pts != AV_NOPTS_VALUE)
        packet->pts += shift;
    if (packet->dts != AV_NOPTS_VALUE)
        packet->dts += shift;
    if (step != 0)
        ZVLOG_WARNING("channel %d: the stream's times %s by %lld ms (%s): played on as a new time line",
                      static_cast<int>(m_uiIndex), step < 0 ? "went back" : "leapt forward",
                      static_cast<long long>(step < 0 ? -step : step),
                      step < 0 ? "its publisher started again" : "data was dropped on the way");
}

uint32_t CInputRtmpUrlSource::Timestamp(int64_t pts, int stream)
{
    if (pts == AV_NOPTS_VALUE)
        return 0;
    const int64_t ms =
        static_cast<int64_t>(av_q2d(m_pFormat->streams[stream]->time_base) * static_cast<double>(pts) * 1000.0);
    // One start for sound and pictures: the kind that begins later begins that much later.
    if (m_llFirstStamp < 0)
        m_llFirstStamp = ms;
    return ms > m_llFirstStamp ? static_cast<uint32_t>(ms - m_llFirstStamp) : 0;
}

void CInputRtmpUrlSource::DecodeVideo(const AVPacket* packet, bool& sizeChanged)
{
    const int ret = m_videoDecoder.Decode(packet, [&](AVFrame* picture) {
        if (sizeChanged)
            return;
        if (picture->width != m_iWidth || picture->height != m_iHeight) {
            sizeChanged = true;
            return;
        }
        std::unique_ptr<uint8_t[]> data = m_pictureConverter.Convert(picture, m_iWidth, m_iHeight);
        if (!data)
            return;
        const uint32_t ts = Timestamp(picture->best_effort_timestamp, m_iVideoStream);
        Queue(m_videoQueue, ZvPictureConverter::MakeI420Frame(std::move(data), m_iWidth, m_iHeight, m_uiIndex, ts));
    });
    if (ret < 0)
        ZVLOG_WARNING_REPEATED("decoder video error %d, and %s", ret, zvff::ErrorText(ret).c_str());
}

void CInputRtmpUrlSource::DecodeAudio(const AVPacket* packet)
{
    m_audioDecoder.Decode(packet, [&](AVFrame* block) {
        ZvAudioConverter::Block pcm = m_audioConverter.Convert(block);
        if (pcm.samples <= 0) {
            if (m_audioConverter.LastFailure() == ZvAudioConverter::Failure::None)
                return;
            m_audioConverter.LogLastFailure(static_cast<int>(m_uiIndex), MaskUrl(m_strPath).toUtf8().constData());
            return;
        }
        const uint32_t ts = Timestamp(block->pts, m_iAudioStream);
        Queue(m_audioQueue, ZvAudioConverter::MakeFrame(std::move(pcm), m_uiIndex, ts));
    });
}

// ---------------------------------------------------------------------------
// Release thread

void CInputRtmpUrlSource::Pass(ZvFrameHolder frame)
{
    if (!m_bDeliver)
        return;
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    if (m_pInput)
        m_pInput->InputData(frame);
}

void CInputRtmpUrlSource::ReleaseProcess()
{
    while (!m_bStop && m_iAsk != kAskForGood) {
        if (!m_bStarted) {
            const int64_t buffer = m_iBufferMs;
            if (static_cast<int64_t>(m_audioQueue.Span()) < buffer && static_cast<int64_t>(m_videoQueue.Span()) < buffer) {
                const int64_t now = Now();
                m_llLastWait = now;
                if (m_llFirstWait == 0)
                    m_llFirstWait = now;
                platform::Sleep(10);
                continue;
            }
            m_bStarted = true;
            m_llLastRelease = Now();
        }
        if (m_llReleaseStart < 0)
            m_llReleaseStart = Now();
        ZvFrameHolder audio;
        ZvFrameHolder video;
        const bool slow = TakeDue(audio, video);
        if (audio)
            PassSound(std::move(audio), slow);
        if (video)
            Pass(video);
        if ((audio || video) && m_iAsk == kAskWhileStill)
            PlaysAgain();
        if (!audio && !video) {
            CheckStandStill();
            platform::Sleep(10);
        }
    }
}

int64_t CInputRtmpUrlSource::ReleaseClock() const
{
    return Now() - m_llReleaseStart + SkippedMs();
}

int64_t CInputRtmpUrlSource::SkippedMs() const
{
    // Whole milliseconds, rounded down also below zero.
    const int64_t us = m_llSkippedUs.load();
    return us >= 0 ? us / 1000 : -((-us + 999) / 1000);
}

bool CInputRtmpUrlSource::TakeDue(ZvFrameHolder& audio, ZvFrameHolder& video)
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    // While the buffer is rebuilt the clock runs at kSlowRate: it falls behind by the rest.
    const int64_t now = Now();
    const bool slow = m_bSlow;
    if (slow && m_llClockStep >= 0)
        m_llSkippedUs -= static_cast<int64_t>(static_cast<double>(now - m_llClockStep) * 1000.0 * (1.0 - kSlowRate));
    m_llClockStep = now;
    const int64_t clock = ReleaseClock();
    for (ZvFrameQueue* queue : {&m_audioQueue, &m_videoQueue}) {
        ZvFrameHolder front = queue->Front();
        if (!front || clock < static_cast<int64_t>(front->m_uiTimestamp))
            continue;
        queue->PopFront();
        m_llLastRelease = Now();
        // The frame leaves stamped with its time on the release clock: what the clock skipped
        // is no wait for the player after the source. The queue held the only handle.
        front->m_uiTimestamp = static_cast<uint32_t>(static_cast<int64_t>(front->m_uiTimestamp) - SkippedMs());
        (queue == &m_audioQueue ? audio : video) = std::move(front);
    }
    return slow;
}

void CInputRtmpUrlSource::PassSound(ZvFrameHolder frame, bool slow)
{
    // Nothing is passed on: nor is what the stretcher would hold for later.
    if (!m_bDeliver)
        m_pStretcher.reset();
    if (!m_bDeliver || (!slow && !m_pStretcher)) {
        Pass(std::move(frame));
        return;
    }
    std::vector<uint8_t> pcm;
    if (slow) {
        // The sound is stretched to the slower clock, its blocks stamped one after the other
        // from where the first stretched one was due.
        const double due = frame->m_uiTimestamp;
        if (!m_pStretcher) {
            m_pStretcher = std::make_unique<ZvSoundStretcher>(kSlowRate);
            m_dSoundCursor = due;
        } else if (due - m_dSoundCursor > kStretchResyncMs) {
            // Nothing came for a while (a stream that cannot keep even the slower pace): the
            // stretched sound goes on where this frame is due, not where the last block ended,
            // which the player would take for sound that came late.
            m_dSoundCursor = due;
        }
        if (!m_pStretcher->IsOpen()) {
            Pass(std::move(frame));
            return;
        }
        m_pStretcher->Push(frame->m_pData, frame->m_iLength, pcm);
        PassStretched(pcm);
        return;
    }
    // The clock runs at its pace again: what the stretcher holds goes first.
    m_pStretcher->Finish(pcm);
    PassStretched(pcm);
    m_pStretcher.reset();
    Pass(std::move(frame));
}

void CInputRtmpUrlSource::PassStretched(const std::vector<uint8_t>& pcm)
{
    if (pcm.empty())
        return;
    ZvAudioConverter::Block block;
    block.bytes = static_cast<int>(pcm.size());
    block.samples = block.bytes / ZvAudioConverter::kBytesPerSample;
    block.data.reset(new uint8_t[pcm.size()]);
    std::copy(pcm.begin(), pcm.end(), block.data.get());
    const auto stamp = static_cast<uint32_t>(static_cast<int64_t>(std::llround(m_dSoundCursor)));
    m_dSoundCursor += block.samples * 1000.0 / ZvAudioConverter::kSampleRate;
    Pass(ZvAudioConverter::MakeFrame(std::move(block), m_uiIndex, stamp));
}

bool CInputRtmpUrlSource::HoldsDueFrames()
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    if (!m_bStarted || m_llReleaseStart < 0)
        return false;
    const int64_t clock = ReleaseClock();
    for (ZvFrameQueue* queue : {&m_audioQueue, &m_videoQueue}) {
        ZvFrameHolder front = queue->Front();
        if (front && clock >= static_cast<int64_t>(front->m_uiTimestamp))
            return true;
    }
    return false;
}

void CInputRtmpUrlSource::Queue(ZvFrameQueue& queue, ZvFrameHolder frame)
{
    std::lock_guard<std::mutex> release(m_releaseMutex);
    const int64_t ts = static_cast<int64_t>(frame->m_uiTimestamp);
    queue.PushBack(std::move(frame));
    m_llLastQueued = Now();
    std::atomic<int64_t>& newest = m_llNewest[&queue == &m_audioQueue ? 0 : 1];
    newest = std::max(newest.load(), ts);
    // A frame that arrives when its time on the release clock has long passed came late itself
    // (the stream stood still, or its publisher cannot keep real time, or it sends this kind
    // behind the other): the clock goes back to it, and the frames queued ahead of it wait.
    if (!m_bStarted || m_llReleaseStart < 0)
        return;
    const int64_t late = ReleaseClock() - ts;
    if (late <= kLateRestartMs)
        return;
    const int64_t before = LagLocked();
    m_llSkippedUs -= late * 1000;
    ZVLOG_WARNING_REPEATED("channel %d: the stream came %lld ms late: played on from it; lag behind what has arrived: "
                           "%lld ms before, %lld ms after",
                           static_cast<int>(m_uiIndex), static_cast<long long>(late), static_cast<long long>(before),
                           static_cast<long long>(LagLocked()));
}

void CInputRtmpUrlSource::CheckStandStill()
{
    const int64_t now = Now();
    const int64_t silent = now - m_llLastRead;
    if (silent <= kStandStillMs || now - m_llLastRelease <= kStandStillMs)
        return;
    // The figure is the silence so far: the buffer played on after the last read, and the
    // channel reopens the source a while after the request, reading the reason as it does.
    const QString reason = QStringLiteral("the server sent nothing for %1 ms").arg(silent);
    std::lock_guard<std::mutex> lock(m_askMutex);
    if (m_iAsk == kAskWhileStill)
        RenewReloadReason(reason, ReloadCause::Interrupted);
    if (m_iAsk != kAskNone)
        return;
    NoteReloadReason(reason, ReloadCause::Interrupted);
    m_iAsk = kAskWhileStill;
    m_bNeedReload = true;
}

void CInputRtmpUrlSource::PlaysAgain()
{
    // The stream came again on the open connection (its publisher started again on the same
    // name, the server went on): reopened now, the channel would only lose what plays.
    std::lock_guard<std::mutex> lock(m_askMutex);
    if (m_iAsk != kAskWhileStill)
        return;
    ForgetReloadReason();
    m_iAsk = kAskNone;
    m_bNeedReload = false;
    ZVLOG_WARNING("channel %d: the stream plays again: it no longer asks to be reopened", static_cast<int>(m_uiIndex));
}
