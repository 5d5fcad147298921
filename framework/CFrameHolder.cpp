/*
 * Manages the bytes behind a media record and the ways to derive one record from another. A data
 * array comes from the pool, is borrowed from another record, or was set by its producer, and
 * ReleaseData tells these apart by comparing m_pData with the two remembered pointers. Cloning,
 * sharing and deep copying all start from the same header copy and differ only in what they then
 * do about the bytes.
 */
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
    else if (m_pData != m_pBorrowed)
        delete[] m_pData;
    m_pData = nullptr;
    m_pPooled = nullptr;
    m_uiPooledBytes = 0;
    m_pBorrowed = nullptr;
    // Dropping the owner may destroy that record and its array, so m_pData is already null by now.
    m_dataOwner.reset();
    m_i420Picture.reset();  // it was these bytes' other form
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
    // Kept apart from m_iLength, a public field that others may change, so that the array goes
    // back to the pool with the size it was taken with.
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

ZvFrameHolder ShareFrameHolder(const ZvFrameHolder& source)
{
    ZvFrameHolder share = CloneFrameHolder(source);
    // With no bytes to share, the result is a plain header copy: null data, but the source's
    // length.
    if (!share || !source->m_pData)
        return share;
    share->m_iLength = source->m_iLength;
    share->m_pData = source->m_pData;
    share->m_pBorrowed = source->m_pData;
    // A share of a share keeps the array's owner itself, so chains of re-stamps stay one deep.
    share->m_dataOwner = source->SharesData() ? source->m_dataOwner : source;
    share->m_i420Picture = source->m_i420Picture;  // the same bytes: the same picture
    return share;
}

ZvFrameHolder I420FormOf(const ZvFrameHolder& picture)
{
    if (!picture || !picture->m_i420Picture)
        return picture;
    const std::shared_ptr<const CFrameHolder>& i420 = picture->m_i420Picture;
    // I420 needs one and a half bytes per pixel, so 1280 x 720 takes 1382400 bytes. The product is
    // formed in 64 bits so that large sizes do not overflow.
    const int64_t bytes = int64_t(i420->m_iWidth) * i420->m_iHeight * 3 / 2;
    if (i420->m_iPixelFormat != ZV_PIXFMT_YUV420P || i420->m_iWidth != picture->m_iWidth ||
        i420->m_iHeight != picture->m_iHeight || !i420->m_pData || i420->m_iLength < bytes)
        return picture;
    // The cast only satisfies the parameter type: the I420 record is read, and the fields set
    // below belong to the new record.
    ZvFrameHolder form = ShareFrameHolder(std::const_pointer_cast<CFrameHolder>(i420));
    form->m_i420Picture.reset();
    // Size, pixel format and length stay those of the I420 record; what identifies and flags the
    // frame comes from the picture, because the two records may have been stamped differently.
    form->m_uiTimestamp = picture->m_uiTimestamp;
    form->m_llChannel = picture->m_llChannel;
    form->m_bComposed = picture->m_bComposed;
    form->m_bPlaceholder = picture->m_bPlaceholder;
    form->m_bKeyFrame = picture->m_bKeyFrame;
    form->m_bDeinterlace = picture->m_bDeinterlace;
    form->m_llDuration = picture->m_llDuration;
    return form;
}

ZvFrameHolder CopyFrameHolder(const ZvFrameHolder& source)
{
    ZvFrameHolder copy = CloneFrameHolder(source);
    if (!copy || !source->m_pData || source->m_iLength <= 0)
        return copy;
    // Clearing would be wasted, as the copy below writes every byte.
    copy->AllocDataUncleared(source->m_iLength);
    std::memcpy(copy->m_pData, source->m_pData, static_cast<size_t>(source->m_iLength));
    return copy;
}

void CopyFrameHeader(CFrameHolder* destination, const CFrameHolder* source)
{
    // A record copied onto itself must stop here, or ReleaseData would free its bytes and zero its
    // length before the fields are read.
    if (!destination || !source || destination == source)
        return;
    // The destination owns its array; overwriting the pointer alone would leak it.
    destination->ReleaseData();
    destination->m_iMediaType = source->m_iMediaType;
    // Set after ReleaseData, which zeroes it. The destination now has a length but null data, so
    // readers must test m_pData and not the length alone.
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
