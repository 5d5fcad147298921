/*
 * Reads a network stream with FFmpeg and turns it into queued sound and picture frames for the
 * owner to pull. StartService only sets a request; the open thread serves it in Open, which starts
 * the reader, and the reader repeats ReadStep until the stream ends, fails or is stopped.
 * m_readMutex guards the stream and the recording request. A failure does not reconnect by itself:
 * it is noted through AskReload, and the owner learns of it from NeedReload.
 */
#include "input/CInputDBLXURLSource.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvUrlMask.h"
#include "input/ZvFFmpegPtr.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

namespace {

constexpr int64_t kMaxAnalyzeDurationUs = 1000000;

} // namespace

CInputDBLXURLSource::CInputDBLXURLSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info),
      m_uiIndex(info.m_uiIndex)
{
    // The thread idles in OpenLoop until StartService sets the request, so construction alone
    // opens no connection.
    m_openThread = std::thread(&CInputDBLXURLSource::OpenLoop, this);
}

CInputDBLXURLSource::~CInputDBLXURLSource()
{
    StopService();
}

void CInputDBLXURLSource::StartService()
{
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    // Set after the queues are emptied, so that frames of the new opening are not cleared away.
    m_bOpenRequest = true;
}

void CInputDBLXURLSource::StopService()
{
    // The abort flag comes first, so that InterruptCallback breaks off a blocked open or read and
    // the join need not wait for the network. The reader is ended after the join, because until
    // then the open thread could still start a new one.
    m_iAbort = 1;
    m_bStop = true;
    if (m_openThread.joinable())
        m_openThread.join();
    m_reader.End();
    ClearData();
    StopRecord();
    // The exchange lets the stream be closed here only once. A failed open has already closed it.
    if (!m_bOpened.exchange(false))
        return;
    ZVLOG_WARNING("m_bDecoderAudio.index %d", static_cast<int>(m_uiIndex));
    {
        std::lock_guard<std::mutex> read(m_readMutex);
        m_stream.Close();
    }
    ZVLOG_WARNING("ZvMediaUrlPlayer ( channal : %d )stop", static_cast<int>(m_uiIndex));
}

int CInputDBLXURLSource::InterruptCallback(void* opaque)
{
    auto* self = static_cast<CInputDBLXURLSource*>(opaque);
    if (!self)
        return 0;
    // FFmpeg polls this during blocking calls and gives the call up on a nonzero result. Ending
    // covers a reader being replaced by a new Open, when m_iAbort is not set.
    if (self->m_iAbort.load() == 1 || self->m_reader.Ending())
        return 1;
    // Called inside the open or the read step, which hold the read lock.
    return self->m_silence.Silent(self->m_stream.BytesReceived()) ? 1 : 0;
}

QString CInputDBLXURLSource::SilenceReason() const
{
    return QStringLiteral("it brought nothing for %1 ms").arg(m_silence.LimitMs());
}

void CInputDBLXURLSource::OpenLoop()
{
    while (!m_bStop) {
        if (m_bOpenRequest)
            Open();
        else
            platform::Sleep(2);
    }
    ZVLOG_WARNING("url open. index %lld", static_cast<long long>(m_uiIndex));
}

