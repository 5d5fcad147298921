// The strip as a bus selector: click to preview, double click to programme, a free bus for a
// strip that opens a source, and the notices to a remote guest shown on the strip.
#include "ui/channel/ZVChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/CutControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "core/events/DblmRequestKinds.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvBusLinks.h"
#include "service/ZvJavaGlobal.h"

#include <QMouseEvent>

#include <glog/logging.h>

namespace {

const QString kPlayer = QStringLiteral("player");
const QString kPgm = QStringLiteral("PGM");
const QString kPvm = QStringLiteral("PVM");
// The filter map knows the two bus players by these numbers. EmptyBusPlayersIfOnAir uses the same
// 0 and 5 as plain literals, so a change has to reach both places.
constexpr int kPgmBus = 0;
constexpr int kPvmBus = 5;

// A bus other than kPgmBus gets the PVM name. Callers pass 0 as the previous channel of the bus
// they leave alone.
CutControlEvents::HardCut MakeCut(int bus, int channel, int prePgm, int prePvm)
{
    CutControlEvents::HardCut cut;
    cut.nBusIndex = bus;
    cut.strBusName = bus == kPgmBus ? kPgm : kPvm;
    cut.nChannel = channel;
    cut.nPrePgmChannel = prePgm;
    cut.nPrePvmChannel = prePvm;
    return cut;
}

void ClearBusPlayer(int bus)
{
    // dynamic_cast gives null when the map has no such player or holds another class there, and
    // the bus is then left as it is.
    if (auto* player = dynamic_cast<ZVPlayerFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter(kPlayer, bus)))
        player->ClearData();
}

} // namespace

void ZVChannel::mousePressEvent(QMouseEvent* event)
{
    // The press picks nothing yet: it starts the timer that mouseDoubleClickEvent stops, so a
    // double click does not also cut the channel to preview.
    if (event->button() == Qt::LeftButton)
        m_clickTimer.start(kClickMs);
}

void ZVChannel::slotsMouseClick()
{
    const int channel = int(m_nChannelIndex);
    LOG(WARNING) << "MouseClick : " << channel;
    m_clickTimer.stop();
    // A stopped file has no open source but keeps its type, so it may still go to preview; other
    // empty strips are ignored.
    if (IsSourceEmpty() && GetSourceType() != ZV_SOURCE_FILE)
        return;
    ZvMainConfiguration* config = main_configuration();
    if (!config)
        return;
    const int pgm = config->m_iPGMIndex.load();
    const int pvw = config->m_iPVMIndex.load();
    LOG(WARNING) << "m_iPGMIndex : " << pgm << " , m_iPVMIndex : " << pvw;
    // A channel already on a bus stays there, so a click cannot put the programme channel on
    // preview as well.
    if (channel == pvw || channel == pgm)
        return;
    EventManager* bus = EventManager::instance();
    // The cut carries the preview channel read before the store below. With 2 on preview, a click
    // on strip 3 sends nChannel 3 and nPrePvmChannel 2.
    emit bus->inputSetHardCut(MakeCut(kPvmBus, channel, 0, pvw));
    ClearBusPlayer(kPvmBus);
    config->m_iPVMIndex.store(channel);
    // Apply is given no channel, so the new index has to be stored before it runs.
    ZvBusLinks::Apply();
    emit bus->UpdateChannelStatus();
    {
        std::unique_lock<std::mutex> lock(m_mutexSource);
        // A stopped file shows its last picture on preview again.
        if (!m_pSource && m_pPlayer)
            m_pPlayer->ResendLastFrame();
    }
    // GuestText reads the bus indexes from the configuration, so the notice has to follow the
    // store to name the preview.
    NotifyGuestOnChannel(true);
}

