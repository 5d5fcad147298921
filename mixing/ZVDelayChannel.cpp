/*
 * Builds a permanent input filter and player for delayed output, and splices a replaceable delay
 * filter in front of that input. StartDelay and StopDelay change only the delay filter, so the
 * input and player outlive each delay. Links are made and cut by name and number through the
 * filter registry.
 */
#include "mixing/ZVDelayChannel.h"

#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVDelayFilter.h"
#include "mixing/ZVPlayerFilter.h"

ZVDelayChannel::ZVDelayChannel(int32_t hostIndex, QWidget* parent) : ZvBusHost(hostIndex, parent)
{
    m_pInput = std::make_unique<ZVInputFilter>(hostIndex, 1);
    m_pInput->SetName(QStringLiteral("input"), hostIndex);
    m_pInput->Start();
    CreatePlayer(ZVPlayerFilter::kSystemClockMode, true);
    StartPlayerThread();
    AttachBusFilter(m_pInput.get(), {});
}

ZVDelayChannel::~ZVDelayChannel()
{
    EndPlayerThread();
    // Runs while the input still exists, because the link it cuts is looked up under the input's
    // name.
    EndDelayFilter();
    DetachBusFilter(m_pInput.get());
    m_pInput->Stop();
    m_pInput.reset();
}

void ZVDelayChannel::StartDelay(int reserved, int storageMode, int delayMs, const QString& folder, int width,
                                int height, int sampleRate, int channels)
{
    // The old filter goes first: both would carry the name "Delay" 6.
    EndDelayFilter();
    m_pDelay = std::make_unique<ZVDelayFilter>(reserved, storageMode, delayMs, folder, width, height, sampleRate,
                                               channels);
    m_pDelay->SetName(QStringLiteral("Delay"), 6);
    m_pDelay->Start();
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("Delay"), 6, QStringLiteral("input"), m_iHostIndex);
}

void ZVDelayChannel::StopDelay()
{
    if (!m_pDelay)
        return;
    // Frames still held are dropped here; a caller that wants them delivered runs the filter's
    // CatchUp beforehand.
    EndDelayFilter();
    // Nothing feeds the delay player any more: its window shows black, not the last delayed
    // picture standing as if the delayed output had frozen.
    if (m_pPlayer) {
        m_pPlayer->ClearData();
        m_pPlayer->ShowBlackFrame();
    }
}

void ZVDelayChannel::EndDelayFilter()
{
    if (!m_pDelay)
        return;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->RemoveFilterNext(QStringLiteral("Delay"), 6, QStringLiteral("input"), m_iHostIndex);
    // The players that feed the delay filter let go of it before it goes.
    registry->UnlinkFromAll(m_pDelay.get());
    // Joins the release thread, which uses the filter until then.
    m_pDelay->Stop();
    m_pDelay.reset();
}

void ZVDelayChannel::SetDelaySource(int channelIndex)
{
    // Switching before clearing keeps the old source from refilling the emptied queues.
    if (m_pDelay)
        m_pDelay->SetSource(channelIndex);
    if (m_pPlayer)
        m_pPlayer->ClearData();
}

void ZVDelayChannel::SetMonitorSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetMonitorSilence(silent);
}
