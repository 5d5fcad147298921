#pragma once
// ZVCGClock: the clock layer (kind 6), a text layer showing the local date and
// time, formatted afresh every 500 ms. Clock type 1 shows the date, 2 the time
// (with a leading space), any other type both ("yyyy-MM-dd HH:mm:ss"); a space
// always follows.
//
// AdvancedSet: { clocktype, wordset: the text settings }. Reading formats the
// current time at once, so a stored text is replaced.
//
// The local time comes from a replaceable source (SetTimeSourceForTesting), so
// tests drive the clock with a time of their own and call onTimer as the tick.
//
// Threads: the tick timer runs on the thread that owns the layer; the text is
// formatted under the item's write lock and signalOnTimer is emitted after it
// is released. The time source hook is set before clocks tick and guarded by a
// mutex.
#include "cg/ZVCGWord.h"

#include <QDateTime>
#include <QTimer>

#include <functional>

class ZVCGClock : public ZVCGWord {
    Q_OBJECT
public:
    explicit ZVCGClock(int layerIndex, QObject* parent = nullptr);
    ~ZVCGClock() override;

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    void SetPlaying(bool playing) override;

    int GetClockType();
    // Stores the type and formats the current time at once.
    void SetClockType(int type);

    // The clock's text for a time and a clock type.
    static QString FormatClock(const QDateTime& now, int clockType);
    // Replaces the local time of every clock (an empty function restores the
    // system's).
    static void SetTimeSourceForTesting(std::function<QDateTime()> source);
    static QDateTime CurrentTime();

signals:
    void signalOnTimer();

public slots:
    void onTimer();

private:
    // Caller holds the write lock.
    void FormatLocked();

    QTimer m_timer;
    int m_clockType = 0;
};
