#pragma once
// ZvGuestAudioLink: one accepted guest link. It opens the guest's stream (a guest-link source on
// the guest's watch address, which the source opens with the network protocol whitelist) and
// hands the stream's audio to the guest mix "mixapp" (102) through a player of its own,
// "guestplayer-<guest id in hexadecimal>" (see PlayerName) -- and to the player's local monitor
// while the operator has that on -- with the operator's volume applied. The first frame raises
// the notice that the call is connected. A stream that fails or ends is reopened after a second,
// for as long as the link lives; the first reopen of a run is logged with the source's reason,
// later ones are counted (ZvFailureRun), and the stream's return ends the run with one line.
//
// Threads: construction and destruction on whichever thread owns the link (the GUI thread builds
// it, the channel's retire thread destroys it). The worker (5-ms cycles) pulls and delivers; the
// setters run on any thread. Lock order in the worker: m_cycleMutex, m_objectMutex, then
// m_paramMutex. The destructor unlinks the player first, then joins the worker.
#include "core/ZvFailureRun.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvInputSourceInfo.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class CZVInputSourceInterface;
class ZvAudioPlayerFilter;

class ZvGuestAudioLink {
public:
    static constexpr int32_t kGuestMixIndex = 102;
    static constexpr int kCycleMs = 5;
    static constexpr int kReopenDelayMs = 1000;

    ZvGuestAudioLink(uint64_t guestId, const QString& name, const ZvInputSourceInfo& descriptor);
    ~ZvGuestAudioLink();
    ZvGuestAudioLink(const ZvGuestAudioLink&) = delete;
    ZvGuestAudioLink& operator=(const ZvGuestAudioLink&) = delete;

    uint64_t GuestId() const { return m_guestId; }
    const QString& Name() const { return m_name; }
    const ZvInputSourceInfo& Descriptor() const { return m_descriptor; }
    // The registry name of a guest's player. Guest ids come from the service and may equal a
    // channel's index, so the player does not take the channel players' prefix "player": with
    // it, guest 1's link took channel 1's name, linked channel 1 into the guest mix and, at
    // its end, took channel 1 off every bus. The whole 64-bit id is in the name, so two
    // guests never share one either.
    static QString PlayerName(uint64_t guestId);

    void SetLocalPlaybackOff(bool off) { m_localPlaybackOff = off; }
    bool IsLocalPlaybackOff() const { return m_localPlaybackOff.load(); }
    // Gain factor (1.0 unchanged).
    void SetVolume(double volume);
    double Volume() const;
    // Audio frames delivered to the guest mix so far.
    int64_t DeliveredFrames() const { return m_delivered.load(); }

    // The volume a frame gets: the gain counts in whole hundredths (truncated), one never set
    // (negative) counts as 1.00.
    static float AppliedVolume(double volume);
    // Scales the frame's 16-bit samples in place: the volume and the balance (0..200, 100 centre,
    // 0 silences the right side, 200 the left), with the mixer's limiter.
    static void ApplyGain(CFrameHolder& frame, float volume, int balance);

private:
    void Run();
    void Deliver(ZvFrameHolder& frame);
    void Reopen();

    const uint64_t m_guestId;
    const QString m_name;
    const ZvInputSourceInfo m_descriptor;
    std::unique_ptr<CZVInputSourceInterface> m_source;
    std::unique_ptr<ZvAudioPlayerFilter> m_player;

    mutable std::mutex m_paramMutex;
    double m_volume = -1.0;     // -1: never set
    int m_balance = 100;
    std::mutex m_objectMutex;
    std::mutex m_cycleMutex;
    std::atomic<bool> m_localPlaybackOff{true};
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_delivered{0};
    bool m_notified = false;    // worker only
    ZvFailureRun m_reopens;     // worker only
    std::thread m_worker;
};
