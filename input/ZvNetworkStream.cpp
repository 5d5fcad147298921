/*
 * Wraps one FFmpeg input from opening to converted pictures and sound. Open probes the streams,
 * picks one video and one audio stream and records their properties; the caller then reads
 * packets, passes them to Decode and hands the resulting frames to ConvertPicture and
 * ConvertAudio. StreamCountChanged and ConvertPicture compare what arrives with the values
 * recorded by Open, so a changed stream is reported instead of followed. Close returns everything
 * to the unopened state, and Open begins with it, so one object can be opened repeatedly.
 */
#include "input/ZvNetworkStream.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvUrlMask.h"
#include "input/ZvFFmpegPtr.h"

// A line of opening: not written by a quiet retry (member functions only).
#define ZV_OPEN_LOG(severity, ...)                 \
    do {                                           \
        if (!m_bQuiet)                             \
            ZVLOG_AT(severity, __VA_ARGS__);       \
    } while (0)

ZvNetworkStream::ZvNetworkStream() = default;

ZvNetworkStream::~ZvNetworkStream()
{
    Close();
}

void ZvNetworkStream::Close()
{
    m_videoDecoder.Close();
    m_audioDecoder.Close();
    // Accepts a null context and sets the pointer to null, so Close may run twice or after a
    // failed Open.
    avformat_close_input(&m_pFormat);
    m_iVideoStream = -1;
    m_iAudioStream = -1;
    m_uiStreamCount = 0;
    m_iWidth = m_iHeight = m_iFrameRate = m_iSampleRate = m_iChannels = 0;
    m_dDuration = 0.0;
    m_pictureConverter.Reset();
    m_audioConverter.Reset();
}

double ZvNetworkStream::MsPerTick(int stream) const
{
    if (!m_pFormat || stream < 0 || static_cast<unsigned>(stream) >= m_pFormat->nb_streams)
        return 0.0;
    // For a time base of 1/90000 a tick is about 0.0111 ms, so 90000 ticks give 1000 ms. The guard
    // above yields 0 for an unselected stream, whose index is -1.
    return av_q2d(m_pFormat->streams[stream]->time_base) * 1000.0;
}

int64_t ZvNetworkStream::BytesReceived() const
{
    // Some inputs, RTSP for one, have no byte reader of their own in pb; they report 0 however
    // much was received.
    return m_pFormat && m_pFormat->pb ? m_pFormat->pb->bytes_read : 0;
}

bool ZvNetworkStream::OpenDecoder(int stream, ZvStreamDecoder& decoder)
{
    const AVStream* st = m_pFormat->streams[stream];
    // The lookup serves only to log a missing decoder separately from one that fails to open.
    if (!avcodec_find_decoder(st->codecpar->codec_id)) {
        ZV_OPEN_LOG(ZV_LOG_ERROR, "avcodec_find_decoder failed.");
        return false;
    }
    if (!decoder.Open(st)) {
        ZV_OPEN_LOG(ZV_LOG_ERROR, "avcodec_open2 failed.");
        return false;
    }
    return true;
}

int ZvNetworkStream::Open(const Settings& settings)
{
    Close();
    m_llChannel = settings.channel;
    m_maskedUrl = MaskUrl(settings.url).toUtf8();
    // Must precede the first ZV_OPEN_LOG, which reads this flag to decide whether to write.
    m_bQuiet = settings.quiet;
    const int channel = static_cast<int>(settings.channel);
    auto fail = [this]() {
        Close();
        return -1;
    };

    m_pFormat = avformat_alloc_context();
    if (!m_pFormat)
        return fail();
    // Installed before avformat_open_input because that call can already block on the network, and
    // this callback is how FFmpeg lets it be interrupted.
    m_pFormat->interrupt_callback.callback = settings.interrupt;
    m_pFormat->interrupt_callback.opaque = settings.interruptOpaque;
    if (settings.maxAnalyzeDurationUs > 0)
        m_pFormat->max_analyze_duration = settings.maxAnalyzeDurationUs;

    AVDictionary* options = nullptr;
    for (const ZvNetworkStreamOptions::Option& option : settings.options)
        av_dict_set(&options, option.first.constData(), option.second.constData(), 0);
    const int opened = avformat_open_input(&m_pFormat, settings.url.toUtf8().constData(), nullptr, &options);
    // FFmpeg consumes the options it knows and leaves the rest in the dictionary, so it has to be
    // freed on success as well as on failure.
    av_dict_free(&options);
    if (opened < 0) {
        // avformat_open_input frees the context when it fails.
        m_pFormat = nullptr;
        ZV_OPEN_LOG(ZV_LOG_WARNING, "open fmtctx error ( channal : %d )", channel);
        return fail();
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) {
        ZV_OPEN_LOG(ZV_LOG_WARNING, "find stream info ( channal : %d ) ", channel);
        return fail();
    }
    m_uiStreamCount = m_pFormat->nb_streams;
    ZV_OPEN_LOG(ZV_LOG_WARNING, "the nbstreams is:%d", static_cast<int>(m_uiStreamCount));

    // The first stream of each kind is taken. Packets of further video or audio streams end in
    // Decode's unknown-stream branch.
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i) {
        const AVMediaType type = m_pFormat->streams[i]->codecpar->codec_type;
        if (type == AVMEDIA_TYPE_VIDEO && m_iVideoStream < 0)
            m_iVideoStream = static_cast<int>(i);
        else if (type == AVMEDIA_TYPE_AUDIO && m_iAudioStream < 0)
            m_iAudioStream = static_cast<int>(i);
    }
    if (m_iVideoStream < 0 && m_iAudioStream < 0) {
        ZV_OPEN_LOG(ZV_LOG_WARNING, "audio index and video index is null");
        return fail();
    }

    if (m_iVideoStream >= 0) {
        if (!OpenDecoder(m_iVideoStream, m_videoDecoder))
            return fail();
        const AVCodecContext* ctx = m_videoDecoder.Context();
        const AVStream* st = m_pFormat->streams[m_iVideoStream];
        m_iWidth = ctx->width;
        m_iHeight = ctx->height;
        // Falls back to r_frame_rate when no average is known. The division truncates: 30000/1001
        // becomes 29, and a zero denominator gives 0.
        const AVRational rate = st->avg_frame_rate.num > 0 ? st->avg_frame_rate : st->r_frame_rate;
        m_iFrameRate = rate.den != 0 ? rate.num / rate.den : 0;
        ZV_OPEN_LOG(ZV_LOG_WARNING, "the width is:%d, the height is:%d", m_iWidth, m_iHeight);
        if (m_iWidth < 1 || m_iHeight < 1)
            return fail();
    }
    if (m_iAudioStream >= 0) {
        if (!OpenDecoder(m_iAudioStream, m_audioDecoder))
            return fail();
        m_iSampleRate = m_audioDecoder.Context()->sample_rate;
        m_iChannels = m_audioDecoder.Context()->ch_layout.nb_channels;
    }
    // FFmpeg counts duration in microseconds: 12,500,000 becomes 12.5 s. An unknown length, as
    // with live streams, is stored as 0.
    m_dDuration = m_pFormat->duration < 1 || m_pFormat->duration == AV_NOPTS_VALUE
                      ? 0.0
                      : static_cast<double>(m_pFormat->duration) / 1000000.0;
    return 0;
}

