/*
 * Hosts a picture-in-picture compositor and the player that shows it: construction builds and
 * links both, RebuildFilter replaces the compositor while the player stays, and the other methods
 * pass switches on to them.
 */
#include "mixing/ZVPIPChannel.h"

#include "core/ZvProjectRecords.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPlayerFilter.h"

ZVPIPChannel::ZVPIPChannel(int32_t hostIndex, QWidget* parent) : ZvBusHost(hostIndex, parent)
{
    m_pFilter = MakeCompositor();
    CreatePlayer(ZVPlayerFilter::kSystemClockMode, false);
    StartPlayerThread();
    // The feeder list is empty because no channel has been linked to this new compositor yet;
    // RebuildFilter passes a filled one.
    AttachBusFilter(m_pFilter.get(), {});
}

ZVPIPChannel::~ZVPIPChannel()
{
    // The player's thread ends and the links are undone before the compositor goes, so no link is
    // left to a destroyed filter.
    EndPlayerThread();
    DetachBusFilter(m_pFilter.get());
    m_pFilter->Stop();
    m_pFilter.reset();
}

std::unique_ptr<ZVPIPFilter> ZVPIPChannel::MakeCompositor() const
{
    const ZvProjectMedia media = ProjectMedia();
    auto compositor = std::make_unique<ZVPIPFilter>(QStringLiteral("PIP"), m_iHostIndex, media.GetWidth(),
                                                    media.GetHeight(), media.GetFps(), 4);
    compositor->SetName(QStringLiteral("PIP"), m_iHostIndex);
    compositor->Start();
    return compositor;
}

void ZVPIPChannel::RebuildFilter()
{
    // The feeder names and both flags must be read before the reset below, since they are lost
    // with the old compositor.
    const QStringList feeders = DetachBusFilter(m_pFilter.get());
    const bool black = m_pFilter->IsBlackScreen();
    const bool shown = m_pFilter->IsShown();
    m_pFilter->Stop();
    m_pFilter.reset();
    m_pFilter = MakeCompositor();
    // What the operator has switched on stays on across the rebuild, and the bus's layout is
    // drawn at once (the old compositor had applied it).
    m_pFilter->SetBlackScreen(black);
    if (shown)
        m_pFilter->SlotShowOrHide(0, 0, true);
    // Type 0 applies the layout's geometry without clearing the small pictures.
    m_pFilter->slotPIPValueChange(0);
    AttachBusFilter(m_pFilter.get(), feeders);
}

void ZVPIPChannel::ShowBlackFrame()
{
    if (m_pPlayer)
        m_pPlayer->ShowBlackFrame();
}

void ZVPIPChannel::SetBlackScreen(bool black)
{
    // Both are switched together: IsBlackScreen answers from the player, while RebuildFilter
    // carries over the compositor's flag.
    if (m_pPlayer)
        m_pPlayer->SetBlackScreen(black);
    if (m_pFilter)
        m_pFilter->SetBlackScreen(black);
}

void ZVPIPChannel::SetOutputSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetOutputSilence(silent);
}

void ZVPIPChannel::SetMonitorSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetMonitorSilence(silent);
}

bool ZVPIPChannel::IsBlackScreen() const
{
    return m_pPlayer ? m_pPlayer->IsBlackScreen() : false;
}
