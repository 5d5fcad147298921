/*
 * Turns the blocks of one named sound input into audio frames for the next filters. Start looks
 * the name up in the device list, opens a reader on the match, notes the connected format and
 * gives the reader SampleCB as its callback. Each block SampleCB accepts is then stamped, copied
 * into a new frame and delivered. Stop clears the running flag that SampleCB tests before it stops
 * the reader, and a later Start builds a new reader and clock.
 */
#include "input/ZvPhysicalAudioDeviceFilter.h"

#include "input/ZvCaptureReader.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "platform/ZvClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

#include <cstring>

namespace {

constexpr int32_t kDefaultRate = 44100;
constexpr int32_t kDefaultChannels = 2;

} // namespace

ZvPhysicalAudioDeviceFilter::ZvPhysicalAudioDeviceFilter(int32_t channel, const std::string& deviceName,
                                                         int32_t option)
    : ZvFilter(false), m_strDeviceName(deviceName), m_iChannel(channel)
{
    if (deviceName.find("[IN]") != std::string::npos)
        m_iOption = option;
}

ZvPhysicalAudioDeviceFilter::~ZvPhysicalAudioDeviceFilter()
{
    // The owners call Stop first; a capture still running ends here all the same.
    m_bRunning = false;
    // m_clock is declared after m_reader, so implicit destruction would free the clock first;
    // ending the reader here keeps SampleCB from using a clock that is gone.
    m_reader.reset();
    m_strDeviceName.clear();
}

int ZvPhysicalAudioDeviceFilter::Start()
{
    if (m_bRunning)
        return 0;
    std::vector<ZvAudioDeviceInfo> devices;
    if (!ZvDShowDeviceDiscovery::EnumerateAudioDevices(devices) || devices.empty())
        return 0;
    const ZvAudioDeviceInfo* found = nullptr;
    for (const ZvAudioDeviceInfo& device : devices) {
        if (device.name == m_strDeviceName) {
            found = &device;
            break;
        }
    }
    ZvCaptureReader::Source source;
    if (!found || !ZvCaptureReader::SoundDeviceSource(found->displayName, source))
        return 0;
    auto reader = std::make_unique<ZvCaptureReader>();
    if (!reader->Open(source) || !reader->HasAudio())
        return 0;
    const AVCodecParameters* format = reader->AudioParameters();
    m_iSampleRate = format->sample_rate > 0 ? format->sample_rate : kDefaultRate;
    const int bytes = av_get_bytes_per_sample(static_cast<AVSampleFormat>(format->format));
    // An unknown sample format has 0 bytes per sample, and the codec id then gives the bits. A
    // 16-bit format gives 2 * 8 = 16.
    m_iSampleBits = bytes > 0 ? bytes * 8 : av_get_bits_per_sample(format->codec_id);
    m_iChannels = format->ch_layout.nb_channels > 0 ? format->ch_layout.nb_channels : kDefaultChannels;

    m_reader = std::move(reader);
    m_clock = std::make_unique<ZvCaptureSoundClock>(m_iSampleRate);
    m_iClockReopens = m_reader->Reopens();
    // Set before the reader starts, because SampleCB drops blocks while the flag is false; the
    // clock and the reopen count must be ready by then too.
    m_bRunning = true;
    m_reader->Start(nullptr, [this](const AVFrame* block) { SampleCB(block); });
    ZvFilter::Start();
    return 0;
}

int ZvPhysicalAudioDeviceFilter::Stop()
{
    if (!m_bRunning)
        return 0;
    m_bRunning = false;
    m_reader->Stop();
    ZvFilter::Stop();
    return 0;
}

int ZvPhysicalAudioDeviceFilter::InputData(ZvFrameHolder&)
{
    return 0;
}

void ZvPhysicalAudioDeviceFilter::SampleCB(const AVFrame* block)
{
    if (!m_bRunning || block->nb_samples <= 0 || block->format != AV_SAMPLE_FMT_S16)
        return;
    if (const int reopens = m_reader->Reopens(); reopens != m_iClockReopens) {
        m_iClockReopens = reopens;  // the device was away: its sound goes on from now
        m_clock->Restart();
    }
    // Only interleaved 16-bit sound gets this far, so data[0] holds all channels: 1024 stereo
    // samples take 1024 * 2 * 2 = 4096 bytes.
    const int32_t length = block->nb_samples * block->ch_layout.nb_channels * 2;
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    frame->m_iAudioChannels = m_iChannels;
    frame->m_iSampleRate = m_iSampleRate;
    frame->m_iSampleBits = m_iSampleBits;
    frame->m_uiTimestamp = m_clock->Stamp(block->nb_samples, platform::timeGetTime());
    frame->m_llChannel = m_iChannel;
    frame->AllocData(length);
    std::memcpy(frame->m_pData, block->data[0], static_cast<size_t>(length));
    DeliverToNextLocked(frame);
}
