/*
 * Plays a network stream into a channel's input filter, using two threads. An open thread idles
 * until StartService raises a request, then opens the stream and starts the reader, whose steps
 * read a packet, offer it to the recorder, decode it and deliver the frames. Frames gather in two
 * pre-buffers until one spans the buffer time, then go straight on, while the player's queue spans
 * decide whether reading waits, clears or gives up. Failures are not retried here: they raise the
 * reload flag with a reason. m_readMutex guards the stream and is taken before m_deliveryMutex,
 * which guards the input filter and the passing of frames.
 */
#include "input/CInputURLSource.h"

#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "framework/ZVInputFilter.h"
#include "input/ZvFFmpegPtr.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

constexpr int32_t kModeZeroBufferMs = 700;
constexpr uint32_t kStarvedSpanMs = 150;      // mode 0: both player spans below this ...
constexpr int64_t kStarvedReloadMs = 2000;    // ... for longer than this: reload
constexpr int32_t kOverflowExtraMs = 2000;    // mode 1: a span above buffer + this ...
constexpr int64_t kOverflowClearMs = 3000;    // ... for longer than this: clear and buffer again
constexpr uint32_t kStoredStreamHoldMs = 1500;
constexpr uint32_t kRtmpModeZeroClearMs = 2500;
constexpr int kStreamChangePauseMs = 3000;
constexpr uint32_t kBeforeTheStartMs = 10000; // a frame this much before the first one counts from it
constexpr uint32_t kMaxRegressions = 4;       // the fifth backward step in a row reloads

QByteArray Masked(const QString& url)
{
    return MaskUrl(url).toUtf8();
}

} // namespace

CInputURLSource::CInputURLSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info),
      m_iBufferMs(info.m_iBufferMs),
      m_iBufferMode(info.m_iBufferMode),
      m_uiIndex(info.m_uiIndex),
      m_recorder(ZvReceivedStreamRecorder::Variant::NetworkStream, info.m_uiIndex),
      m_pInput(info.m_pInputFilter)
{
    // Buffer mode 0 ignores the configured time; the value in force is written back to the source
    // info below so both agree.
    if (m_iBufferMode == 0)
        m_iBufferMs = kModeZeroBufferMs;
    m_stSourceInfo.m_iBufferMs = m_iBufferMs;
    // Started last, once the buffer time is settled; the thread only polls until StartService asks
    // for an opening.
    m_openThread = std::thread(&CInputURLSource::OpenLoop, this);
}

CInputURLSource::~CInputURLSource()
{
    // Both threads must be done before the members go. StopService leaves the recorder alone, so a
    // recording still open is finished here.
    StopService();
    std::lock_guard<std::mutex> read(m_readMutex);
    m_recorder.Finish();
    m_videoPreBuffer.Clear();
    m_audioPreBuffer.Clear();
}

// ---------------------------------------------------------------------------
// Service

void CInputURLSource::StartService()
{
    m_videoPreBuffer.Clear();
    m_audioPreBuffer.Clear();
    // Only a request: the caller does not wait for the connection, and a failure shows later
    // through NeedReload.
    m_bOpenRequest = true;
}

void CInputURLSource::StopService()
{
    // Raised before the join, because the open thread may be blocked inside FFmpeg and gets out
    // only through InterruptCallback. The join comes before the reader is ended, so no opening
    // still under way can start the reader again afterwards.
    m_iAbort = 1;
    m_bStop = true;
    if (m_openThread.joinable())
        m_openThread.join();
    const bool wasReading = m_reader.IsStarted();
    m_reader.End();
    if (!wasReading && !m_bOpened)
        return; // nothing was open (or StopService already ran)
    ZVLOG_WARNING("m_bDecoderAudio.index %d", static_cast<int>(m_uiIndex));
    {
        // Held for the closing alone and released before ClearData takes m_deliveryMutex.
        std::lock_guard<std::mutex> read(m_readMutex);
        m_stream.Close();
    }
    ClearData();
    m_bOpened = false;
    ZVLOG_WARNING("ZvMediaUrlPlayer ( channal : %d )stop", static_cast<int>(m_uiIndex));
}

