#pragma once
// ZvAudioPlayerFilter: a channel's local audio monitor. Audio frames given to InputData are
// played on the default sound output through a ZvMediaAudioPlayer that lives on the filter's own
// QThread; OutputData passes an audio frame on to the next filters (the guest-link channel uses
// that to hand a guest's audio to its mixer).
//
// Life: Start makes the player, moves it to the filter's thread, starts the thread (the player
// opens and starts its feeder when the thread starts) and registers the filter. Stop ends the
// thread and deletes the player, which closes its sound device and ends its feeder thread. Start
// again after Stop makes a new player. The destructor stops a started filter.
//
// Threads: Start and Stop on the owner's thread. InputData, OutputData and ClearAudio on any
// thread; m_playerLock guards m_player against Stop (held only to push or flush, never while
// the thread is ended). OutputData delivers holding the next-list mutex.
#include "framework/ZvFilter.h"

#include <mutex>
#include <QThread>

#include <atomic>

class ZvMediaAudioPlayer;

class ZvAudioPlayerFilter : public ZvFilter {
public:
    explicit ZvAudioPlayerFilter(int64_t channelIndex);
    ~ZvAudioPlayerFilter() override;

    int Start() override;
    int Stop() override;
    void OutputData(ZvFrameHolder& frame) override;
    // Queues an audio frame (media type 2) for playing while a player exists; returns 0.
    int InputData(ZvFrameHolder& frame) override;
    // Drops the audio waiting to be played.
    void ClearAudio();

    int64_t ChannelIndex() const { return m_llChannelIndex; }
    // The current player (null before Start and after Stop); for observing it in tests. The
    // pointer is valid until the next Stop.
    ZvMediaAudioPlayer* Player();

private:
    const int64_t m_llChannelIndex;
    std::mutex m_playerLock;                    // guards m_player
    ZvMediaAudioPlayer* m_player = nullptr; // owned from Start to Stop
    QThread m_thread;
};
