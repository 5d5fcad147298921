/*
 * Takes PCM on the delivering thread, turns it into AAC on a worker thread and appends it to one
 * file. InputData and WriteSilenceWhileAway hand the clock time to m_timeLine, and the blocks it
 * gives back go through Queue to WriteLoop. From there each block passes through the codec and
 * m_rate, which may hold ADTS frames back, and WriteFrames puts the result on disk. Start must
 * precede any writing, since nothing else creates the worker; Stop joins it, and only then may the
 * codec and file be released.
 */
#include "output/ZvAACFilter.h"

#include "core/ZvLogging.h"
#include "encoder/FaacEncoder.h"
#include "output/ZvAudioRecordPath.h"
#include "output/ZvRecordWriteFailure.h"
#include "platform/ZvClock.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace {
// Upper bound on one wait with an empty queue; after it the worker looks at the queue and m_bStop
// again even without a signal.
constexpr unsigned kIdleWaitMs = 20;
}

ZvAACFilter::ZvAACFilter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name)
    : ZvFilter(false)
    , m_iSampleRate(audio.SampleRate)
    , m_iChannels(audio.Channels)
    , m_iBitRate(audio.Bitrate)
    , m_iIndex(index)
    , m_strName(name)
    , m_strFolder(folder)
    , m_audioArrived(false, false)
    , m_timeLine(audio.SampleRate, audio.Channels)
    , m_rate(audio.SampleRate, audio.Bitrate)
{
    ZVLOG_WARNING("New AAC Filter");
    ZvAudioRecordPath::EnsureFolder(m_strFolder);
    m_strPath = ZvAudioRecordPath::Build(m_strFolder, m_iIndex, m_strName, QStringLiteral(".aac"),
                                         QDateTime::currentDateTime());
    m_file.reset(std::fopen(QFile::encodeName(m_strPath).constData(), "ab"));
    // In append mode the position before the first write need not be the end, hence the seek. If
    // the file already holds 5000 bytes, m_llGoodSize starts at 5000, so a later cut back spares
    // the earlier recording.
    if (m_file && std::fseek(m_file.get(), 0, SEEK_END) == 0)
        m_llGoodSize = std::ftell(m_file.get());  // a file continued from the same second
    m_bFileOpen = m_file != nullptr;
    if (m_file)
        ZVLOG_WARNING("Create audio_record file %s success.....", m_strPath.toLocal8Bit().constData());
    else
        ZVLOG_WARNING("Create audio_record file %s failer.....", m_strPath.toLocal8Bit().constData());
}

ZvAACFilter::~ZvAACFilter()
{
    // The worker uses the codec and the file, so it must be joined before either goes; destroying
    // a joinable std::thread would also terminate the program.
    if (m_bStarted || m_worker.joinable())
        Stop();
    if (m_pEncoder) {
        m_pEncoder->close();
        m_pEncoder.reset();
    }
    m_file.reset();
}

int ZvAACFilter::Start()
{
    // A worker that ended by itself after a failed write stays joinable until Stop, so calling
    // Start again before that starts neither a new thread nor a new time line.
    if (!m_worker.joinable()) {
        {
            std::lock_guard<std::mutex> lock(m_timeMutex);
            m_timeLine.Start(platform::GetTickCount64());
        }
        // Cleared before the thread exists; a flag left up by an earlier Stop would end the new
        // worker at its first empty queue.
        m_bStop = false;
        m_worker = std::thread([this] { WriteLoop(); });
    }
    m_bStarted = true;
    return ZvFilter::Start();
}

int ZvAACFilter::Stop()
{
    qDebug() << "___________________________________close aac_____";
    if (!m_bEnded) {
        std::lock_guard<std::mutex> lock(m_timeMutex);
        Queue(m_timeLine.SilenceToEnd(platform::GetTickCount64()));
    }
    m_bStop = true;
    // Wakes a worker waiting on an empty queue, so the join need not sit out the timeout.
    m_audioArrived.Set();
    if (m_worker.joinable())
        m_worker.join();
    // After a failed write the worker leaves blocks behind; they are dropped once it has been
    // joined.
    m_audioQueue.Clear();
    if (!m_bStarted)
        return 0;
    m_bStarted = false;
    return ZvFilter::Stop();
}

int ZvAACFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 1;
    if (m_bEnded)
        return 0;
    // Covers the clock reading as well as the queueing, so the times reach m_timeLine in the order
    // in which the two calling threads get the lock.
    std::lock_guard<std::mutex> lock(m_timeMutex);
    Queue(m_timeLine.Place(frame, platform::GetTickCount64()));
    return 1;
}

void ZvAACFilter::WriteSilenceWhileAway()
{
    if (m_bEnded)
        return;
    std::lock_guard<std::mutex> lock(m_timeMutex);
    Queue(m_timeLine.SilenceWhileAway(platform::GetTickCount64()));
}

// One signal per batch is enough, because the worker keeps popping until the queue is empty before
// it waits again.
void ZvAACFilter::Queue(const std::vector<ZvFrameHolder>& blocks)
{
    for (ZvFrameHolder block : blocks)
        m_audioQueue.PushBack(block);
    if (!blocks.empty())
        m_audioArrived.Set();
}

void ZvAACFilter::WriteLoop()
{
    // A stop ends the loop once the queue is empty: what was delivered before the stop is written,
    // with the frames the constant rate still held back.
    for (;;) {
        ZvFrameHolder pcm = m_audioQueue.PopFront();
        if (!pcm) {
            if (m_bStop) {
                WriteFrames(m_rate.Flush());
                return;
            }
            m_audioArrived.Wait(kIdleWaitMs);
            continue;
        }
        if (!EnsureEncoder() || !pcm->m_pData || pcm->m_iLength <= 0)
            continue;
        if (!Write(pcm))
            return;
    }
}

bool ZvAACFilter::EnsureEncoder()
{
    if (m_pEncoder)
        return true;
    auto encoder = std::make_unique<FaacEncoder>();
    if (!encoder->open(m_iSampleRate, m_iChannels, m_iBitRate)) {
        ZVLOG_WARNING("open FaacEncoder failed.");
        return false;
    }
    // Handed over only after a successful open, so a non-null m_pEncoder means an open codec; one
    // that failed to open is destroyed on return.
    m_pEncoder = std::move(encoder);
    return true;
}

bool ZvAACFilter::Write(const ZvFrameHolder& pcm)
{
    // A block may yield no packets, and a packet no frames while m_rate holds the head back; the
    // packet that completes the head releases 64 frames at once. An empty list is a normal result
    // and still counts as success.
    EncodedAudioFrameList packets;
    m_pEncoder->encode(pcm->m_pData, pcm->m_iLength, packets);
    ZvAdtsConstantRate::Frames frames;
    for (const EncodedAudioFramePtr& packet : packets)
        for (std::vector<uint8_t>& frame : m_rate.Add(packet->data, packet->length))
            frames.push_back(std::move(frame));
    return WriteFrames(frames);
}

bool ZvAACFilter::WriteFrames(const ZvAdtsConstantRate::Frames& frames)
{
    // There are two ways to have no file. If the constructor could not open it, the frames are
    // dropped and the worker carries on; after a failed write the result is false and the worker
    // ends.
    if (!m_file)
        return !m_bWriteFailed;
    // Added to m_llGoodSize only after the flush, so a call counts whole or not at all: with 10000
    // good bytes and two frames of 400, a failure on the second cuts back to 10000.
    int64_t written = 0;
    for (const std::vector<uint8_t>& frame : frames) {
        if (std::fwrite(frame.data(), 1, frame.size(), m_file.get()) != frame.size()) {
            EndAfterFailedWrite(errno);
            return false;
        }
        written += int64_t(frame.size());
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
    // Raised first so that InputData stops queueing at once, whereas m_bWriteFailed follows the
    // cut, so whoever sees it true finds the file already closed and dealt with.
    m_bEnded = true;
    // Closing may still push buffered bytes out, so it has to come before the cut.
    m_file.reset();  // whatever the buffer still held cannot land either
    m_bFileOpen = false;
    const bool keptSome = ZvRecordWriteFailure::CutBack(m_strPath, m_llGoodSize);
    m_bWriteFailed = true;
    // The error arrives as a parameter because closing and cutting the file can change errno; 0 is
    // reported as EIO.
    ZvRecordWriteFailure::Report(QStringLiteral("sound ") + m_strName, keptSome ? m_strPath : m_strFolder,
                                 QString::fromLocal8Bit(std::strerror(error != 0 ? error : EIO)), keptSome);
}
