#include "framework/CFrameHolder.h"

#include "framework/ZvFrameBufferPool.h"

#include <cstring>
#include <mutex>

CFrameHolder::~CFrameHolder()
{
    ReleaseData();
}

void CFrameHolder::ReleaseData()
{
    if (m_pData && m_pData == m_pPooled)
        ZvFrameBufferPool::Give(m_pData, m_uiPooledBytes);
    else
        delete[] m_pData;
    m_pData = nullptr;
    m_pPooled = nullptr;
    m_uiPooledBytes = 0;
    m_iLength = 0;
}

void CFrameHolder::AllocData(int32_t length)
{
    AllocDataUncleared(length);
    if (m_pData)
        std::memset(m_pData, 0, static_cast<size_t>(length));
}

void CFrameHolder::AllocDataUncleared(int32_t length)
{
    ReleaseData();
    if (length <= 0)
        return;
    m_pData = ZvFrameBufferPool::Take(static_cast<size_t>(length));
    m_pPooled = m_pData;
    m_uiPooledBytes = static_cast<size_t>(length);
    m_iLength = length;
}

ZvFrameHolder CreateFrameHolder()
{
    return std::make_shared<CFrameHolder>();
}

ZvFrameHolder CloneFrameHolder(const ZvFrameHolder& source)
{
    if (!source)
        return ZvFrameHolder();
    ZvFrameHolder clone = std::make_shared<CFrameHolder>();
    CopyFrameHeader(clone.get(), source.get());
    return clone;
}

ZvFrameHolder CopyFrameHolder(const ZvFrameHolder& source)
{
    ZvFrameHolder copy = CloneFrameHolder(source);
    if (!copy || !source->m_pData || source->m_iLength <= 0)
        return copy;
    copy->AllocDataUncleared(source->m_iLength);
    std::memcpy(copy->m_pData, source->m_pData, static_cast<size_t>(source->m_iLength));
    return copy;
}

void CopyFrameHeader(CFrameHolder* destination, const CFrameHolder* source)
{
    if (!destination || !source || destination == source)
        return;
    // The destination owns its array; overwriting the pointer alone would leak it.
    destination->ReleaseData();
    destination->m_iMediaType = source->m_iMediaType;
    destination->m_iLength = source->m_iLength;
    destination->m_uiTimestamp = source->m_uiTimestamp;
    destination->m_llChannel = source->m_llChannel;
    destination->m_iWidth = source->m_iWidth;
    destination->m_iHeight = source->m_iHeight;
    destination->m_iPictureKind = source->m_iPictureKind;
    destination->m_bKeyFrame = source->m_bKeyFrame;
    destination->m_iPixelFormat = source->m_iPixelFormat;
    destination->m_bComposed = source->m_bComposed;
    destination->m_iAudioChannels = source->m_iAudioChannels;
    destination->m_iSampleRate = source->m_iSampleRate;
    destination->m_iSampleBits = source->m_iSampleBits;
    destination->m_iReadOffset = source->m_iReadOffset;
    destination->m_bPlaceholder = source->m_bPlaceholder;
    destination->m_llDuration = source->m_llDuration;
    destination->m_bDeinterlace = source->m_bDeinterlace;
}

void ZvRegisterFrameHolderMetaType()
{
    static std::once_flag once;
    std::call_once(once, [] { qRegisterMetaType<ZvFrameHolder>("ZvFrameHolder"); });
}

namespace {
// Queued connections carrying frames work even before the first filter exists.
const bool s_metaTypeRegistered = (ZvRegisterFrameHolderMetaType(), true);
} // namespace
