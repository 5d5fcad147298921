#include "mainwindow/ZvEncoderDropWatch.h"

QStringList ZvEncoderDropWatch::Update(uint64_t dropped, int64_t nowMs)
{
    QStringList notices;
    if (!m_started) {
        m_started = true;
        m_last = dropped;
        return notices;
    }
    // The count only rises; one that fell would come from another counter: taken as a new start.
    const uint64_t fresh = dropped >= m_last ? dropped - m_last : 0;
    m_last = dropped;
    if (fresh > 0) {
        if (!m_inEpisode) {
            m_inEpisode = true;
            m_episodeDrops = 0;
            notices << QStringLiteral("编码器负载过高，直播和录像正在丢帧");
        }
        m_episodeDrops += fresh;
        m_lastDropMs = nowMs;
    } else if (m_inEpisode && nowMs - m_lastDropMs >= kQuietMs) {
        m_inEpisode = false;
        notices << QStringLiteral("编码器丢帧已停止，本次共丢弃%1帧").arg(m_episodeDrops);
    }
    return notices;
}