int32_t CInputDBLXURLSource::Open()
{
    ZVLOG_WARNING("URLOPENSTART");
    // Cleared before the work, so a StartService arriving during the opening leads to another one.
    m_bOpenRequest = false;
    // Ended before m_readMutex is taken, since the reader's step needs that mutex to finish.
    m_reader.End();
    m_strPath = m_stSourceInfo.m_strPath;
    m_kind = ZvNetworkStreamOptions::Classify(ZvNetworkStreamOptions::Reader::Guest, m_strPath);
    ZvNetworkStream::Settings settings;
    settings.url = m_strPath;
    settings.options = ZvNetworkStreamOptions::Build(ZvNetworkStreamOptions::Reader::Guest, m_strPath,
                                                    ZvNetworkStreamOptions::PageUrl());
    settings.channel = m_uiIndex;
    settings.maxAnalyzeDurationUs = kMaxAnalyzeDurationUs;
    settings.interrupt = &CInputDBLXURLSource::InterruptCallback;
    settings.interruptOpaque = this;
    const QByteArray masked = MaskUrl(m_strPath).toUtf8();

    std::unique_lock<std::mutex> read(m_readMutex);
    m_silence.Start();
    // A look at the stream's start that the silence cut short may still count as opened (the
    // demuxer keeps what it found so far): the stream stopped all the same, and is not taken.
    const bool opened = m_stream.Open(settings) == 0 && !m_silence.Expired();
    if (!opened) {
        m_stream.Close();
        const QString reason = m_silence.Expired()
                                   ? QStringLiteral("the stream could not be opened: ") + SilenceReason()
                                   : QStringLiteral("the stream could not be opened");
        read.unlock();
        ZVLOG_WARNING("open %s error and index is:%lld", masked.constData(), static_cast<long long>(m_uiIndex));
        AskReload(reason);
        return -1;
    }
    m_dDuration = m_stream.Duration();
    // Minus one means no stamp yet, so each opening counts its times from zero again.
    m_llFirstVideo = -1;
    m_llFirstAudio = -1;
    m_bOpened = true;
    ZVLOG_WARNING("open %s succes and index is:%lld", masked.constData(), static_cast<long long>(m_uiIndex));
    // Released here because StartRecord locks m_readMutex itself, and one thread must not lock a
    // std::mutex twice.
    read.unlock();
    if (m_stSourceInfo.m_bRecord && !m_stSourceInfo.m_strRecordPath.isEmpty())
        StartRecord(m_stSourceInfo.m_strRecordPath);
    m_reader.Start(m_bStop, [this] { return !m_bStop && ReadStep() == Step::Continue; });
    return 0;
}

int32_t CInputDBLXURLSource::Close()
{
    return 0;
}

void CInputDBLXURLSource::AskReload(const QString& reason)
{
    // The reason is stored before the flag, so whoever sees the flag finds a reason.
    NoteReloadReason(reason);
    m_bNeedReload = true;
}

bool CInputDBLXURLSource::NeedReload()
{
    return m_bNeedReload.load();
}

ZvFrameHolder CInputDBLXURLSource::GetAudioFrame()
{
    return m_audioQueue.PopFront();
}

ZvFrameHolder CInputDBLXURLSource::GetVideoFrame()
{
    return m_videoQueue.PopFront();
}

int32_t CInputDBLXURLSource::GetQueueSize()
{
    return m_videoQueue.Count();
}

void CInputDBLXURLSource::ClearData()
{
    // More than a flush: m_bStop also ends OpenLoop and the reader.
    m_bStop = true;
    ZVLOG_WARNING("clear data begin");
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    ZVLOG_WARNING("clear data end");
}

bool CInputDBLXURLSource::IsFinished()
{
    // The end of the stream is reported as a reload request instead.
    return false;
}

double CInputDBLXURLSource::GetDuration()
{
    return m_dDuration.load();
}

bool CInputDBLXURLSource::StartRecord(QString folder)
{
    std::lock_guard<std::mutex> read(m_readMutex);
    // While a request stands, a second one is refused and the first path is kept.
    if (m_bRecordRequested)
        return false;
    m_strRecordPath = folder + QStringLiteral("//") + QString::number(platform::timeGetTime()) + QStringLiteral(".mp4");
    m_bRecordRequested = true;
    return true;
}

void CInputDBLXURLSource::StopRecord()
{
    std::lock_guard<std::mutex> read(m_readMutex);
    m_bRecordRequested = false;
}

QString CInputDBLXURLSource::RecordPath()
{
    std::lock_guard<std::mutex> read(m_readMutex);
    return m_bRecordRequested ? m_strRecordPath : QString();
}

