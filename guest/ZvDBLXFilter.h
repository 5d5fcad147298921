#pragma once
// ZvDBLXFilter: the routing of the two return feeds a linked guest can hear, the director
// microphone and the studio microphone. Each feed is a small mix that the mic rows fill from a
// channel or a capture device ("mixdb" 100, "mixzb" 101), with a local monitor player
// ("dbaudioplay" 100, "zbaudioplay" 101) and, once a live activity's push starts, a push
// (ZvLocalAudioFilter "dbaudio" / "zbaudio", index 0xFF000000) publishing the mix as AAC to the
// push address the service gave the activity.
//
// Owned by the signalling client (InteractHDFilter); the guest-link channel reaches it through
// that client. The mixes and monitors live as long as this object; a push lives from the first
// StartLinkAudioPush with an address for its feed until the next one with a new address, or until
// this object goes. StopLinkAudioPush only cuts the pushes' input.
//
// Threads: GUI thread only (construction, destruction, the operations, the slot).
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>

class ZvAudioMixFilter;
class ZvAudioPlayerFilter;
class ZvLocalAudioFilter;

class ZvDBLXFilter : public QObject {
    Q_OBJECT
public:
    static constexpr int32_t kDirectorIndex = 100;
    static constexpr int32_t kStudioIndex = 101;
    static constexpr int32_t kPushIndex = int32_t(0xFF000000u);

    ZvDBLXFilter();
    ~ZvDBLXFilter() override;

    // (Re)creates the push of each feed whose push address the session holds, links the feed's
    // mix to it, and empties both addresses in the session (so a repeat without new addresses
    // changes nothing).
    void StartLinkAudioPush();
    // Unlinks each existing push from its mix; the pushes keep running without input.
    void StopLinkAudioPush();

    // Hooks of the signalling client: a guest entered again when its guest list is reset, and a
    // guest gone offline. The link audio holds nothing per guest (a guest's audio link belongs to
    // the guest-link channel), so neither changes anything. Any thread.
    void OnGuestListed(uint64_t guestId, const QString& name);
    void OnGuestOffline(uint64_t guestId, const QString& watchUrl);

    ZvAudioMixFilter* DirectorMix() const { return m_directorMix.get(); }
    ZvAudioMixFilter* StudioMix() const { return m_studioMix.get(); }
    ZvLocalAudioFilter* DirectorPush() const { return m_directorPush.get(); }
    ZvLocalAudioFilter* StudioPush() const { return m_studioPush.get(); }

public slots:
    // Local monitor of a feed (event bus signalUpdateChannelAudio): id 100 the director feed,
    // 101 the studio feed; any other id is not a feed.
    void slotsInputPlayAudio(qlonglong id, bool on);

private:
    // Replaces the push of one feed with one publishing to `url`.
    void RestartPush(std::unique_ptr<ZvLocalAudioFilter>& push, const QString& url, const char* pushName,
                     const char* mixName, int32_t feedIndex);

    std::unique_ptr<ZvAudioMixFilter> m_directorMix;
    std::unique_ptr<ZvAudioPlayerFilter> m_directorMonitor;
    std::unique_ptr<ZvAudioMixFilter> m_studioMix;
    std::unique_ptr<ZvAudioPlayerFilter> m_studioMonitor;
    std::unique_ptr<ZvLocalAudioFilter> m_directorPush;
    std::unique_ptr<ZvLocalAudioFilter> m_studioPush;
    QMetaObject::Connection m_monitorConnection;
};
