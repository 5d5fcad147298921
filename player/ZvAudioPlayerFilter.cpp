#include "player/ZvAudioPlayerFilter.h"

#include "player/ZvMediaAudioPlayer.h"

#include <mutex>

ZvAudioPlayerFilter::ZvAudioPlayerFilter(int64_t channelIndex) : ZvFilter(false), m_llChannelIndex(channelIndex)
{
    m_thread.setObjectName(QStringLiteral("monitor"));
}

ZvAudioPlayerFilter::~ZvAudioPlayerFilter()
{
    bool started;
    {
        std::lock_guard<std::mutex> lock(m_playerLock);
        started = m_player != nullptr;
    }
    if (started)
        Stop();
}

int ZvAudioPlayerFilter::Start()
{
    auto* player = new ZvMediaAudioPlayer;
    QObject::connect(player, &ZvMediaAudioPlayer::signalPlayAudio, player, &ZvMediaAudioPlayer::slotsPlayAudio,
                     Qt::QueuedConnection);
    player->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::started, player, &ZvMediaAudioPlayer::slotsOpen);
    {
        std::lock_guard<std::mutex> lock(m_playerLock);
        m_player = player;
    }
    m_thread.start();
    return ZvFilter::Start();
}

int ZvAudioPlayerFilter::Stop()
{
    ZvMediaAudioPlayer* player = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_playerLock);
        player = m_player;
        m_player = nullptr;
    }
    // The connection from the thread's start to the player goes with the player below, once the
    // thread has ended. Cutting it here instead would free Qt's slot object while the starting
    // thread may still be reading it, ordered only by Qt's own reference count.
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
    // The thread has ended: nothing else reaches the player, so it can go here. Its destructor
    // ends the feeder thread and closes the sound device.
    delete player;
    return ZvFilter::Stop();
}

ZvMediaAudioPlayer* ZvAudioPlayerFilter::Player()
{
    std::lock_guard<std::mutex> lock(m_playerLock);
    return m_player;
}

int ZvAudioPlayerFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 0;
    std::lock_guard<std::mutex> lock(m_playerLock);
    if (m_player)
        m_player->PushAudio(frame);
    return 0;
}

void ZvAudioPlayerFilter::OutputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return;
    {
        std::lock_guard<std::mutex> lock(m_playerLock);
        if (!m_player)
            return;
    }
    DeliverToNextLocked(frame);
}

void ZvAudioPlayerFilter::ClearAudio()
{
    std::lock_guard<std::mutex> lock(m_playerLock);
    if (m_player)
        m_player->ClearAudio();
}
