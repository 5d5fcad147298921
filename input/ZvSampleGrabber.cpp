/*
 * Captures from one device and hands its pictures and sound as frames to the CInputDeviceSource.
 * start() finds the device, picks a format, opens one reader or a second one for separate sound,
 * and settles the output form. From then on the readers call VideoSampleCB and AudioSampleCB,
 * which use the size, converter and sound values start() stored, so these must be set before the
 * readers start. m_bRunning gates both callbacks; stop() clears it before it stops and releases
 * the readers.
 */
#include "input/ZvSampleGrabber.h"

#include "core/ZvLogging.h"
#include "input/CInputDeviceSource.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvVirtualCaptureDevice.h"
#include "platform/ZvClock.h"
#include "platform/ZvV4l2Probe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// Stand in where the device reports no sample rate or no channel count.
constexpr int32_t kDefaultSampleRate = 44100;
constexpr int32_t kDefaultChannels = 2;

// The comparison is exact, case included: "yuy2" is not known and makes the constructor choose by
// device name.
bool IsKnownPixelFormat(const std::string& text)
{
    return text == "YUY2" || text == "RGB24" || text == "RGB32" || text == "YV12";
}

} // namespace

// Works on its own copy of the configuration, which start() later changes. The source is kept as a
// plain pointer and used from the callbacks, so it must outlive the capture; with null the
// callbacks deliver nothing.
ZvSampleGrabber::ZvSampleGrabber(int32_t channel, const ZvCaptureConfig& config, int32_t targetFrameRate,
                                 CInputDeviceSource* source)
    : m_iChannel(channel), m_config(config), m_pSource(source), m_iTargetFrameRate(targetFrameRate)
{
    // A text the capture cannot deliver would give pictures without data: let the device decide instead.
    if (!IsKnownPixelFormat(m_config.pixelFormat))
        m_config.pixelFormat = AutomaticPixelFormat(m_config.videoDeviceName);
    m_dropper.Init(targetFrameRate);
}

ZvSampleGrabber::~ZvSampleGrabber()
{
    stop();
    Release();
}

// Matches part of the name, so text around the model number does not matter. Each result is one
// that IsKnownPixelFormat accepts.
std::string ZvSampleGrabber::AutomaticPixelFormat(const std::string& deviceName)
{
    if (deviceName.find("CY3014") != std::string::npos)
        return "YUY2";
    if (deviceName.find("TX8814") != std::string::npos)
        return "YV12";
    if (deviceName.find("TX8813") != std::string::npos)
        return "YUY2";
    return "RGB32";
}

