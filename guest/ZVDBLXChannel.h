#pragma once
// ZVDBLXChannel: the back end of remote guest links. It owns the signalling client
// (InteractHDFilter), keeps the guests the server has announced, and when a guest accepts a link
// opens the guest's stream and feeds its audio into the guest mix "mixapp" (102) through a
// ZvGuestAudioLink. It applies the operator's volume per guest, retires closed links off the GUI
// thread, and when a live activity's push starts fetches the activity's two return-feed
// addresses from the service and starts the return-feed pushes.
//
// The main window makes one at start and calls GetLiveStream, StartLinkAudio and
// UpdateActivityID when a live push of an activity starts, StopLinkAudio when it stops. The
// guest-link widgets drive it over the event bus only (signalAppOn, signalAppAccpetConnection,
// signalUpdateGuestAudio, InputGuestVolume, UrlCloseAll, NotifyCloseAppConnect,
// signalAppExit); what "mixapp" mixes is chosen by the guest rows through the mix's channel
// selection, and where it plays by the guest-link panel.
//
// A guest that accepts again while its link lives keeps that link (a second one would register
// a second player under the same name).
//
// Threads: construction, destruction, the slots and the four live operations on the GUI thread
// (GetLiveStream blocks it for at most its 2-s time-out). Each link runs a worker; the retire
// thread (5-ms cycles) destroys closed links, one per cycle. Lock order: m_guestMutex,
// m_linksMutex, m_retireMutex.
#include "core/events/InputEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "guest/InteractHDFilter.h"

#include <QList>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class ZvAudioMixFilter;
class ZvGuestAudioLink;

class ZVDBLXChannel : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kGuestMixIndex = 102;
    static constexpr int kLiveStreamTimeoutMs = 2000;
    static constexpr int kRetireCycleMs = 5;

    explicit ZVDBLXChannel(const InteractTiming& timing = InteractTiming());
    ~ZVDBLXChannel() override;

    // Fetches the director and studio return-feed addresses of the activity into the session.
    void GetLiveStream(uint64_t activityId);
    void StartLinkAudio();
    void StopLinkAudio();
    bool UpdateActivityID(uint64_t activityId, const QString& liveName);

    InteractHDFilter* Interact() const { return m_interact.get(); }
    ZvAudioMixFilter* GuestMix() const { return m_guestMix.get(); }
    // The guests announced so far (first announcement of each), by id.
    QList<InputEvents::ZvRmoteInfo> KnownGuests() const;
    // The ids of the live links, in order of acceptance.
    QList<uint64_t> LinkedGuests() const;
    bool HasLink(uint64_t guestId) const;
    // The frames a live link has delivered to "mixapp"; -1 when the guest has no link.
    int64_t DeliveredFrames(uint64_t guestId) const;
    // Links closed and not yet destroyed.
    int RetiringLinks() const;

public slots:
    void slotAppOn(const InputEvents::ZvRmoteInfo& info);
    void slotAppAccpetConnection(const InputEvents::ZvAPPConnectInfo& info);
    // The guest's local monitor: on plays its audio on the local output too.
    void slotssignalUpdateChannelAudio(qlonglong guestId, bool on);
    void slotInputChannelVolume(const SoundConsoleEvents::ChannelVolume& volume);
    void slotsUrlCloseAll();
    void slotsNotifyCloseAppConnect(qlonglong guestId);
    void slotAppExit(uint64_t guestId);

private:
    void RetireLoop();
    // Moves the first link of the guest to the retire queue. Caller holds m_linksMutex.
    void RetireLocked(uint64_t guestId);
    ZvGuestAudioLink* FindLocked(uint64_t guestId) const;

    std::unique_ptr<InteractHDFilter> m_interact;
    std::unique_ptr<ZvAudioMixFilter> m_guestMix;

    mutable std::mutex m_guestMutex;
    std::map<uint64_t, InputEvents::ZvRmoteInfo> m_guests;
    mutable std::mutex m_linksMutex;
    std::vector<std::unique_ptr<ZvGuestAudioLink>> m_links;
    mutable std::mutex m_retireMutex;
    std::deque<std::unique_ptr<ZvGuestAudioLink>> m_retire;

    std::atomic<bool> m_stop{false};
    std::thread m_retireThread;
    std::vector<QMetaObject::Connection> m_connections;
};
