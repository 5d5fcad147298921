#include "output/ZvAACFilter.h"

#include "core/ZvLogging.h"
#include "encoder/FaacEncoder.h"
#include "output/ZvAudioRecordPath.h"
#include "output/ZvRecordWriteFailure.h"

#include <QDebug>
#include <QFile>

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
    return ZvFilter::Start();
}

int ZvAACFilter::Stop()
{
    qDebug() << "___________________________________close aac_____";
    return ZvFilter::Stop();
}

int ZvAACFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_iOpen) {
        auto encoder = std::make_unique<FaacEncoder>();
        if (!encoder->open(m_iSampleRate, m_iChannels, m_iBitRate)) {
            ZVLOG_WARNING("open FaacEncoder failed.");
            return 0;
        }
        m_pEncoder = std::move(encoder);
        m_iOpen = 1;
    }
    if (!frame->m_pData || frame->m_iLength <= 0)
        return 1;
    EncodedAudioFrameList packets;
    m_pEncoder->encode(frame->m_pData, frame->m_iLength, packets);
    if (!m_file)
        return 1;
    int64_t written = 0;
    for (const EncodedAudioFramePtr& packet : packets) {
        if (std::fwrite(packet->data, 1, size_t(packet->length), m_file.get()) != size_t(packet->length)) {
            EndAfterFailedWrite(errno);
            return 1;
        }
        written += packet->length;
    }
    // Flushed at once, so a failure is seen at the frame that meets it and the size known whole.
    if (written > 0 && std::fflush(m_file.get()) != 0) {
        EndAfterFailedWrite(errno);
        return 1;
    }
    m_llGoodSize += written;
    return 1;
}

void ZvAACFilter::EndAfterFailedWrite(int error)
{
    m_file.reset();  // whatever the buffer still held cannot land either
    const bool keptSome = ZvRecordWriteFailure::CutBack(m_strPath, m_llGoodSize);
    m_bWriteFailed = true;
    ZvRecordWriteFailure::Report(QStringLiteral("sound ") + m_strName, keptSome ? m_strPath : m_strFolder,
                                 QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)), keptSome);
}
