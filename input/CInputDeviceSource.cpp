/*
 * Turns a channel's device settings into a running capture and passes its frames to the channel's
 * input filter. Open resolves the names and fills in missing settings, then starts a grabber that
 * calls back into OnCapturedFrame. From there sound goes straight on, while pictures wait in the
 * queue for PumpLoop; both paths end in Deliver. The grabber can be replaced without touching the
 * pump, as the two share only the queue.
 */
#include "input/CInputDeviceSource.h"

#include "framework/ZVInputFilter.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvSampleGrabber.h"
#include "platform/ZvSleep.h"

namespace {

constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 320;

} // namespace

CInputDeviceSource::CInputDeviceSource(const ZvInputSourceInfo& info)
    : ZVInputSource(info), m_iChannel(static_cast<int32_t>(info.m_uiIndex)), m_bDeinterlace(info.m_bDeinterlace)
{
}

CInputDeviceSource::~CInputDeviceSource()
{
    StopService();
}

void CInputDeviceSource::StartService()
{
    // Runs on every call, so a repeated start rebuilds the grabber while a pump that is already
    // running carries on.
    Open();
    if (m_pumpThread.joinable())
        return;
    m_bStop = false;
    m_pumpThread = std::thread(&CInputDeviceSource::PumpLoop, this);
}

void CInputDeviceSource::StopService()
{
    // The flag is read once per turn, so the join waits for at most one sleep and one delivery.
    m_bStop = true;
    if (m_pumpThread.joinable())
        m_pumpThread.join();
    Close();
}

int32_t CInputDeviceSource::Open()
{
    Close();
    ZvDShowDeviceDiscovery* catalogue = ZvDShowDeviceDiscovery::Instance();
    ZvCaptureConfig config;
    ZvVideoDeviceInfo video;
    // A device missing from the catalogue keeps an empty name: the grabber then finds nothing.
    if (catalogue->FindVideoDevice(m_stSourceInfo.m_strPath.toStdString(), video)) {
        config.videoDeviceName = video.name;
        config.videoDevicePath = video.devicePath;
        config.pixelFormat = m_stSourceInfo.m_strVideoFormat.toStdString();
    }
    // Each side falls back by itself: 1280 x 0 on a device currently at 1920 x 1080 asks for 1280
    // x 1080.
    config.width = m_stSourceInfo.m_iWidth;
    if (config.width == 0)
        config.width = video.currentWidth > 0 ? video.currentWidth : kDefaultWidth;
    config.height = m_stSourceInfo.m_iHeight;
    if (config.height == 0)
        config.height = video.currentHeight > 0 ? video.currentHeight : kDefaultHeight;

    ZvAudioDeviceInfo audio;
    if (!m_stSourceInfo.m_strAudioDevice.isEmpty() &&
        catalogue->FindAudioDevice(m_stSourceInfo.m_strAudioDevice.toStdString(), audio)) {
        config.audioDeviceName = audio.name;
        config.audioDisplayName = audio.displayName;
    }
    config.sampleRate = m_stSourceInfo.m_strCaptureOption.toStdString();

    const int32_t rate = m_stSourceInfo.m_iFrameRate;
    // Rates outside 1 to 30 become 25: 30 stays, 0 and 60 both give 25.
    const int32_t target = rate >= 1 && rate <= 30 ? rate : 25;
    m_pGrabber = std::make_unique<ZvSampleGrabber>(m_iChannel, config, target, this);
    // A capture that cannot be built leaves the source open and silent.
    m_pGrabber->start();
    return 0;
}

int32_t CInputDeviceSource::Close()
{
    if (m_pGrabber) {
        m_pGrabber->stop();
        m_pGrabber.reset();
    }
    return 0;
}

int CInputDeviceSource::OnCapturedFrame(ZvFrameHolder frame)
{
    if (!frame)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        m_iSampleRate = frame->m_iSampleRate;
        m_iChannels = frame->m_iAudioChannels;
        Deliver(frame);
    } else if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
        // When the queue is full the arriving picture is lost and the older ones keep their place.
        if (m_videoQueue.Count() < kMaxQueuedPictures)
            m_videoQueue.PushBack(std::move(frame));
    }
    return 0;
}

void CInputDeviceSource::Deliver(ZvFrameHolder& frame)
{
    // Without a filter the frame goes nowhere. The capture and pump threads can both be in here at
    // once.
    if (ZVInputFilter* input = m_stSourceInfo.m_pInputFilter)
        input->InputData(frame);
}

void CInputDeviceSource::PumpLoop()
{
    while (!m_bStop) {
        platform::Sleep(kPumpMs);
        ZvFrameHolder picture = m_videoQueue.PopFront();
        if (!picture)
            continue;
        // Only the first picture sets the size; reopening does not reset it.
        if (m_iWidth == 0 || m_iHeight == 0) {
            m_iWidth = picture->m_iWidth;
            m_iHeight = picture->m_iHeight;
        }
        // The pump is the picture's only holder until it hands it on.
        if (m_bDeinterlace)
            picture->m_bDeinterlace = true;
        Deliver(picture);
    }
}

int32_t CInputDeviceSource::GetWidth()
{
    return m_iWidth;
}

int32_t CInputDeviceSource::GetHeight()
{
    return m_iHeight;
}

int32_t CInputDeviceSource::GetQueueSize()
{
    return m_videoQueue.Count();
}

void CInputDeviceSource::SetDeinterlace(bool bDeinterlace)
{
    // Applies from the next picture the pump takes, including those already queued.
    m_bDeinterlace = bDeinterlace;
}

int32_t CInputDeviceSource::GetSampleRate()
{
    return m_iSampleRate;
}

int32_t CInputDeviceSource::GetChannels()
{
    return m_iChannels;
}
