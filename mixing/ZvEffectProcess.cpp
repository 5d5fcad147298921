#include "mixing/ZvEffectProcess.h"

ZvEffectProcess::ZvEffectProcess(const ZvEffectParam& param, int32_t totalSteps)
    : m_param(param), m_iTotalSteps(totalSteps), m_iType(param.type)
{
}

ZvEffectProcess::~ZvEffectProcess() = default;

int ZvEffectProcess::PrepareFrame(ZvFrameHolder&, ZvFrameHolder&, ZvFrameHolder&, int)
{
    return 0;
}

float ZvEffectProcess::EffectiveProgress(float progress) const
{
    if (m_iTotalSteps <= 0)
        return progress;
    return (float(m_iTotalSteps - m_iStartStep) * progress + float(m_iStartStep)) / float(m_iTotalSteps);
}

bool ZvEffectProcess::IsUsablePicture(const ZvFrameHolder& frame)
{
    return frame && frame->m_pData && frame->m_iWidth > 0 && frame->m_iHeight > 0 &&
           int64_t(frame->m_iLength) >= int64_t(frame->m_iWidth) * frame->m_iHeight * 4;
}
