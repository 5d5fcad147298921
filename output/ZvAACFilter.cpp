#include "output/ZvAACFilter.h"

#include "core/ZvLogging.h"
#include "encoder/FaacEncoder.h"
#include "output/ZvAudioRecordPath.h"
#include "output/ZvRecordWriteFailure.h"
#include "platform/ZvClock.h"

#include <QDebug>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

ZvAACFilter::ZvAACFilter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name)
    : ZvFilter(false)
    , m_iSampleRate(audio.SampleRate)
    , m_iChannels(audio.Channels)
    , m_iBitRate(audio.Bitrate)
    , m_iIndex(index)
    , m_strName(name)
    , m_strFolder(folder)
    , m_timeLine(audio.SampleRate, audio.Channels)
{
    ZVLOG_WARNING("New AAC Filter");
    ZvAudioRecordPath::EnsureFolder(m_strFolder);
    m_strPath = ZvAudioRecordPath::Build(m_strFolder, m_iIndex, m_strName, QStringLiteral(".aac"),
                                         QDateTime::currentDateTime());
    m_file.reset(std::fopen(QFile::encodeName(m_strPath).constData(), "ab"));
    if (m_file && std::fseek(m_file.get(), 0, SEEK_END) == 0)
        m_llGoodSize = std::ftell(m_file.get());  // a file continued from the same second
    if (m_file)
        ZVLOG_WARNING("Create audio_record file %s success.....", m_strPath.toLocal8Bit().constData());
    else
        ZVLOG_WARNING("Create audio_record file %s failer.....", m_strPath.toLocal8Bit().constData());
}

ZvAACFilter::~ZvAACFilter()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pEncoder) {
        m_pEncoder->close();
        m_pEncoder.reset();
    }
    m_file.reset();
}

int ZvAACFilter::Start()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timeLine.Start(platform::GetTickCount64());
    }
    return ZvFilter::Start();
}

int ZvAACFilter::Stop()
{
    qDebug() << "___________________________________close aac_____";
    WriteSilenceWhileAway();
    return ZvFilter::Stop();
}

int ZvAACFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!EnsureEncoder())
        return 0;
    if (!frame->m_pData || frame->m_iLength <= 0)
        return 1;
    const int64_t samples = frame->m_iLength / (std::max(m_iChannels, 1) * 2);
    for (const ZvFrameHolder& silence : m_timeLine.SilenceBefore(platform::GetTickCount64(), samples))
        if (!Write(silence))
            return 1;
    Write(frame);
    return 1;
}

void ZvAACFilter::WriteSilenceWhileAway()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_file)
        return;
    const std::vector<ZvFrameHolder> silence = m_timeLine.SilenceWhileAway(platform::GetTickCount64());
    if (silence.empty() || !EnsureEncoder())
        return;
    for (const ZvFrameHolder& block : silence)
        if (!Write(block))
            return;
}

bool ZvAACFilter::EnsureEncoder()
{
    if (m_iOpen)
        return true;
    auto encoder = std::make_unique<FaacEncoder>();
    if (!encoder->open(m_iSampleRate, m_iChannels, m_iBitRate)) {
        ZVLOG_WARNING("open FaacEncoder failed.");
        return false;
    }
    m_pEncoder = std::move(encoder);
    m_iOpen = 1;
    return true;
}

bool ZvAACFilter::Write(const ZvFrameHolder& pcm)
{
    EncodedAudioFrameList packets;
    m_pEncoder->encode(pcm->m_pData, pcm->m_iLength, packets);
    if (!m_file)
        return !m_bWriteFailed;
    int64_t written = 0;
    for (const EncodedAudioFramePtr& packet : packets) {
        if (std::fwrite(packet->data, 1, size_t(packet->length), m_file.get()) != size_t(packet->length)) {
            EndAfterFailedWrite(errno);
            return false;
        }
        written += packet->length;
    }
    // Flushed at once, so a failure is seen at the frame that meets it and the size known whole.
    if (written > 0 && std::fflush(m_file.get()) != 0) {
        EndAfterFailedWrite(errno);
        return false;
    }
    m_llGoodSize += written;
    return true;
}

void ZvAACFilter::EndAfterFailedWrite(int error)
{
    m_file.reset();  // whatever the buffer still held cannot land either
    const bool keptSome = ZvRecordWriteFailure::CutBack(m_strPath, m_llGoodSize);
    m_bWriteFailed = true;
    ZvRecordWriteFailure::Report(QStringLiteral("sound ") + m_strName, keptSome ? m_strPath : m_strFolder,
                                 QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)), keptSome);
}