void CInputURLSource::ClearData()
{
    // Waits for a delivery in progress; afterwards PassOn finds no filter and drops what it is
    // given, so the filter gets nothing more from this source. This does more than empty the
    // queues: the stop and abort flags also end the open and read loops.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    m_pInput = nullptr;
    m_iAbort = 1;
    m_bStop = true;
    ZV_ATTEMPT_LOG("clear data begin");
    m_videoPreBuffer.Clear();
    m_audioPreBuffer.Clear();
    ZV_ATTEMPT_LOG("clear data end");
}

int32_t CInputURLSource::Close()
{
    return 0;
}

bool CInputURLSource::NeedReload()
{
    return m_bNeedReload.load();
}

void CInputURLSource::SetNeedReload(bool bReload)
{
    m_bNeedReload = bReload;
}

void CInputURLSource::AskReload(const QString& reason)
{
    // The reason is noted before the flag is raised, so whoever sees the flag finds the reason
    // already there.
    NoteReloadReason(reason);
    m_bNeedReload = true;
}

bool CInputURLSource::IsFinished()
{
    // Even the end of a stored stream is reported as a reload request, not here.
    return false;
}

int32_t CInputURLSource::GetQueueSize()
{
    // Counts pre-buffered pictures only; sound, and whatever the player has queued, is left out.
    return m_videoPreBuffer.Count();
}

double CInputURLSource::GetDuration()
{
    return m_dDuration.load();
}

int32_t CInputURLSource::GetFrameRate()
{
    return m_iFrameRate.load();
}

int32_t CInputURLSource::GetSampleRate()
{
    return m_iSampleRate.load();
}

int32_t CInputURLSource::GetChannels()
{
    return m_iChannels.load();
}

// FFmpeg calls this during blocking network work and gives up with an error when it returns 1.
// ReadStep tells such an error from a real failure by testing the same two conditions.
int CInputURLSource::InterruptCallback(void* opaque)
{
    auto* self = static_cast<CInputURLSource*>(opaque);
    if (!self)
        return 0;
    return self->m_iAbort.load() == 1 || self->m_reader.Ending() ? 1 : 0;
}

void CInputURLSource::SleepUnlessStopped(int ms)
{
    // Slept in slices of 10 ms, so a 3000 ms pause ends within about one slice of a stop.
    for (int slept = 0; slept < ms && !m_bStop && m_iAbort.load() != 1; slept += 10)
        platform::Sleep(10);
}

// ---------------------------------------------------------------------------
// Open thread

void CInputURLSource::OpenLoop()
{
    while (!m_bStop) {
        if (m_bOpenRequest)
            Open();
        else
            platform::Sleep(2);
    }
    ZV_ATTEMPT_LOG("url open. index %lld", static_cast<long long>(m_uiIndex));
}

int32_t CInputURLSource::Open()
{
    m_bBuffered = false;
    ZV_ATTEMPT_LOG("URLOPENSTART");
    // Lowered before the work starts, so a StartService that comes during the opening is kept and
    // leads to another one.
    m_bOpenRequest = false;
    // A stream opened before is read no more.
    m_reader.End();

    m_strPath = m_stSourceInfo.m_strPath;
    m_kind = ZvNetworkStreamOptions::Classify(ZvNetworkStreamOptions::Reader::Channel, m_strPath);
    ZvNetworkStream::Settings settings;
    settings.url = m_strPath;
    settings.options = ZvNetworkStreamOptions::Build(ZvNetworkStreamOptions::Reader::Channel, m_strPath,
                                                    ZvNetworkStreamOptions::PageUrl());
    settings.channel = m_uiIndex;
    settings.interrupt = &CInputURLSource::InterruptCallback;
    settings.interruptOpaque = this;
    settings.quiet = !LogsAttempt();

    // Held until the reader has been started, so its first step waits for the stream and the
    // per-stream values reset below.
    std::unique_lock<std::mutex> read(m_readMutex);
    if (m_stream.Open(settings) != 0) {
        read.unlock();
        ZV_ATTEMPT_LOG("url close. the index is: %lld, %s", static_cast<long long>(m_uiIndex),
                       Masked(m_strPath).constData());
        AskReload(QStringLiteral("the stream could not be opened"));
        return -1;
    }
    m_dDuration = m_stream.Duration();
    m_iFrameRate = m_stream.FrameRate();
    m_iSampleRate = m_stream.SampleRate();
    m_iChannels = m_stream.Channels();
    m_bOpened = true;
    // Each opening starts its times from 0 again, so the step-back check must also forget the
    // previous stream's last picture.
    m_llFirstStamp = -1;
    m_dLastVideoTs = 0.0;
    m_uiRegressions = 0;
    m_llStallStart = 0;
    m_reader.Start(m_bStop, [this] { return !m_bStop && ReadStep() == Step::Continue; });
    read.unlock();
    ZVLOG_WARNING("URLOPENSUCCESS");
    return 0;
}