CInputDBLXURLSource::Step CInputDBLXURLSource::ReadStep()
{
    // Held through the whole step, the blocking read included, so StartRecord, StopRecord and
    // RecordPath may wait for the network.
    std::lock_guard<std::mutex> read(m_readMutex);
    AVFormatContext* format = m_stream.Format();
    if (!format) {
        platform::Sleep(1);
        return Step::Continue;
    }
    if (m_bStop || m_iAbort.load() == 1)
        return Step::End;
    if (m_stream.StreamCountChanged()) {
        AskReload(QStringLiteral("the number of streams changed"));
        return Step::End;
    }
    zvff::PacketPtr packet = zvff::MakePacket();
    if (!packet)
        return Step::Continue;
    const int ret = av_read_frame(format, packet.get());
    if (ret < 0) {
        // A read broken off by a stop or a new opening is no failure of the stream and asks for no
        // reload.
        const bool aborted = m_iAbort.load() == 1 || m_reader.Ending();
        m_stream.ReadFailed(ret, aborted);
        if (aborted)
            return Step::End;
        // Checked before the error code, because a read cut short by the silence limit fails too
        // and would otherwise be logged as a read error.
        if (m_silence.Expired())
            AskReload(QStringLiteral("the stream stopped: ") + SilenceReason());
        else
            AskReload(ret == AVERROR_EOF ? QStringLiteral("the stream ended")
                                         : QStringLiteral("reading failed: %1").arg(QString::fromStdString(zvff::ErrorText(ret))));
        return Step::End;
    }
    const bool going = m_stream.Decode(
        packet.get(), [this](AVFrame* picture) { return OnPicture(picture) == Step::Continue; },
        [this](AVFrame* block) { OnAudioBlock(block); });
    return going ? Step::Continue : Step::End;
}

uint32_t CInputDBLXURLSource::Timestamp(int64_t bestEffort, int stream, int64_t& first)
{
    if (bestEffort == AV_NOPTS_VALUE)
        bestEffort = 0;
    // Goes through int64_t because converting a double beyond the range of uint32_t directly is
    // undefined; from int64_t it wraps.
    const uint32_t raw =
        static_cast<uint32_t>(static_cast<int64_t>(m_stream.MsPerTick(stream) * static_cast<double>(bestEffort)));
    // Sound and pictures each keep their own first value. A first raw time of 5000 ms yields 0 and
    // a later 5040 yields 40; the unsigned subtraction still holds when raw wraps.
    if (first < 0)
        first = raw;
    return raw - static_cast<uint32_t>(first);
}

CInputDBLXURLSource::Step CInputDBLXURLSource::OnPicture(const AVFrame* picture)
{
    bool sizeChanged = false;
    std::unique_ptr<uint8_t[]> data = m_stream.ConvertPicture(picture, sizeChanged);
    if (sizeChanged) {
        AskReload(QStringLiteral("the picture size changed"));
        return Step::End;
    }
    if (!data)
        return Step::Continue;
    const uint32_t ts = Timestamp(picture->best_effort_timestamp, m_stream.VideoStream(), m_llFirstVideo);
    ZvFrameHolder frame =
        ZvPictureConverter::MakeI420Frame(std::move(data), m_stream.Width(), m_stream.Height(), m_uiIndex, ts);
    if (picture->format == AV_PIX_FMT_YUV420P)
        ZVLOG_INFO_REPEATED("video time :%u", frame->m_uiTimestamp);
    // Pictures are queued only when m_kind.rtmp is set. A full queue refuses the new picture,
    // whereas the sound queue lets its oldest block go.
    if (m_kind.rtmp && m_videoQueue.Span() < kMaxVideoQueueMs) {
        m_videoQueue.PushBack(frame);
        ++m_ullPicturesQueued;
    }
    return Step::Continue;
}

void CInputDBLXURLSource::OnAudioBlock(const AVFrame* block)
{
    ZvAudioConverter::Block pcm = m_stream.ConvertAudio(block);
    if (pcm.samples <= 0)
        return;
    const uint32_t ts = Timestamp(block->pts, m_stream.AudioStream(), m_llFirstAudio);
    // The count test below stops the trimming at one block, so a jump in the time stamps does not
    // empty the queue.
    m_audioQueue.PushBack(ZvAudioConverter::MakeFrame(std::move(pcm), m_uiIndex, ts));
    // Nobody may be pulling: the oldest sound goes first.
    while (m_audioQueue.Count() > 1 && m_audioQueue.Span() > kMaxAudioQueueMs)
        m_audioQueue.PopFront();
}