// The first exact size wins; otherwise the closest pixel count, with shape ignored and ties going
// to the earlier entry. Wanted 1280x720 (921600) with 640x480 (off by 614400) and 1920x1080 (off
// by 1152000) on offer gives 640x480. An empty list gives -1.
int ZvSampleGrabber::ChooseFormat(const std::vector<ZvVideoFormatInfo>& formats, int32_t width, int32_t height)
{
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].width == width && formats[i].height == height)
            return static_cast<int>(i);
    }
    // 64-bit, so that large sizes cannot overflow the product.
    const int64_t wanted = static_cast<int64_t>(width) * height;
    int best = -1;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < formats.size(); ++i) {
        const int64_t distance = std::llabs(static_cast<int64_t>(formats[i].width) * formats[i].height - wanted);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// A number from 21 to 199999 in the text overrides the device's rate. With a connected rate of
// 48000, "32000" gives 32000, while "20" or a text without leading digits (strtol gives 0) keeps
// 48000.
int32_t ZvSampleGrabber::SampleRateFor(int32_t connectedRate, const std::string& sampleRateText)
{
    int32_t rate = connectedRate > 0 ? connectedRate : kDefaultSampleRate;
    if (sampleRateText != kZvAutomaticText) {
        const long asked = std::strtol(sampleRateText.c_str(), nullptr, 10);
        if (asked >= 21 && asked <= 199999)
            rate = static_cast<int32_t>(asked);
    }
    return rate;
}

// ---------------------------------------------------------------------------
// Building the capture

int ZvSampleGrabber::start()
{
    std::string path;
    if (!FindVideoDevicePath(path)) {
        ZVLOG_ERROR("GetVideoMoniker failed!\n");
        return -1;
    }
    ZvCaptureReader::Source source;
    // A virtual device is a lavfi graph, which yields pictures as fast as they are read. The
    // current size and rate are a starting value that SetVideoPinOutputFormat replaces when it
    // finds a format.
    if (const ZvVirtualCaptureDevice::Device* device = ZvVirtualCaptureDevice::Find(path)) {
        const ZvVirtualCaptureDevice::Capability current = ZvVirtualCaptureDevice::Current();
        source.format = "lavfi";
        source.url = ZvVirtualCaptureDevice::Graph(*device, current.width, current.height, current.frameRate);
        source.paced = true;
    } else {
        source.format = "video4linux2";
        source.url = path;
    }
    // Must come before Open, which receives the options set here. A failure is logged but not
    // fatal: the source stays as built above and the capture opens with that.
    if (SetVideoPinOutputFormat(path, source))
        ZVLOG_INFO("SetVideoPinOutputFormat ok!\n");
    else
        ZVLOG_ERROR("SetVideoPinOutputFormat failed!\n");

    m_videoReader = std::make_unique<ZvCaptureReader>();
    if (!m_videoReader->Open(source)) {
        ZVLOG_ERROR("moniker_->BindToObject failed!\n");
        Release();
        return -1;
    }
    if (!m_videoReader->HasVideo()) {
        ZVLOG_ERROR("capture_graph_builder2_->FindPin failed!\n");
        Release();
        return -1;
    }
    // Sound that comes with the video reader takes precedence; the configured audio device is then
    // not looked at.
    m_iAudioMode = m_videoReader->HasAudio() ? kAudioFromDevice : kAudioFromSeparateDevice;
    // m_pAudioSource borrows a reader that m_videoReader or m_audioReader owns. An empty audio
    // name leaves it null and the capture runs without sound; a listed device that fails to open
    // ends start().
    if (m_iAudioMode == kAudioFromDevice)
        m_pAudioSource = m_videoReader.get();
    else if (!m_config.audioDeviceName.empty() && !OpenSeparateAudio()) {
        Release();
        return -1;
    }

    // Creates the converter and fixes size and sound values while no callback can run yet, as the
    // callbacks read them without a lock.
    if (SetVideoSGOutputFormat())
        ZVLOG_INFO("SetVideoSGOutputFormat ok!\n");
    else
        ZVLOG_ERROR("SetVideoSGOutputFormat failed!\n");
    RetriveVideoOutFormat();
    RetriveAudioOutFormat();

    // Set before the readers start, since the callbacks throw away whatever arrives while it is
    // false.
    m_bRunning = true;
    m_videoReader->Start([this](const AVFrame* picture) { VideoSampleCB(picture); },
                         [this](const AVFrame* block) { AudioSampleCB(block); });
    if (m_audioReader)
        m_audioReader->Start(nullptr, [this](const AVFrame* block) { AudioSampleCB(block); });
    ZVLOG_INFO("ok\n");
    return 0;
}

void ZvSampleGrabber::stop()
{
    // A second call, or one after a failed start(), ends here; a failed start() has already
    // released its readers.
    if (!m_bRunning)
        return;
    // The callbacks deliver nothing from here on; then the readers end.
    m_bRunning = false;
    // Both readers are stopped before Release destroys either, because their callbacks use this
    // object.
    if (m_audioReader)
        m_audioReader->Stop();
    if (m_videoReader)
        m_videoReader->Stop();
    Release();
}

void ZvSampleGrabber::Release()
{
    // Cleared first: it points into one of the two readers destroyed next.
    m_pAudioSource = nullptr;
    m_audioReader.reset();
    m_videoReader.reset();
}

bool ZvSampleGrabber::FindVideoDevicePath(std::string& path) const
{
    if (m_config.videoDeviceName.empty())
        return false;
    std::vector<ZvDShowDeviceDiscovery::RawVideoDevice> devices;
    ZvDShowDeviceDiscovery::EnumerateVideoDevices(devices);
    for (const auto& device : devices) {
        // Of several devices with the same name the first is taken.
        if (device.name == m_config.videoDeviceName) {
            path = device.devicePath;
            return true;
        }
    }
    return false;
}

// Changes the source just on the way to success: each return of false comes before the first
// change, so the caller can open it as it was.
bool ZvSampleGrabber::SetVideoPinOutputFormat(const std::string& path, ZvCaptureReader::Source& source)
{
    ZvVideoDeviceInfo record;
    // The formats come from the discovery's record of the device, not from the list that gave the
    // path, so a device can have a path and still be missing here.
    if (!ZvDShowDeviceDiscovery::Instance()->FindVideoDevice(m_config.videoDeviceName, record)) {
        ZVLOG_ERROR("%s is not in the device list: its capture format is left as it is",
                    m_config.videoDeviceName.c_str());
        return false;
    }
    const int chosen = ChooseFormat(record.formats, m_config.width, m_config.height);
    if (chosen < 0) {
        ZVLOG_ERROR("%s lists no capture format", m_config.videoDeviceName.c_str());
        return false;
    }
    const ZvVideoFormatInfo& format = record.formats[static_cast<size_t>(chosen)];

    if (const ZvVirtualCaptureDevice::Device* device = ZvVirtualCaptureDevice::Find(path)) {
        source.url = ZvVirtualCaptureDevice::Graph(*device, format.width, format.height, format.frameRate);
        return true;
    }
    ZvV4l2DeviceCaps caps;
    // The index comes from the stored record while the capabilities are probed now, so it is
    // checked against the new list before use.
    if (!ZvProbeV4l2Device(path, caps) || format.index < 0 ||
        static_cast<size_t>(format.index) >= caps.capabilities.size()) {
        ZVLOG_ERROR("stream_config->SetFormat failed!\n");
        return false;
    }
    const ZvV4l2Capability& cap = caps.capabilities[static_cast<size_t>(format.index)];
    // These are option names of FFmpeg's V4L2 input; a size goes in as "1280x720".
    source.options.push_back({"video_size", std::to_string(cap.width) + "x" + std::to_string(cap.height)});
    // A rate of 0 cannot be asked for: the device keeps its own.
    if (format.frameRate > 0)
        source.options.push_back({"framerate", std::to_string(format.frameRate)});
    // Without a name for the pixel format the option is left out and the choice stays with the
    // input.
    const std::string pixelFormat = ZvV4l2FormatName(cap.pixelFormat);
    if (!pixelFormat.empty())
        source.options.push_back({"input_format", pixelFormat});
    return true;
}

// The target chosen here governs the converter's output, the buffer size and the format labels in
// VideoSampleCB; a new target needs a case in all of them. The constructor has already limited the
// text to the four known ones.
bool ZvSampleGrabber::SetVideoSGOutputFormat()
{
    const std::string& text = m_config.pixelFormat;
    if (text == "YUY2") {
        m_target = ZvPictureConverter::Target::YUY2;
    } else if (text == "YV12") {
        ZVLOG_WARNING("Set yv12");
        m_target = ZvPictureConverter::Target::I420;
    } else {
        m_target = ZvPictureConverter::Target::BGRA; // "RGB32", "RGB24"
    }
    m_converter = std::make_unique<ZvPictureConverter>(m_target, ZvPictureConverter::Quality::Point);
    return true;
}

bool ZvSampleGrabber::OpenSeparateAudio()
{
    std::vector<ZvAudioDeviceInfo> devices;
    ZvDShowDeviceDiscovery::EnumerateAudioDevices(devices);
    const ZvAudioDeviceInfo* found = nullptr;
    for (const ZvAudioDeviceInfo& device : devices) {
        if (device.name == m_config.audioDeviceName) {
            found = &device;
            break;
        }
    }
    if (!found)
        return true; // the capture runs without sound
    ZvCaptureReader::Source source;
    // Held locally until it is open and has sound, so a failure leaves m_audioReader empty.
    auto reader = std::make_unique<ZvCaptureReader>();
    if (!ZvCaptureReader::SoundDeviceSource(found->displayName, source) || !reader->Open(source)) {
        ZVLOG_ERROR("audio_moniker_->BindToObject failed!\n");
        return false;
    }
    if (!reader->HasAudio()) {
        ZVLOG_ERROR("capture_graph_builder2_->FindPin failed!\n");
        return false;
    }
    m_audioReader = std::move(reader);
    // Taken from the member, since the local pointer is null after the move.
    m_pAudioSource = m_audioReader.get();
    return true;
}

// Replaces the configured size with the one the device really delivers, so pictures are not
// scaled: asked for 1280x720 but given 640x480, BGRA frames take 640 * 480 * 4 = 1228800 bytes. On
// failure the configured size stays and pictures are scaled to it.
bool ZvSampleGrabber::RetriveVideoOutFormat()
{
    const AVCodecParameters* video = m_videoReader ? m_videoReader->VideoParameters() : nullptr;
    if (!video || video->width <= 0 || video->height <= 0) {
        ZVLOG_ERROR("media->formattype != FORMAT_VideoInfo!\n");
        return false;
    }
    m_config.width = video->width;
    m_config.height = video->height;
    return true;
}

bool ZvSampleGrabber::RetriveAudioOutFormat()
{
    // No sound source is a valid state, not an error.
    if (!m_pAudioSource)
        return true;
    const AVCodecParameters* audio = m_pAudioSource->AudioParameters();
    if (!audio) {
        ZVLOG_ERROR("media->formattype != FORMAT_WaveFormatEx!\n");
        return false;
    }
    m_iSampleRate = SampleRateFor(audio->sample_rate, m_config.sampleRate);
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(audio->format));
    // A known sample format gives the bits directly, 2 bytes making 16. An unset one gives 0
    // bytes, and the codec's own sample size is used.
    m_iSampleBits = bytes > 0 ? bytes * 8 : av_get_bits_per_sample(audio->codec_id);
    m_iChannels = audio->ch_layout.nb_channels > 0 ? audio->ch_layout.nb_channels : kDefaultChannels;
    return true;
}

