/*
 * Hands video frames to an optional preview queue; without that queue, pictures and the black
 * frame are silently ignored.
 */
#include "mixing/ZVPlayVideoFilter.h"

#include "player/ZvPlayerQueue.h"

ZVPlayVideoFilter::ZVPlayVideoFilter(int64_t index, QWidget* previewWidget)
    : ZvFilter(false), m_llIndex(index)
{
    if (previewWidget)
        m_pQueue = std::make_unique<ZvPlayerQueue>(index, previewWidget);
}

// Defined here, where ZvPlayerQueue is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
ZVPlayVideoFilter::~ZVPlayVideoFilter() = default;

int ZVPlayVideoFilter::Start()
{
    return ZvFilter::Start();
}

int ZVPlayVideoFilter::Stop()
{
    return ZvFilter::Stop();
}

int ZVPlayVideoFilter::InputData(ZvFrameHolder& frame)
{
    if (m_pQueue && frame && frame->m_iMediaType == ZV_MEDIA_VIDEO)
        m_pQueue->SetFrame(frame);
    return 0;
}

void ZVPlayVideoFilter::ShowBlackFrame()
{
    if (!m_pQueue)
        return;
    ZvFrameHolder black = CreateFrameHolder();
    black->m_iMediaType = ZV_MEDIA_VIDEO;
    black->m_iWidth = 2;
    black->m_iHeight = 2;
    black->m_iPictureKind = ZV_PICTURE_RGB32;
    black->m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    black->m_llChannel = m_llIndex;
    // 2 x 2 pixels of 4 bytes each make 16 bytes, which AllocData fills with zeros.
    black->AllocData(16);
    m_pQueue->SetFrame(black);
}
