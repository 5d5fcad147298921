#include "mixing/ZVDelayChannel.h"

#include "core/ZvLogging.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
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
    StopDelay();
    DetachBusFilter(m_pInput.get());
    m_pInput->Stop();
    m_pInput.reset();
}

void ZVDelayChannel::StartDelay(int reserved, int storageMode, int delayMs, const QString& folder, int width,
                                int height, int sampleRate, int channels)
{
    StopDelay();
    m_pDelay = MakeDelayFilter({reserved, storageMode, delayMs, folder, width, height, sampleRate, channels});
    if (!m_pDelay)
        return;
    m_pDelay->SetName(QStringLiteral("Delay"), 6);
    m_pDelay->Start();
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("Delay"), 6, QStringLiteral("input"), m_iHostIndex);
}

void ZVDelayChannel::StopDelay()
{
    if (!m_pDelay)
        return;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->RemoveFilterNext(QStringLiteral("Delay"), 6, QStringLiteral("input"), m_iHostIndex);
    // The players that feed the delay filter let go of it before it goes.
    registry->UnlinkFromAll(m_pDelay.get());
    m_pDelay->Stop();
    m_pDelay.reset();
}

void ZVDelayChannel::SetDelaySource(int channelIndex)
{
    if (m_pDelay)
        PassDelaySource(*m_pDelay, channelIndex);
    if (m_pPlayer)
        m_pPlayer->ClearData();
}

void ZVDelayChannel::SetMonitorSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetMonitorSilence(silent);
}

// ------------------------------------------------------------------------------------------
// The delay filter. It is not part of this build: delayed live cannot start, and nothing else
// of the delay path runs. Making it and passing it its source are the only two steps that need
// the filter's own class.
// ------------------------------------------------------------------------------------------

std::unique_ptr<ZvFilter> ZVDelayChannel::MakeDelayFilter(const DelaySettings& settings)
{
    ZVLOG_WARNING("the delay filter Delay-6 is not built: delayed live (%d ms, storage mode %d) stays off",
                  settings.delayMs, settings.storageMode);
    return nullptr;
}

void ZVDelayChannel::PassDelaySource(ZvFilter&, int)
{
}