// ---------------------------------------------------------------------------
// Callbacks (reader threads)

void ZvSampleGrabber::VideoSampleCB(const AVFrame* picture)
{
    if (!m_bRunning || !m_pSource)
        return;
    ++m_ullVideoSamples;
    // Capture pictures are paced to 25 a second, whatever rate the source asked for.
    if (m_iTargetFrameRate != kPacedFrameRate) {
        m_iTargetFrameRate = kPacedFrameRate;
        m_dropper.Init(kPacedFrameRate);
    }
    // Pacing comes before conversion, so dropped pictures cost no conversion. The two counters
    // differ by the number dropped.
    if (!m_dropper.enqueue())
        return;
    ++m_ullPicturesPassed;

    const int32_t width = m_config.width;
    const int32_t height = m_config.height;
    // Into an array of the picture pool: a fresh array of megabytes costs a page fault and a
    // cleared page per 4 KiB, tens of milliseconds on a busy machine, and this thread hands on
    // the device's sound too.
    ZvFrameHolder frame = CreateFrameHolder();
    // The array may still hold an older picture. A failed conversion therefore drops the whole
    // frame instead of handing it on. At 1920x1080 the size is 3110400 bytes for I420, 4147200 for
    // YUY2 and 8294400 for BGRA.
    frame->AllocDataUncleared(ZvPictureConverter::BufferSize(m_target, width, height));
    if (!frame->m_pData || !m_converter->ConvertInto(picture, width, height, frame->m_pData))
        return;
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    // Stamped with the time of handling, not the device's own time. Sound uses the same clock, so
    // the two can be compared.
    frame->m_uiTimestamp = platform::timeGetTime();
    frame->m_llChannel = m_iChannel;
    switch (m_target) {
    case ZvPictureConverter::Target::YUY2:
        frame->m_iPictureKind = ZV_PICTURE_YUV;
        frame->m_iPixelFormat = ZV_PIXFMT_YUYV422;
        break;
    case ZvPictureConverter::Target::I420:
        frame->m_iPictureKind = ZV_PICTURE_YUV;
        frame->m_iPixelFormat = ZV_PIXFMT_YUV420P;
        break;
    default:
        frame->m_iPictureKind = ZV_PICTURE_RGB32;
        frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
        break;
    }
    m_pSource->OnCapturedFrame(std::move(frame));
}

