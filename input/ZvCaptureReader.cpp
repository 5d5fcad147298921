/*
 * Opens one capture input, decodes what it delivers on a reader thread and passes the frames to
 * callbacks. Open fills the input, stream indices and decoders through OpenInput; Start then
 * leaves them to ReadLoop until Stop has joined it. A failed read leads through Reopen back to
 * OpenInput on that same thread. The stop flag ties this together: FFmpeg polls it through
 * Interrupt and the waits check it between short sleeps, so a join need not wait for a silent
 * device.
 */
#include "input/ZvCaptureReader.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "input/ZvFFmpegPtr.h"
#include "input/ZvStreamDecoder.h"
#include "platform/ZvAvInputDevices.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <memory>

extern "C" {
#include <libavdevice/avdevice.h>
#include <libavutil/dict.h>
}

namespace {

int FirstStream(const AVFormatContext* format, AVMediaType type)
{
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (format->streams[i]->codecpar->codec_type == type)
            return static_cast<int>(i);
    }
    return -1;
}

constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;
constexpr int kSoundBytesPerSecond = kSoundRate * kSoundChannels * 2;
constexpr double kSoundBlockMs = 23.219954648526077;

} // namespace

// The prefix picks the input format and the rest becomes its url: "alsa:plughw:CARD=PCH,DEV=0"
// opens "plughw:CARD=PCH,DEV=0" with "alsa". Any other prefix leaves `source` untouched.
bool ZvCaptureReader::SoundDeviceSource(const std::string& displayName, Source& source)
{
    const std::vector<std::pair<std::string, std::string>> format = {
        {"sample_rate", std::to_string(kSoundRate)}, {"channels", std::to_string(kSoundChannels)}};
    if (displayName.rfind("pulse:", 0) == 0) {
        source = Source{"pulse", displayName.substr(6), format, false};
        // 192000 bytes a second times 23.22 ms gives 4458 bytes after truncation.
        source.options.push_back(
            {"fragment_size", std::to_string(static_cast<int>(kSoundBytesPerSecond * kSoundBlockMs / 1000))});
        return true;
    }
    if (displayName.rfind("alsa:", 0) == 0) {
        source = Source{"alsa", displayName.substr(5), format, false};
        return true;
    }
    return false;
}

ZvCaptureReader::ZvCaptureReader() = default;

ZvCaptureReader::~ZvCaptureReader()
{
    Stop();
    Close();
}

int ZvCaptureReader::Interrupt(void* self)
{
    return static_cast<ZvCaptureReader*>(self)->m_bStop.load() ? 1 : 0;
}

bool ZvCaptureReader::Open(const Source& source)
{
    Close();
    ZvRegisterAvDevices();
    m_source = source;
    // Close has just set the flag through Stop; left set, Interrupt would abort the opening at
    // once.
    m_bStop = false;
    return OpenInput(false);
}

bool ZvCaptureReader::OpenInput(bool quiet)
{
    // A failed reopen is retried without a line each time: the reader logs the attempts itself.
    auto fail = [quiet](const std::string& line) {
        if (!quiet)
            ZVLOG_ERROR("%s", line.c_str());
        return false;
    };
    const Source& source = m_source;
    const AVInputFormat* input = av_find_input_format(source.format.c_str());
    if (!input)
        return fail("capture input " + source.format + " is not available");
    AVDictionary* options = nullptr;
    for (const auto& option : source.options)
        av_dict_set(&options, option.first.c_str(), option.second.c_str(), 0);
    AVFormatContext* raw = avformat_alloc_context();
    if (!raw) {
        av_dict_free(&options);
        return false;
    }
    raw->interrupt_callback.callback = &ZvCaptureReader::Interrupt;
    raw->interrupt_callback.opaque = this;
    // On failure FFmpeg frees the context itself, so the error path has nothing to close. On
    // return the dictionary holds the options the input did not take and still has to be freed.
    const int opened = avformat_open_input(&raw, source.url.c_str(), input, &options);
    av_dict_free(&options);
    if (opened < 0)
        return fail("cannot open capture device " + source.url + " (" + source.format + "): " +
                    zvff::ErrorText(opened));
    zvff::FormatContextPtr format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0)
        return fail("capture device " + source.url + " gives no stream information");

    auto video = std::make_unique<ZvStreamDecoder>();
    auto audio = std::make_unique<ZvStreamDecoder>();
    const int videoStream = FirstStream(format.get(), AVMEDIA_TYPE_VIDEO);
    const int audioStream = FirstStream(format.get(), AVMEDIA_TYPE_AUDIO);
    if (videoStream >= 0 && !video->Open(format->streams[videoStream], 1))
        return fail("no decoder for the pictures of " + source.url);
    if (audioStream >= 0 && !audio->Open(format->streams[audioStream], 1))
        return fail("no decoder for the sound of " + source.url);
    if (videoStream < 0 && audioStream < 0)
        return fail("capture device " + source.url + " has neither pictures nor sound");
    // The members are set only after every check has passed; until here the local owners release
    // everything on an early return.
    m_pFormat = format.release();
    m_iVideoStream = videoStream;
    m_iAudioStream = audioStream;
    m_pVideoDecoder = video.release();
    m_pAudioDecoder = audio.release();
    return true;
}

void ZvCaptureReader::Close()
{
    Stop();
    CloseInput();
}