bool ZvNetworkStream::StreamCountChanged() const
{
    // Needs an open stream, since m_pFormat is not checked. FFmpeg may add streams while packets
    // are read, which is how the count can differ from the one Open stored.
    if (m_pFormat->nb_streams == m_uiStreamCount)
        return false;
    ZVLOG_WARNING("org m_nStream is:%d, and the new stream is:%d", static_cast<int>(m_uiStreamCount),
                  static_cast<int>(m_pFormat->nb_streams));
    return true;
}

bool ZvNetworkStream::ReadFailed(int ret, bool aborted) const
{
    ZVLOG_WARNING("ReadFrame fail and the ret is %d, and %s", ret, zvff::ErrorText(ret).c_str());
    // True means the input has ended, either by the error code or because the byte reader is at
    // its end; any other error returns false. The aborted flag changes only the log text, not the
    // result.
    if (ret != AVERROR_EOF && !(m_pFormat->pb && avio_feof(m_pFormat->pb)))
        return false;
    if (!aborted)
        ZVLOG_WARNING("URL reconnect , ( channal : %u) ", static_cast<unsigned>(m_llChannel));
    else
        ZVLOG_WARNING("URL reconnect , ( channal : %u ) Close.", static_cast<unsigned>(m_llChannel));
    return true;
}

bool ZvNetworkStream::Decode(const AVPacket* packet, const std::function<bool(AVFrame*)>& onPicture,
                             const std::function<void(AVFrame*)>& onAudio)
{
    if (packet->stream_index == m_iVideoStream && m_iVideoStream >= 0) {
        bool going = true;
        const int ret = m_videoDecoder.Decode(packet, [&](AVFrame* picture) {
            // One packet can yield several pictures. Once onPicture returns false, the remaining
            // ones are skipped and Decode returns false; decoding errors are merely logged and
            // leave the result true.
            if (going)
                going = onPicture(picture);
        });
        if (ret < 0)
            ZVLOG_WARNING_REPEATED("decoder video error %d, and %s", ret, zvff::ErrorText(ret).c_str());
        return going;
    }
    if (packet->stream_index == m_iAudioStream && m_iAudioStream >= 0) {
        const int ret = m_audioDecoder.Decode(packet, onAudio);
        if (ret < 0)
            ZVLOG_WARNING_REPEATED("decoder audio error %d", ret);
        return true;
    }
    ZVLOG_WARNING_REPEATED("unknown stream is:%d", packet->stream_index);
    return true;
}

std::unique_ptr<uint8_t[]> ZvNetworkStream::ConvertPicture(const AVFrame* picture, bool& sizeChanged)
{
    // The recorded size is not updated here, so after opening at 1280x720 each 1920x1080 picture
    // gives null with sizeChanged true until the stream is reopened. The flag tells this case from
    // a null that came from the converter.
    sizeChanged = picture->width != m_iWidth || picture->height != m_iHeight;
    if (sizeChanged) {
        ZVLOG_WARNING("org width, height is:%d, %d, new width , height is:%d, %d", m_iWidth, m_iHeight, picture->width,
                      picture->height);
        return nullptr;
    }
    return m_pictureConverter.Convert(picture, m_iWidth, m_iHeight);
}

ZvAudioConverter::Block ZvNetworkStream::ConvertAudio(const AVFrame* block)
{
    ZvAudioConverter::Block pcm = m_audioConverter.Convert(block);
    // An empty block alone is not an error: it is logged only when the converter also recorded a
    // failure, and is returned to the caller either way.
    if (pcm.samples <= 0 && m_audioConverter.LastFailure() != ZvAudioConverter::Failure::None) {
        m_audioConverter.LogLastFailure(static_cast<int>(m_llChannel), m_maskedUrl.constData());
        ZVLOG_WARNING_REPEATED("resampleAudio error m_uiIndex : %u , m_strPath : %s", static_cast<unsigned>(m_llChannel),
                      m_maskedUrl.constData());
    }
    return pcm;
}