void ZvSampleGrabber::AudioSampleCB(const AVFrame* block)
{
    if (!m_bRunning || !m_pSource || block->nb_samples <= 0)
        return;
    // Sound is handed on as the device makes it: interleaved 16-bit.
    if (block->format != AV_SAMPLE_FMT_S16) {
        // exchange returns the old value, so the message appears once per grabber and not for
        // every block.
        if (!m_bAudioFormatWarned.exchange(true))
            ZVLOG_ERROR("sound of %s is not interleaved 16-bit: it is left out", m_config.videoDeviceName.c_str());
        return;
    }
    // Samples per channel times channels times 2 bytes: 1024 stereo samples make 4096. Computed
    // rather than taken from linesize, which may include padding.
    const int32_t length = block->nb_samples * block->ch_layout.nb_channels * 2;
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    frame->m_iAudioChannels = m_iChannels;
    frame->m_iSampleRate = m_iSampleRate;
    frame->m_iSampleBits = m_iSampleBits;
    frame->m_uiTimestamp = platform::timeGetTime();
    frame->m_llChannel = m_iChannel;
    frame->AllocData(length);
    // Copied because the block stays with the reader, while the frame lives on after this call.
    std::memcpy(frame->m_pData, block->data[0], static_cast<size_t>(length));
    m_pSource->OnCapturedFrame(std::move(frame));
}
