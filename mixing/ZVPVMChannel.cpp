/*
 * Keeps the preview mixer and the bus player joined: a mixer is started before it is linked, and
 * unlinked before it is stopped and destroyed.
 */
#include "mixing/ZVPVMChannel.h"

#include "core/ZvProjectRecords.h"
#include "mixing/ZVPVMFilter.h"
#include "mixing/ZVPlayerFilter.h"

ZVPVMChannel::ZVPVMChannel(int32_t hostIndex, QWidget* parent) : ZvBusHost(hostIndex, parent)
{
    m_pFilter = MakeMixer();
    CreatePlayer(ZVPlayerFilter::kSystemClockMode, true);
    AttachBusFilter(m_pFilter.get(), {});
    StartPlayerThread();
}

ZVPVMChannel::~ZVPVMChannel()
{
    EndPlayerThread();
    DetachBusFilter(m_pFilter.get());
    m_pFilter->Stop();
    m_pFilter.reset();
}

std::unique_ptr<ZVPVMFilter> ZVPVMChannel::MakeMixer() const
{
    const ZvProjectMedia media = ProjectMedia();
    auto mixer = std::make_unique<ZVPVMFilter>(QStringLiteral("PVM"), m_iHostIndex, media.GetWidth(),
                                               media.GetHeight(), media.GetFps(), 4);
    mixer->SetName(QStringLiteral("PVM"), 5);
    mixer->Start();
    return mixer;
}

void ZVPVMChannel::RebuildFilter()
{
    // Kept for the AttachBusFilter call below, which links the same feeders to the new mixer.
    const QStringList feeders = DetachBusFilter(m_pFilter.get());
    m_pFilter->Stop();
    // Destroyed before MakeMixer runs: assignment alone would build the new mixer, with the same
    // name and index, while the old one still existed.
    m_pFilter.reset();
    m_pFilter = MakeMixer();
    AttachBusFilter(m_pFilter.get(), feeders);
}