// ---------------------------------------------------------------------------
// Read thread

bool CInputURLSource::HoldBack(Step& result)
{
    ZVPlayerFilter* player = m_stSourceInfo.m_pPlayerFilter;
    // Without a player both spans count as 0: the upper limits are then not reached, but the mode
    // 0 starvation test is met.
    const int64_t audioSpan = player ? player->GetAudioQueueSpan() : 0;
    const int64_t videoSpan = player ? player->GetVideoQueueSpan() : 0;
    const int64_t buffer = m_iBufferMs;
    // A stream with no duration to speak of counts as live; the others are merely read ahead by a
    // limited amount.
    const bool live = m_dDuration.load() < 1.0;
    const bool buffered = m_bBuffered;
    result = Step::Continue;

    if (live && m_iBufferMode == 0 && buffered) {
        // Both kinds must be short, so a stream whose sound alone keeps flowing is not taken for
        // starved. One pass with either span at 150 ms or more restarts the 2000 ms.
        if (audioSpan < kStarvedSpanMs && videoSpan < kStarvedSpanMs) {
            const int64_t now = static_cast<int64_t>(platform::GetTickCount64());
            if (m_llStallStart == 0)
                m_llStallStart = now;
            if (now - m_llStallStart > kStarvedReloadMs) {
                AskReload(QStringLiteral("its player ran dry for %1 ms").arg(kStarvedReloadMs));
                ZVLOG_WARNING("data is less keep time is 30s.");
                result = Step::End;
                return true;
            }
        } else {
            m_llStallStart = 0;
        }
    }
    if (live && m_iBufferMode == 1 && buffered) {
        // With a buffer of 1500 ms this starts above 3500 ms. The check further down stops reading
        // meanwhile, so normally the player drains by itself; only a span that stays above for
        // more than 3000 ms is cleared.
        if (audioSpan > buffer + kOverflowExtraMs || videoSpan > buffer + kOverflowExtraMs) {
            const int64_t now = static_cast<int64_t>(platform::GetTickCount64());
            if (m_llStallStart == 0)
                m_llStallStart = now;
            if (now - m_llStallStart > kOverflowClearMs) {
                std::lock_guard<std::mutex> delivery(m_deliveryMutex);
                if (m_pInput && player) {
                    player->ClearData();
                    ZVLOG_WARNING("rtmp speed reload and the buffer is:%d", static_cast<int>(buffer + 1800));
                }
                m_videoPreBuffer.Clear();
                m_audioPreBuffer.Clear();
                // Buffering starts over, and the checks below, which look at m_bBuffered afresh,
                // do not hold reading back on spans measured before the clearing.
                m_bBuffered = false;
                m_llStallStart = 0;
                ZVLOG_WARNING("data is more keep time is 30s.");
            }
        } else {
            m_llStallStart = 0;
        }
    }
    // Keeps a stored stream from being read far faster than it plays: reading pauses in 1 ms steps
    // while either span is above 1500 ms.
    if (!live && m_bBuffered && (audioSpan > kStoredStreamHoldMs || videoSpan > kStoredStreamHoldMs)) {
        platform::Sleep(1);
        return true;
    }
    if (live && m_bBuffered) {
        // No waiting time here: above 2500 ms everything queued is dropped at once and the 700 ms
        // pre-buffer fills anew.
        if (m_kind.rtmp && m_iBufferMode == 0 && (audioSpan > kRtmpModeZeroClearMs || videoSpan > kRtmpModeZeroClearMs)) {
            std::lock_guard<std::mutex> delivery(m_deliveryMutex);
            if (m_pInput)
                ClearPlayerAndBuffers();
        }
        if ((!m_kind.rtmp || m_iBufferMode == 1)
            && (audioSpan > buffer + kOverflowExtraMs || videoSpan > buffer + kOverflowExtraMs)) {
            platform::Sleep(1);
            return true;
        }
    }
    return false;
}

