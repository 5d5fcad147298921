/*
 * Relays each arrival from the card's input to the capturer and reports success whether or not one
 * is attached; once Detach has cleared the pointer, arrivals are dropped.
 */
#include "input/CMediaDelegate.h"

#include "input/ZvDecklinkCapturer.h"

CMediaDelegate::CMediaDelegate(ZvDecklinkCapturer* capturer) : m_pCapturer(capturer) {}

CMediaDelegate::~CMediaDelegate() = default;

ZvDeckLinkResult CMediaDelegate::VideoInputFormatChanged(uint32_t, ZvDeckLinkDisplayMode, uint32_t)
{
    return kZvDeckLinkOk;
}

ZvDeckLinkResult CMediaDelegate::VideoInputFrameArrived(ZvDeckLinkVideoInputFrame* videoFrame,
                                                        ZvDeckLinkAudioInputPacket* audioPacket)
{
    // One load serves both calls, so picture and sound go to the same capturer.
    if (ZvDecklinkCapturer* capturer = m_pCapturer.load()) {
        capturer->OnVideoInputFrameArrived(videoFrame);
        capturer->OnAudioInputPacketArrived(audioPacket);
    }
    return kZvDeckLinkOk;
}

void CMediaDelegate::Detach()
{
    m_pCapturer = nullptr;
}
