/*
 * Passes audio frames from producer threads to an output stream through a queue and a feeder
 * thread. PushAudio queues a frame and sets the wake event; FeederLoop then drains the queue, and
 * PlayFrame writes each frame to a stream matching its format. The destructor must end the feeder
 * before it releases the stream.
 */
#include "player/ZvMediaAudioPlayer.h"

#include "core/ZvLogging.h"
#include "player/PCMWaveOutAudioOutputStream.h"

#include <QThread>

ZvMediaAudioPlayer::ZvMediaAudioPlayer() = default;

ZvMediaAudioPlayer::~ZvMediaAudioPlayer()
{
    disconnect(this, &ZvMediaAudioPlayer::signalPlayAudio, nullptr, nullptr);
    // Set before the wake event, so the woken feeder sees it and leaves its loops; otherwise the
    // join could wait longer.
    m_bStop = true;
    m_wake.Set();
    {
        std::lock_guard<std::mutex> lock(m_feederMutex);
        if (m_feeder.joinable())
            m_feeder.join();
    }
    m_queue.Clear();
    {
        std::lock_guard<std::mutex> lock(m_streamMutex);
        // Close the device and end its thread together with the player.
        m_stream.reset();
        m_iSampleRate = m_iChannels = m_iBits = 0;
    }
    ZVLOG_INFO("~JW_MediaAudioPlayer :  %d ", int(reinterpret_cast<quintptr>(QThread::currentThreadId())));
}

void ZvMediaAudioPlayer::slotsOpen()
{
    m_bOpen = true;
    std::lock_guard<std::mutex> lock(m_feederMutex);
    // Assigning to a std::thread that is still joinable would terminate the program, so a repeated
    // call starts nothing.
    if (!m_feeder.joinable() && !m_bStop)
        m_feeder = std::thread([this] { FeederLoop(); });
}

void ZvMediaAudioPlayer::slotsPlayAudio()
{
    DrainQueue();
}

void ZvMediaAudioPlayer::PushAudio(const ZvFrameHolder& frame)
{
    m_queue.PushBack(frame);
    m_wake.Set();
}

void ZvMediaAudioPlayer::ClearAudio()
{
    // The queue goes first, so frames still in it cannot refill the stream after the flush.
    m_queue.Clear();
    std::lock_guard<std::mutex> lock(m_streamMutex);
    if (m_stream)
        m_stream->Flush();
}

void ZvMediaAudioPlayer::CurrentFormat(int& sampleRate, int& channels, int& bits)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    sampleRate = m_iSampleRate;
    channels = m_iChannels;
    bits = m_iBits;
}

int ZvMediaAudioPlayer::WaitingChunks()
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    return m_stream ? m_stream->WaitingChunks() : 0;
}

void ZvMediaAudioPlayer::FeederLoop()
{
    while (!m_bStop) {
        m_wake.Wait(kIdleWaitMs);
        // Runs after a timeout as well; an empty queue makes it return at once.
        DrainQueue();
    }
}

bool ZvMediaAudioPlayer::DrainQueue()
{
    bool any = false;
    while (!m_bStop) {
        ZvFrameHolder frame = m_queue.PopFront();
        if (!frame)
            break;
        any = true;
        PlayFrame(frame);
    }
    return any;
}

void ZvMediaAudioPlayer::PlayFrame(const ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> lock(m_streamMutex);
    if (m_stream && (frame->m_iSampleRate != m_iSampleRate || frame->m_iAudioChannels != m_iChannels ||
                     frame->m_iSampleBits != m_iBits)) {
        // The old stream is destroyed before its successor is built, so the two never hold the
        // device together.
        m_stream.reset();  // closes the old device
    }
    if (!m_stream) {
        m_stream = std::make_unique<PCMWaveOutAudioOutputStream>(frame->m_iSampleRate, frame->m_iAudioChannels,
                                                                 frame->m_iSampleBits);
        // A stream that cannot open stays silent until the format changes.
        if (m_stream->Open())
            m_stream->Start();
        // Recorded even if Open failed, so later frames of this format do not try the device
        // again.
        m_iSampleRate = frame->m_iSampleRate;
        m_iChannels = frame->m_iAudioChannels;
        m_iBits = frame->m_iSampleBits;
    }
    m_stream->Write(frame);
}