void CInputURLSource::ClearPlayerAndBuffers()
{
    // The caller holds m_deliveryMutex, so no frame is passed on between clearing the player and
    // clearing the pre-buffers.
    if (ZVPlayerFilter* player = m_stSourceInfo.m_pPlayerFilter)
        player->ClearData();
    m_videoPreBuffer.Clear();
    m_audioPreBuffer.Clear();
    m_bBuffered = false;
}

CInputURLSource::Step CInputURLSource::ReadStep()
{
    // Held for the whole step, blocking read included; whoever needs this lock must first get the
    // read interrupted.
    std::lock_guard<std::mutex> read(m_readMutex);
    AVFormatContext* format = m_stream.Format();
    if (!format) {
        platform::Sleep(1);
        return Step::Continue;
    }
    if (m_bStop || m_iAbort.load() == 1)
        return Step::End;

    Step held;
    if (HoldBack(held))
        return held;

    if (m_stream.StreamCountChanged()) {
        // Asked before the pause, so the request can be seen while this thread still sleeps.
        AskReload(QStringLiteral("the number of streams changed"));
        SleepUnlessStopped(kStreamChangePauseMs);
        return Step::End;
    }

    zvff::PacketPtr packet = zvff::MakePacket();
    if (!packet)
        return Step::Continue;
    const int ret = av_read_frame(format, packet.get());
    if (ret < 0) {
        // A read cut short by a stop is expected: it is not logged as an error here and asks for
        // no reload.
        const bool aborted = m_iAbort.load() == 1 || m_reader.Ending();
        if (!m_stream.ReadFailed(ret, aborted) && !aborted) {
            ZVLOG_ERROR("av_read_frame failed, ret = %d ", ret);
            if (format->pb && format->pb->error)
                ZVLOG_ERROR("pb->error = %d ", format->pb->error);
        }
        if (!aborted)
            AskReload(ret == AVERROR_EOF ? QStringLiteral("the stream ended")
                                         : QStringLiteral("reading failed: %1").arg(QString::fromStdString(zvff::ErrorText(ret))));
        return Step::End;
    }

    // Comes before decoding, so the recorder sees packets that yield no frame too, and is told the
    // switch's state with each one.
    m_recorder.OnPacket(m_bRecordSwitch.load(), format, m_stream.VideoStream(), m_stream.AudioStream(),
                        packet.get(), m_kind.hls);

    // Only pictures can end the loop; Deliver returns End for no sound frame, so its result is not
    // looked at for sound.
    const bool going = m_stream.Decode(
        packet.get(), [this](AVFrame* picture) { return OnPicture(picture) == Step::Continue; },
        [this](AVFrame* block) { OnAudioBlock(block); });
    return going ? Step::Continue : Step::End;
}

uint32_t CInputURLSource::Timestamp(int64_t bestEffort, int stream, uint32_t& last)
{
    // A frame without a time takes the last one of its own kind.
    uint32_t raw = last;
    if (bestEffort != AV_NOPTS_VALUE)
        raw = static_cast<uint32_t>(static_cast<int64_t>(m_stream.MsPerTick(stream) * static_cast<double>(bestEffort)));
    last = raw;
    // One start for sound and pictures, so the kind that begins later begins that much later
    // (a reader that joins a live stream gets its sound before the first key picture). A frame a
    // little before that start (decoded after it) counts from it; the difference is taken modulo
    // 2^32 otherwise, so the times run on across the wrap of 32-bit milliseconds.
    if (m_llFirstStamp < 0)
        m_llFirstStamp = raw;
    // With a first frame at 5000, one at 5040 gives 40, while one at 4960 wraps to 4294967256,
    // within 10000 of the top, and gives 0. Across the wrap, a first frame at 4294967000 and one
    // at 200 give 496.
    const uint32_t since = raw - static_cast<uint32_t>(m_llFirstStamp);
    return since > UINT32_MAX - kBeforeTheStartMs ? 0 : since;
}

