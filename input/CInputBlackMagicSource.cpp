/*
 * Hands a card's captured frames to the channel's input filter without storing them. Open looks
 * the card up and starts a capturer that calls back into OnCapturedFrame; Close stops and deletes
 * it. The capturer is given a plain pointer to this object, so it must not outlive it, and the
 * destructor closes.
 */
#include "input/CInputBlackMagicSource.h"

#include "framework/ZVInputFilter.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvDecklinkCapturer.h"
#include "mixing/ZVPlayerFilter.h"

CInputBlackMagicSource::CInputBlackMagicSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info), m_iChannel(static_cast<int32_t>(info.m_uiIndex))
{
}

CInputBlackMagicSource::~CInputBlackMagicSource()
{
    Close();
}

void CInputBlackMagicSource::StartService()
{
    Open();
}

void CInputBlackMagicSource::StopService()
{
    Close();
}

int32_t CInputBlackMagicSource::Open()
{
    // A second Open replaces the running capturer instead of adding one.
    Close();
    ZvVideoDeviceInfo card;
    std::string model; // empty: the capturer finds no card
    if (ZvDShowDeviceDiscovery::Instance()->FindDeckLinkDevice(m_stSourceInfo.m_strDeckLinkDevice.toStdString(),
                                                               card))
        model = card.modelName;
    // Rates from 1 to 30 pass unchanged; others, such as 0 or 50, become 25.
    const int32_t rate = m_stSourceInfo.m_iFrameRate;
    m_pCapturer = std::make_unique<ZvDecklinkCapturer>(m_iChannel, model, m_stSourceInfo.m_strDeckLinkMode.toStdString(),
                                                       rate >= 1 && rate <= 30 ? rate : 25, this);
    m_pCapturer->start();
    return 0;
}

int32_t CInputBlackMagicSource::Close()
{
    if (m_pCapturer) {
        m_pCapturer->stop();
        m_pCapturer.reset();
    }
    return 0;
}

int32_t CInputBlackMagicSource::GetQueueSize()
{
    return 0;
}

int CInputBlackMagicSource::OnCapturedFrame(ZvFrameHolder frame)
{
    ZVInputFilter* input = m_stSourceInfo.m_pInputFilter;
    if (!frame || !input)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        input->InputData(frame);
    } else if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
        ZVPlayerFilter* player = m_stSourceInfo.m_pPlayerFilter;
        // A span of exactly 1000 ms still passes, and without a player no picture is held back.
        // Sound, handled above, skips this test.
        if (player && player->GetVideoQueueSpan() > kMaxPlayerVideoMs)
            return 0; // the player lags: this picture is dropped
        // The capturer made the picture for this call alone, so it is blended in place.
        if (m_stSourceInfo.m_bDeinterlace)
            BlendOddRows(frame->m_pData, frame->m_iWidth, frame->m_iHeight);
        input->InputData(frame);
    }
    return 0;
}

void CInputBlackMagicSource::BlendOddRows(uint8_t* bgra, int32_t width, int32_t height)
{
    if (!bgra || width <= 0)
        return;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // Reads even rows and writes odd ones, so working in place never averages a row already
    // blended. At height 6, rows 1 and 3 change; below height 3, none does.
    for (int32_t r = 1; r <= height - 2; r += 2) {
        const uint8_t* above = bgra + (r - 1) * rowBytes;
        const uint8_t* below = bgra + (r + 1) * rowBytes;
        uint8_t* row = bgra + r * rowBytes;
        // The sum is an int, so 255 + 255 does not overflow; 10 and 13 give 11.
        for (size_t i = 0; i < rowBytes; ++i)
            row[i] = static_cast<uint8_t>((above[i] + below[i]) / 2);
    }
}
