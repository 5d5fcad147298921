/*
 * Builds one of four encoder filters from the create record and passes each instance call on to
 * it. The choice is made once, in the constructor, and m_pFilter is never replaced afterwards, so
 * the null checks below give the same answer for the whole life of the handle. The two hardware
 * tests are static and need no handle, so they can run before one is built.
 */
#include "encoder/CZvEncoderInterface.h"

#include "core/ZvLogging.h"
#include "encoder/HardwareProbes.h"
#include "encoder/ZvIAMDVCEEncoderFilter.h"
#include "encoder/ZvIntelQsvEncoderFilter.h"
#include "encoder/ZvNvencEncoderFilter.h"
#include "encoder/ZvX264EncoderFilter.h"

#include <new>

CZvEncoderInterface::CZvEncoderInterface(ZvEncoderCreateParam& param)
{
    // Set before the switch because the filters are constructed from param.video and so see the
    // type there. An unknown type is stored as it came, even though the default case builds the
    // software filter for it.
    param.video.EncoderType = param.type;
    // Only the filter object is made here: a codec whose hardware is missing fails later, when
    // the filter starts.
    try {
        // Only running out of memory is turned into an empty handle; any other exception from a
        // filter's constructor reaches the caller.
        switch (param.type) {
        case ZV_CPU:
            m_pFilter = std::make_unique<ZvX264EncoderFilter>(param.video, param.audio);
            ZVLOG_WARNING("Create encoder success, the type is: CPU");
            break;
        case ZV_INTEL:
            m_pFilter = std::make_unique<ZvIntelQsvEncoderFilter>(param.video, param.audio);
            ZVLOG_WARNING("Create encoder success, the type is: intel");
            break;
        case ZV_NVENC:
            m_pFilter = std::make_unique<ZvNvencEncoderFilter>(param.video, param.audio);
            break;
        case ZV_AMD_VCE:
            m_pFilter = std::make_unique<ZvIAMDVCEEncoderFilter>(param.video, param.audio);
            ZVLOG_WARNING("Create encoder success, the type is: AMD");
            break;
        default:
            m_pFilter = std::make_unique<ZvX264EncoderFilter>(param.video, param.audio);
            ZVLOG_WARNING("Default Create encoder success, the type is: CPU");
            break;
        }
    } catch (const std::bad_alloc&) {
        // No filter: every forwarder gives its fixed answer and the registry falls back.
        m_pFilter.reset();
        ZVLOG_WARNING("no memory for the encoder filter of type %d", int(param.type));
    }
}

CZvEncoderInterface::CZvEncoderInterface() = default;

// Defined here because the header only forward-declares ZvEncoderFilter, and unique_ptr needs the
// complete type to delete it.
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
    // Without a filter nothing can be pending, so a caller waiting for the drain to finish is not
    // held up.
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
    // The adapter test comes first, so the Media SDK library is not loaded on a machine without an
    // Intel display adapter.
    return hwprobe::HasIntelAdapter() && hwprobe::HasQuickSyncRuntime();
}

bool CZvEncoderInterface::HasAmdVce()
{
    return hwprobe::HasVceHardware(true, false);
}