CInputURLSource::Step CInputURLSource::OnPicture(const AVFrame* picture)
{
    bool sizeChanged = false;
    std::unique_ptr<uint8_t[]> data = m_stream.ConvertPicture(picture, sizeChanged);
    if (sizeChanged) {
        // The picture in the new size is not delivered; reading ends and the stream has to be
        // opened again.
        AskReload(QStringLiteral("the picture size changed"));
        return Step::End;
    }
    if (!data)
        return Step::Continue;
    const uint32_t ts =
        Timestamp(picture->best_effort_timestamp, m_stream.VideoStream(), m_uiLastVideoRaw);
    return Deliver(
        ZvPictureConverter::MakeI420Frame(std::move(data), m_stream.Width(), m_stream.Height(), m_uiIndex, ts));
}

void CInputURLSource::OnAudioBlock(const AVFrame* block)
{
    ZvAudioConverter::Block pcm = m_stream.ConvertAudio(block);
    if (pcm.samples <= 0)
        return; // held back by the resampler, or dropped (logged)
    const uint32_t ts =
        Timestamp(block->best_effort_timestamp, m_stream.AudioStream(), m_uiLastAudioRaw);
    Deliver(ZvAudioConverter::MakeFrame(std::move(pcm), m_uiIndex, ts));
}

CInputURLSource::Step CInputURLSource::Deliver(const ZvFrameHolder& frame)
{
    const bool video = frame->m_iMediaType == ZV_MEDIA_VIDEO;
    bool held = false;
    if (!m_bBuffered) {
        ZvFrameQueue& preBuffer = video ? m_videoPreBuffer : m_audioPreBuffer;
        // The span is tested before the frame is added: the frame that finds the buffer time
        // reached is not queued but releases the queue. Either kind reaching it is enough for
        // both.
        if (static_cast<int64_t>(preBuffer.Span()) < m_iBufferMs) {
            preBuffer.PushBack(frame);
            held = true;
        } else {
            m_bBuffered = true;
        }
    }
    if (video) {
        const double ts = frame->m_uiTimestamp;
        // Each picture is compared with the one just before it, so a single jump back counts once
        // and the next forward step clears the count. Times 500, 400, 300, 200, 100, 0 make five
        // steps back and ask for a reload.
        if (m_dLastVideoTs > ts) {
            ++m_uiRegressions;
            ZVLOG_WARNING("error time appear:%u,lasttime:%u,currenttime", m_uiRegressions,
                          static_cast<unsigned>(m_dLastVideoTs));
            if (m_uiRegressions > kMaxRegressions) {
                ZVLOG_WARNING("error time appear outnumber!");
                m_uiRegressions = 0;
                AskReload(QStringLiteral("its picture times stepped back %1 times in a row").arg(kMaxRegressions + 1));
                return Step::End;
            }
        } else {
            m_uiRegressions = 0;
        }
        m_dLastVideoTs = ts;
    }
    if (held || !m_bBuffered)
        return Step::Continue;

    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    // Queued frames go before the new one to keep each kind in order. When a picture ends the
    // buffering, the queued sound stays until the next sound frame arrives, which passes it on
    // ahead of itself.
    while (ZvFrameHolder queued = m_videoPreBuffer.PopFront())
        PassOn(queued);
    if (!video) {
        while (ZvFrameHolder queued = m_audioPreBuffer.PopFront())
            PassOn(queued);
    }
    PassOn(frame);
    return Step::Continue;
}

void CInputURLSource::PassOn(ZvFrameHolder frame)
{
    // The caller holds m_deliveryMutex; after ClearData the pointer is null and the frame is
    // dropped.
    if (m_pInput)
        m_pInput->InputData(frame);
}
