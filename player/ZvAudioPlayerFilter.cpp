#include "player/ZvAudioPlayerFilter.h"

#include "player/ZvMediaAudioPlayer.h"

#include <QMutexLocker>

ZvAudioPlayerFilter::ZvAudioPlayerFilter(int64_t channelIndex) : ZvFilter(false), m_llChannelIndex(channelIndex)
{
    m_thread.setObjectName(QStringLiteral("monitor"));
}

ZvAudioPlayerFilter::~ZvAudioPlayerFilter()
{
    QMutexLocker lock(&m_playerLock);
    const bool started = m_player != nullptr;
    lock.unlock();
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
        QMutexLocker lock(&m_playerLock);
        m_player = player;
    }
    m_thread.start();
    return ZvFilter::Start();
}

int ZvAudioPlayerFilter::Stop()
{
    ZvMediaAudioPlayer* player = nullptr;
    {
        QMutexLocker lock(&m_playerLock);
        player = m_player;
        m_player = nullptr;
    }
    if (player)
        QObject::disconnect(&m_thread, &QThread::started, player, &ZvMediaAudioPlayer::slotsOpen);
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
    QMutexLocker lock(&m_playerLock);
    return m_player;
}

int ZvAudioPlayerFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return 0;
    QMutexLocker lock(&m_playerLock);
    if (m_player)
        m_player->PushAudio(frame);
    return 0;
}

void ZvAudioPlayerFilter::OutputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_AUDIO)
        return;
    {
        QMutexLocker lock(&m_playerLock);
        if (!m_player)
            return;
    }
    DeliverToNextLocked(frame);
}

void ZvAudioPlayerFilter::ClearAudio()
{
    QMutexLocker lock(&m_playerLock);
    if (m_player)
        m_player->ClearAudio();
}
