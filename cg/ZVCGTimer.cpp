/*
 * Turns the text layer into a counter driven by a repeating QTimer. Each tick computes the count
 * from the number of ticks since the last restart, not from a clock, and writes it to m_text. New
 * settings and SetPlaying go through RestartLocked. Nothing here redraws the picture; that takes
 * an UpdateImage call.
 */
#include "cg/ZVCGTimer.h"

#include <QTimer>

#include <algorithm>

ZVCGTimer::ZVCGTimer(int layerIndex, QObject* parent)
    : ZVCGWord(layerIndex, parent)
{
    m_type = 5;
    m_timer = new QTimer();
    connect(m_timer, &QTimer::timeout, this, &ZVCGTimer::onTimer);
    m_timer->start(m_tickMs);
    QWriteLocker lock(&m_lock);
    // Replaces the sample text that the base constructor has put in and drawn.
    m_text = m_countText; // empty until the first tick
}

ZVCGTimer::~ZVCGTimer()
{
    // Stopped and disconnected first, since deleteLater lets the timer outlive this layer until
    // the event loop deletes it.
    m_timer->stop();
    m_timer->disconnect(this);
    m_timer->deleteLater();
}

QJsonObject ZVCGTimer::ToAdvancedJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("timertype"), m_timerType);
    json.insert(QStringLiteral("timerstart"), m_timerStart);
    json.insert(QStringLiteral("wordset"), ZVCGWord::ToAdvancedJson());
    return json;
}

void ZVCGTimer::FromAdvancedJson(const QJsonObject& json)
{
    ZVCGWord::FromAdvancedJson(json.value(QStringLiteral("wordset")).toObject());
    m_timerType = json.value(QStringLiteral("timertype")).toInt();
    m_timerStart = json.value(QStringLiteral("timerstart")).toInt();
    RestartLocked();
}

void ZVCGTimer::SetPlaying(bool playing)
{
    Q_UNUSED(playing);
    QWriteLocker lock(&m_lock);
    RestartLocked();
}

int ZVCGTimer::GetTimerStart()
{
    QReadLocker lock(&m_lock);
    return m_timerStart;
}

int ZVCGTimer::GetTimerType()
{
    QReadLocker lock(&m_lock);
    return m_timerType;
}

void ZVCGTimer::SetTimerStart(int seconds)
{
    QWriteLocker lock(&m_lock);
    m_timerStart = seconds;
    RestartLocked();
}

void ZVCGTimer::SetTimerType(int type)
{
    QWriteLocker lock(&m_lock);
    if (type == m_timerType)
        return;
    m_timerType = type;
    RestartLocked();
}

void ZVCGTimer::RestartLocked()
{
    // The QTimer keeps its phase, so the next tick may come sooner than 500 ms; with m_ticks at 0
    // it shows the start value again.
    m_ticks = 0;
    m_countText = QString::number(m_timerStart);
    m_text = m_countText;
}

void ZVCGTimer::onTimer()
{
    {
        QWriteLocker lock(&m_lock);
        // 64-bit: a start of a few weeks in seconds would overflow 32 bits.
        const qint64 elapsed = qint64(m_tickMs) * m_ticks;
        // Start 100 counting down gives 100, 99 (99500 ms), 99, 98 on successive ticks.
        const qint64 ms = m_timerType != 0 ? qint64(m_timerStart) * 1000 - elapsed
                                           : qint64(m_timerStart) * 1000 + elapsed;
        const qint64 seconds = std::max<qint64>(ms / 1000, 0);
        m_countText = QString::number(seconds);
        ++m_ticks;
        m_text = m_countText;
    }
    // Outside the locked block, because a directly connected slot may call GetText or UpdateImage,
    // which take m_lock.
    emit signalOnTimer();
}
