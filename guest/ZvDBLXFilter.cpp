/*
 * Keeps two return-feed audio chains, one for the director and one for the studio, each a mix that
 * can feed a local monitor player and a push. Mixes and monitors live as long as the object, while
 * StartLinkAudioPush makes the pushes from the addresses left in the session. The filters are
 * wired by name and index through the shared ZvTotalFilterMap, so a link has to be removed with
 * the same names and indexes it was added with.
 */
#include "guest/ZvDBLXFilter.h"

#include "core/EventManager.h"
#include "framework/ZvTotalFilterMap.h"
#include "guest/ZvLocalAudioFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "player/ZvAudioPlayerFilter.h"
#include "service/ZvJavaGlobal.h"

namespace {

// These names are keys in the filter map. StartLinkAudioPush passes the mix and push names as
// literals, so both places must change together.
const QString kDirectorMix = QStringLiteral("mixdb");
const QString kStudioMix = QStringLiteral("mixzb");
const QString kDirectorMonitor = QStringLiteral("dbaudioplay");
const QString kStudioMonitor = QStringLiteral("zbaudioplay");
const QString kDirectorPush = QStringLiteral("dbaudio");
const QString kStudioPush = QStringLiteral("zbaudio");

std::unique_ptr<ZvAudioMixFilter> MakeMix(const QString& name, int32_t index)
{
    auto mix = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024);
    mix->SetName(name, index);
    mix->Start();
    return mix;
}

std::unique_ptr<ZvAudioPlayerFilter> MakeMonitor(const QString& name, int32_t index)
{
    auto player = std::make_unique<ZvAudioPlayerFilter>(index);
    player->SetName(name, index);
    player->Start();
    return player;
}

// Takes the owner's pointer by reference and leaves it null, which is what the "if (push)" tests
// elsewhere rely on.
void StopAndDelete(std::unique_ptr<ZvLocalAudioFilter>& push)
{
    if (push) {
        push->Stop();
        push.reset();
    }
}

} // namespace

ZvDBLXFilter::ZvDBLXFilter()
{
    // Mixes and monitors are started but not linked here; a monitor gets its mix's audio only once
    // slotsInputPlayAudio adds the link.
    m_directorMix = MakeMix(kDirectorMix, kDirectorIndex);
    m_directorMonitor = MakeMonitor(kDirectorMonitor, kDirectorIndex);
    m_studioMix = MakeMix(kStudioMix, kStudioIndex);
    m_studioMonitor = MakeMonitor(kStudioMonitor, kStudioIndex);
    m_monitorConnection = connect(EventManager::instance(), &EventManager::signalUpdateChannelAudio, this,
                                  &ZvDBLXFilter::slotsInputPlayAudio);
}

ZvDBLXFilter::~ZvDBLXFilter()
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    // All links are removed before any filter is stopped, so that no running mix is still wired to
    // a filter being destroyed.
    map->RemoveFilterNext(kStudioMix, kStudioIndex, kStudioPush, kPushIndex);
    map->RemoveFilterNext(kDirectorMix, kDirectorIndex, kDirectorPush, kPushIndex);
    map->RemoveFilterNext(kDirectorMix, kDirectorIndex, kDirectorMonitor, kDirectorIndex);
    map->RemoveFilterNext(kStudioMix, kStudioIndex, kStudioMonitor, kStudioIndex);
    // From here on the slot cannot add a monitor link again during the teardown.
    disconnect(m_monitorConnection);
    StopAndDelete(m_directorPush);
    StopAndDelete(m_studioPush);
    m_directorMix->Stop();
    m_directorMix.reset();
    m_studioMix->Stop();
    m_studioMix.reset();
    m_directorMonitor->Stop();
    m_directorMonitor.reset();
    m_studioMonitor->Stop();
    m_studioMonitor.reset();
}

void ZvDBLXFilter::RestartPush(std::unique_ptr<ZvLocalAudioFilter>& push, const QString& url,
                               const char* pushName, const char* mixName, int32_t feedIndex)
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    // On a restart the old push is unlinked before it is destroyed; on a first start there is
    // nothing to undo.
    if (push) {
        map->RemoveFilterNext(QLatin1String(mixName), feedIndex, QLatin1String(pushName), kPushIndex);
        StopAndDelete(push);
    }
    ZvAudioEncoderParam audio;
    // The same rate and channel count as the mixes are made with in MakeMix.
    audio.SampleRate = 48000;
    audio.Channels = 2;
    audio.Bitrate = 96000;
    push = std::make_unique<ZvLocalAudioFilter>(audio, url.toLocal8Bit(), feedIndex);
    push->SetName(QLatin1String(pushName), kPushIndex);
    push->Start();
    // Linked last, so the mix feeds the push only after it has been named and started.
    map->AddFilterNext(QLatin1String(mixName), feedIndex, QLatin1String(pushName), kPushIndex);
}

void ZvDBLXFilter::StartLinkAudioPush()
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    const QString director = session->GetDirectorPushUrl();
    // The feeds are independent: an empty address leaves that feed's push as it is, whether
    // running or absent.
    if (!director.isEmpty())
        RestartPush(m_directorPush, director, "dbaudio", "mixdb", kDirectorIndex);
    const QString studio = session->GetStudioPushUrl();
    if (!studio.isEmpty())
        RestartPush(m_studioPush, studio, "zbaudio", "mixzb", kStudioIndex);
    // The addresses are used once. A second call before GetLiveStream has stored new ones finds
    // them empty and restarts nothing.
    session->SetDirectorPushUrl(QString());
    session->SetStudioPushUrl(QString());
}

void ZvDBLXFilter::StopLinkAudioPush()
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    // Only the links are cut. The push objects stay until RestartPush replaces them or the
    // destructor deletes them.
    if (m_directorPush)
        map->RemoveFilterNext(kDirectorMix, kDirectorIndex, kDirectorPush, kPushIndex);
    if (m_studioPush)
        map->RemoveFilterNext(kStudioMix, kStudioIndex, kStudioPush, kPushIndex);
}

void ZvDBLXFilter::slotsInputPlayAudio(qlonglong id, bool on)
{
    const QString* mix = nullptr;
    const QString* monitor = nullptr;
    // The id selects the feed, and any other id is ignored. The narrowing casts below lose
    // nothing, because the id equals one of the two indexes.
    if (id == kDirectorIndex) {
        mix = &kDirectorMix;
        monitor = &kDirectorMonitor;
    } else if (id == kStudioIndex) {
        mix = &kStudioMix;
        monitor = &kStudioMonitor;
    } else {
        return;
    }
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    if (on)
        map->AddFilterNext(*mix, int32_t(id), *monitor, int32_t(id));
    else
        map->RemoveFilterNext(*mix, int32_t(id), *monitor, int32_t(id));
}

// Guests coming and going change nothing here, as neither feed depends on who is online.
void ZvDBLXFilter::OnGuestListed(uint64_t, const QString&) {}

void ZvDBLXFilter::OnGuestOffline(uint64_t, const QString&) {}
