#pragma once
// ZVCGTimer: the countdown layer (kind 5), a text layer whose text counts whole
// seconds down (direction code other than 0) or up (0) from a start value,
// replaced every tick of 500 ms. A count-down stops at 0 and stays there; a
// count-up runs without end. The layer shows nothing until its first tick.
//
// AdvancedSet: { timertype, timerstart, wordset: the text settings }. Reading
// restarts the count, so a stored text is replaced at once.
//
// Threads: the tick timer runs on the thread that owns the layer (its Qt event
// loop); every change of the count and the text happens under the item's write
// lock, and signalOnTimer is emitted after the lock is released. The item
// window redraws on signalOnTimer.
#include "cg/ZVCGWord.h"

class QTimer;

class ZVCGTimer : public ZVCGWord {
    Q_OBJECT
public:
    explicit ZVCGTimer(int layerIndex, QObject* parent = nullptr);
    ~ZVCGTimer() override;

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    // Restarts the count; the tick timer keeps running either way.
    void SetPlaying(bool playing) override;

    int GetTimerStart();
    int GetTimerType();
    // Stores the start value and restarts the count, even for the same value.
    void SetTimerStart(int seconds);
    // Stores a different direction code and restarts the count.
    void SetTimerType(int type);

    static constexpr int kTickMs = 500;

signals:
    void signalOnTimer();

public slots:
    // One tick: the next count becomes the text.
    void onTimer();

private:
    // Caller holds the write lock.
    void RestartLocked();

    int m_tickMs = kTickMs;
    QTimer* m_timer = nullptr; // owned; released with deleteLater
    QString m_countText;
    int m_timerStart = 100;
    int m_timerType = 1;
    int m_ticks = 0;
};
