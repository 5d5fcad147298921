/*
 * Keeps the text of a layer at the current time, renewed every 500 ms. Ticks, type changes and
 * JSON reads all go through FormatLocked, which takes the time from CurrentTime, lets FormatClock
 * turn it into text and stores that in the inherited m_text. Where both locks are held, the item
 * lock is taken before the source mutex.
 */
#include "cg/ZVCGClock.h"

#include <QMutex>

namespace {

QMutex g_sourceMutex;
std::function<QDateTime()> g_timeSource;

} // namespace

ZVCGClock::ZVCGClock(int layerIndex, QObject* parent)
    : ZVCGWord(layerIndex, parent)
{
    m_type = 6;
    {
        QWriteLocker lock(&m_lock);
        FormatLocked();
    }
    connect(&m_timer, &QTimer::timeout, this, &ZVCGClock::onTimer);
    m_timer.start(500);
}

ZVCGClock::~ZVCGClock()
{
    m_timer.stop();
}

QJsonObject ZVCGClock::ToAdvancedJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("clocktype"), m_clockType);
    json.insert(QStringLiteral("wordset"), ZVCGWord::ToAdvancedJson());
    return json;
}

void ZVCGClock::FromAdvancedJson(const QJsonObject& json)
{
    ZVCGWord::FromAdvancedJson(json.value(QStringLiteral("wordset")).toObject());
    m_clockType = json.value(QStringLiteral("clocktype")).toInt();
    FormatLocked();
}

void ZVCGClock::SetPlaying(bool playing)
{
    Q_UNUSED(playing);
}

int ZVCGClock::GetClockType()
{
    QReadLocker lock(&m_lock);
    return m_clockType;
}

void ZVCGClock::SetClockType(int type)
{
    QWriteLocker lock(&m_lock);
    m_clockType = type;
    FormatLocked();
}

QString ZVCGClock::FormatClock(const QDateTime& now, int clockType)
{
    // The full text has 10 characters of date and 9 of space plus time: 2024-05-06 07:08:09 gives
    // "2024-05-06 " for type 1 and " 07:08:09 " for type 2.
    const QString full = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QString text;
    if (clockType == 2)
        text = full.right(9);
    else if (clockType == 1)
        text = full.left(full.size() - 9);
    else
        text = full;
    return text + QLatin1Char(' ');
}

void ZVCGClock::SetTimeSourceForTesting(std::function<QDateTime()> source)
{
    QMutexLocker lock(&g_sourceMutex);
    g_timeSource = std::move(source);
}

QDateTime ZVCGClock::CurrentTime()
{
    // Held while the source runs, so a source must not call CurrentTime or
    // SetTimeSourceForTesting: this mutex is not recursive.
    QMutexLocker lock(&g_sourceMutex);
    return g_timeSource ? g_timeSource() : QDateTime::currentDateTime();
}

void ZVCGClock::FormatLocked()
{
    m_text = FormatClock(CurrentTime(), m_clockType);
}

void ZVCGClock::onTimer()
{
    {
        QWriteLocker lock(&m_lock);
        FormatLocked();
    }
    emit signalOnTimer();
}
