/*
 * Holds at most one transition effect and lets one call at a time use it. Prepare and Render
 * forward to whichever effect is installed when they get the mutex, while SetEffect chooses the
 * concrete class from the parameter's type and installs it for later calls.
 */
#include "mixing/ZvEffectHolder.h"

#include "mixing/ZvImageDissolveEffectFilter.h"
#include "mixing/ZvImageErasureEffectFilter.h"
#include "mixing/ZvImageFlexEffectFilter.h"
#include "mixing/ZvImageSlideEffectFilter.h"
#include "mixing/ZvImagePIPEffectFilter.h"

// Defined here because the unique_ptr member needs ZvEffectProcess to be a complete type, and the
// header only declares it.
ZvEffectHolder::ZvEffectHolder() = default;

ZvEffectHolder::~ZvEffectHolder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pEffect.reset();
}

void ZvEffectHolder::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pEffect.reset();
}

int ZvEffectHolder::GetEffectType()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pEffect ? m_pEffect->GetType() : kNoEffectType;
}

int ZvEffectHolder::Prepare(ZvFrameHolder& out, ZvFrameHolder& first, ZvFrameHolder& second, int reserved)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pEffect)
        return -1;
    if (m_pEffect->GetType() != ZvEffectParam::kPictureInPicture)
        return 0;
    return m_pEffect->PrepareFrame(out, first, second, reserved);
}

int ZvEffectHolder::Render(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pEffect)
        return -1;
    return m_pEffect->RenderStep(out, incoming, progress);
}

void ZvEffectHolder::SetEffect(const ZvEffectParam& param)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pEffect.reset();
    }
    // The new effect is built without the mutex, so its construction does not hold up a thread
    // that is rendering.
    std::unique_ptr<ZvEffectProcess> effect;
    switch (param.type) {
    case ZvEffectParam::kPictureInPicture:
        effect = std::make_unique<ZvImagePIPEffectFilter>(param);
        break;
    case ZvEffectParam::kStretch:
        effect = std::make_unique<ZvImageFlexEffectFilter>(param);
        break;
    case ZvEffectParam::kSlide:
        effect = std::make_unique<ZvImageSlideEffectFilter>(param);
        break;
    case ZvEffectParam::kWipe:
        effect = std::make_unique<ZvImageErasureEffectFilter>(param);
        break;
    case ZvEffectParam::kDissolve:
        effect = std::make_unique<ZvImageDissolveEffectFilter>(param);
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unknown type arrives here as null. If two calls to SetEffect overlap, the one that gets
    // here last decides the effect, and the other's is destroyed.
    m_pEffect = std::move(effect);
}