void ZVChannel::mouseDoubleClickEvent(QMouseEvent* event)
{
    const int channel = int(m_nChannelIndex);
    ZvMainConfiguration* config = main_configuration();
    if (event->button() == Qt::LeftButton && config) {
        LOG(WARNING) << "mouseDoubleClickEvent : " << channel;
        // Drops the pending single click, which would otherwise cut the same channel to preview.
        m_clickTimer.stop();
        if (IsSourceEmpty() && GetSourceType() != ZV_SOURCE_FILE)
            return;
        const int pgm = config->m_iPGMIndex.load();
        const int pvw = config->m_iPVMIndex.load();
        if (channel != pgm && channel != pvw) {
            EventManager* bus = EventManager::instance();
            emit bus->inputSetHardCut(MakeCut(kPgmBus, channel, pgm, 0));
            ClearBusPlayer(kPgmBus);
            if (config->m_audioFollowVideo.load()) {
                SoundConsoleEvents::SetMixAudio mix;
                mix.nMixIndex = 0;
                mix.listAdd << channel;
                // The remove list is fixed at channels 1 to 4, not worked out from the channel
                // that was on the programme.
                mix.listRemove << 1 << 2 << 3 << 4;
                emit bus->inputSetMixAudio(mix);
            }
            config->m_iPGMIndex.store(channel);
            // The preview channel's player stays linked: the programme mixer takes its preview
            // picture from it.
            ZvBusLinks::Apply();
            emit bus->UpdateChannelStatus();
            // A stopped file is reopened here, after the index is stored, so it is already the
            // programme channel when it starts.
            if (IsSourceEmpty() && GetSourceType() == ZV_SOURCE_FILE)
                SlotsReloadSource(QStringLiteral("the stopped channel is put on the programme"));
            if (!m_bPlaying)
                SetPlayState(true);
            emit signalSetStartButton();
            NotifyGuestOnChannel(true);
        }
    }
    // A double click on the channel in preview makes no cut, since the test above excludes it, and
    // ends here with NotifyReaplace.
    if (config && config->m_iPVMIndex.load() == channel)
        emit EventManager::instance()->NotifyReaplace();
}

// The programme is filled first, then the preview, where an index of 0 or less means free. From
// two free buses, strip 2 takes the programme, strip 3 the preview, and strip 4 gets none.
void ZVChannel::AssignFreeBus()
{
    ZvMainConfiguration* config = main_configuration();
    if (!config)
        return;
    const int channel = int(m_nChannelIndex);
    if (config->m_iPGMIndex.load() == channel || config->m_iPVMIndex.load() == channel)
        return;
    EventManager* bus = EventManager::instance();
    if (config->m_iPGMIndex.load() <= 0) {
        // The first programme channel brings its sound with it whatever m_audioFollowVideo says,
        // and nothing is removed from the mix.
        SoundConsoleEvents::SetMixAudio mix;
        mix.nMixIndex = 0;
        mix.listAdd << channel;
        emit bus->inputSetMixAudio(mix);
        config->m_iPGMIndex.store(channel);
        ZvBusLinks::Apply();
        emit bus->inputSetHardCut(MakeCut(kPgmBus, channel, 0, 0));
    } else if (config->m_iPVMIndex.load() <= 0) {
        config->m_iPVMIndex.store(channel);
        ZvBusLinks::Apply();
        emit bus->inputSetHardCut(MakeCut(kPvmBus, channel, 0, 0));
    }
}

void ZVChannel::SetRemoteGuest(bool guest, qint64 guestId)
{
    m_stSourceInfo.m_bRemoteGuest = guest;
    m_stSourceInfo.m_llGuestId = guestId;
}

QString ZVChannel::GuestText(bool joined) const
{
    ZvMainConfiguration* config = main_configuration();
    // Without a configuration both indexes are 0, so a strip numbered from 1 matches neither bus
    // and the text names the channel.
    const int pgm = config ? config->m_iPGMIndex.load() : 0;
    const int pvw = config ? config->m_iPVMIndex.load() : 0;
    const QString channel = QString::number(m_nChannelIndex);
    // The login name comes from the service: it is filled in one pass, so a "%1" or "%2" inside
    // it stays as written.
    const QString login = ZvJavaGlobal::instance()->GetLoginName();
    QString text;
    if (joined) {
        text = QStringLiteral("您已经被（%1）加入通道%2，等待播出").arg(login, channel);
        if (pgm == m_nChannelIndex)
            text = QStringLiteral("您已经被（%1）加入PGM，正在播出").arg(login);
        // Tested last, so the preview wording wins if both indexes name this channel.
        if (pvw == m_nChannelIndex)
            text = QStringLiteral("您已经被（%1）加入PVW，等待播出").arg(login);
    } else {
        text = QStringLiteral("您已从通道%1移出，等待加入").arg(channel);
        if (pgm == m_nChannelIndex)
            text = QStringLiteral("您已从PGM移出，等待加入");
        if (pvw == m_nChannelIndex)
            text = QStringLiteral("您已从PVW移出，等待加入");
    }
    return text;
}

void ZVChannel::NotifyGuestOnChannel(bool joined)
{
    // The guest flag and id are read here, so code that replaces the guest has to send the removal
    // notice before it overwrites them.
    if (!m_stSourceInfo.m_bRemoteGuest)
        return;
    emit EventManager::instance()->signalDBRequest(uint64_t(m_stSourceInfo.m_llGuestId), DBLM_REQ_TEXT,
                                                   DBLM_RTMP_NONE, GuestText(joined));
}