void ZvCaptureReader::CloseInput()
{
    delete m_pVideoDecoder;
    delete m_pAudioDecoder;
    m_pVideoDecoder = nullptr;
    m_pAudioDecoder = nullptr;
    if (m_pFormat)
        avformat_close_input(&m_pFormat);
    // The indices must fall back with the input: the parameter getters dereference m_pFormat
    // whenever an index is not negative.
    m_iVideoStream = -1;
    m_iAudioStream = -1;
}

const AVCodecParameters* ZvCaptureReader::VideoParameters() const
{
    return m_iVideoStream >= 0 ? m_pFormat->streams[m_iVideoStream]->codecpar : nullptr;
}

const AVCodecParameters* ZvCaptureReader::AudioParameters() const
{
    return m_iAudioStream >= 0 ? m_pFormat->streams[m_iAudioStream]->codecpar : nullptr;
}

void ZvCaptureReader::Start(FrameCallback onVideo, FrameCallback onAudio)
{
    // A thread stays joinable until Stop joins it, even when its loop has already ended, so a
    // second Start without a Stop does nothing.
    if (!m_pFormat || m_thread.joinable())
        return;
    m_onVideo = std::move(onVideo);
    m_onAudio = std::move(onAudio);
    m_bStop = false;
    m_bReading = true;
    m_llFirstPacketMs = -1;
    m_thread = std::thread(&ZvCaptureReader::ReadLoop, this);
}

void ZvCaptureReader::Stop()
{
    // The flag goes up before the join, or the join could wait forever for a loop that sees no
    // reason to end. Not for use inside a callback, since a thread cannot join itself.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_bReading = false;
}

// The first packet sets the origin and passes at once. If it carries 5000 ms and the clock shows
// 100000, a packet at 5040 ms is due at 100040; one already overdue passes without sleeping.
bool ZvCaptureReader::WaitForPacketTime(int64_t packetMs)
{
    if (m_llFirstPacketMs < 0) {
        m_llFirstPacketMs = packetMs;
        m_ullClockAtFirst = platform::GetTickCount64();
    }
    const int64_t dueMs = packetMs - m_llFirstPacketMs;
    while (!m_bStop) {
        const int64_t elapsed = static_cast<int64_t>(platform::GetTickCount64() - m_ullClockAtFirst);
        if (elapsed >= dueMs)
            return true;
        platform::Sleep(1);
    }
    return false;
}

bool ZvCaptureReader::Pause(int ms)
{
    const uint64_t until = platform::GetTickCount64() + static_cast<uint64_t>(ms);
    // Short sleeps instead of one long one, so that a stop is noticed within about 10 ms.
    while (!m_bStop && platform::GetTickCount64() < until)
        platform::Sleep(10);
    return !m_bStop;
}

bool ZvCaptureReader::Reopen(int readError)
{
    ZVLOG_ERROR("capture device %s stopped delivering: %s; opening it again", m_source.url.c_str(),
                zvff::ErrorText(readError).c_str());
    // Read before CloseInput, which resets the indices these answers come from.
    const bool hadVideo = HasVideo();
    const bool hadAudio = HasAudio();
    CloseInput();
    for (int attempt = 1; Pause(attempt == 1 ? kFirstReopenPauseMs : kReopenPeriodMs); ++attempt) {
        // The callbacks expect the kinds of media the input had.
        if (OpenInput(true) && HasVideo() == hadVideo && HasAudio() == hadAudio) {
            ZVLOG_WARNING("capture device %s delivers again after %d attempts", m_source.url.c_str(), attempt);
            // The new input's timestamps need not continue the old ones, so the next paced packet
            // sets a fresh origin.
            m_llFirstPacketMs = -1;
            ++m_iReopens;
            return true;
        }
        // Also closes an input that did open but brought other kinds of media than before.
        CloseInput();
        ZVLOG_WARNING_REPEATED_EVERY(10000, "capture device %s cannot be opened again yet", m_source.url.c_str());
    }
    return false;
}

void ZvCaptureReader::ReadLoop()
{
    zvff::PacketPtr packet = zvff::MakePacket();
    while (packet && !m_bStop) {
        const int read = av_read_frame(m_pFormat, packet.get());
        // No data yet is not a failure; the short sleep keeps the loop from spinning.
        if (read == AVERROR(EAGAIN)) {
            platform::Sleep(1);
            continue;
        }
        if (read < 0) {
            // A sound server or a driver that fails a read (a sound system that fell behind on a
            // busy machine, a server restarted, a camera unplugged for a moment) is opened again
            // until it delivers or the capture is stopped.
            if (m_bStop || !Reopen(read))
                break;
            continue;
        }
        const int index = packet->stream_index;
        // A packet without a timestamp goes through unpaced. Times are converted from the stream's
        // own units: 96000 in a base of 1/48000 becomes 2000 ms.
        if (m_source.paced && packet->pts != AV_NOPTS_VALUE &&
            (index == m_iVideoStream || index == m_iAudioStream)) {
            const AVRational base = m_pFormat->streams[index]->time_base;
            if (!WaitForPacketTime(av_rescale_q(packet->pts, base, AVRational{1, 1000})))
                break;
        }
        if (index == m_iVideoStream) {
            m_pVideoDecoder->Decode(packet.get(), [this](AVFrame* picture) {
                if (m_onVideo)
                    m_onVideo(picture);
            });
        } else if (index == m_iAudioStream) {
            m_pAudioDecoder->Decode(packet.get(), [this](AVFrame* block) {
                if (m_onAudio)
                    m_onAudio(block);
            });
        }
        // The one packet is reused for every read, so its data must be released before the next.
        av_packet_unref(packet.get());
    }
    m_bReading = false;
}
