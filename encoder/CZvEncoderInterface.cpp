#include "encoder/CZvEncoderInterface.h"

#include "core/ZvLogging.h"
#include "encoder/HardwareProbes.h"
#include "encoder/ZvX264EncoderFilter.h"

CZvEncoderInterface::CZvEncoderInterface(ZvEncoderCreateParam& param)
{
    param.video.EncoderType = param.type;
    switch (param.type) {
    case ZV_CPU:
        m_pFilter = std::make_unique<ZvX264EncoderFilter>(param.video, param.audio);
        ZVLOG_WARNING("Create encoder success, the type is: CPU");
        break;
    case ZV_INTEL:
    case ZV_NVENC:
    case ZV_AMD_VCE:
        // The hardware members are not built on this platform yet: no filter, so the
        // registry builds the software encoder instead.
        break;
    default:
        m_pFilter = std::make_unique<ZvX264EncoderFilter>(param.video, param.audio);
        ZVLOG_WARNING("Default Create encoder success, the type is: CPU");
        break;
    }
}

CZvEncoderInterface::~CZvEncoderInterface() = default;

void CZvEncoderInterface::AddOutput(ZvFilter* output)
{
    if (m_pFilter)
        m_pFilter->AddNext(output);
}

void CZvEncoderInterface::RemoveOutput(ZvFilter* output)
{
    if (m_pFilter)
        m_pFilter->RemoveNext(output);
}

int32_t CZvEncoderInterface::InputData(ZvFrameHolder& frame)
{
    return m_pFilter ? m_pFilter->InputData(frame) : -1;
}

bool CZvEncoderInterface::IsDrained()
{
    return m_pFilter ? m_pFilter->IsDrained() : true;
}

void CZvEncoderInterface::SetDrain(bool drain)
{
    if (m_pFilter)
        m_pFilter->SetDrain(drain);
}

bool CZvEncoderInterface::IsRunning()
{
    return m_pFilter ? m_pFilter->IsRunning() : false;
}

int32_t CZvEncoderInterface::Start()
{
    return m_pFilter ? m_pFilter->Start() : -1;
}

void CZvEncoderInterface::Stop()
{
    if (m_pFilter)
        m_pFilter->Stop();
}

bool CZvEncoderInterface::SetName(const QString& prefix, int64_t index)
{
    if (!m_pFilter)
        return false;
    m_pFilter->SetName(prefix, static_cast<int32_t>(index));
    return true;
}

bool CZvEncoderInterface::HasIntelQsv()
{
    return hwprobe::HasIntelAdapter() && hwprobe::HasQuickSyncRuntime();
}

bool CZvEncoderInterface::HasAmdVce()
{
    return hwprobe::HasVceHardware(true, false);
}
