/*
 * Encodes generated pictures and a tone on a worker thread and sends them as FLV to a URL, with
 * the process clock painted into the pictures. Start launches Run and waits until an atomic flag
 * reports sending or failure. Run connects through Open, then loops: Paint draws the clock, Drain
 * passes finished packets to the output, and a due time scaled by the rate sets the pace. Stop
 * raises the flag the loop reads and joins the thread; the FFmpeg objects belong to Run, so they
 * are gone when the join returns.
 */
#include "tests/support/ClockPublisher.h"

#include "platform/ZvClock.h"
#include "tests/support/MediaFixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

#include <chrono>
#include <cmath>
#include <memory>

namespace zvtest {

namespace {

constexpr int kFps = 25;
constexpr int kSampleRate = 48000;
constexpr int kToneHz = 1000;

// Owns the FFmpeg objects of one connection. All pointers start null, so the destructor also
// cleans up after an Open that gave up halfway.
struct Encoders {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* sound = nullptr;
    AVPacket* packet = nullptr;
    bool headerWritten = false;

    ~Encoders()
    {
        // The trailer needs a written header and an output that is still open, so it goes before
        // avio_closep.
        if (format && headerWritten)
            av_write_trailer(format);
        if (format && format->pb)
            avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        av_frame_free(&picture);
        av_frame_free(&sound);
        av_packet_free(&packet);
    }
};

QString Why(const char* step, int ret)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(ret, text, sizeof text);
    return QStringLiteral("%1: %2").arg(QLatin1String(step), QString::fromUtf8(text));
}

// Opens the FLV output and both encoders; an empty string when it did.
QString Open(Encoders& e, const QByteArray& url)
{
    int ret = avformat_alloc_output_context2(&e.format, nullptr, "flv", url.constData());
    if (ret < 0)
        return Why("output", ret);
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    if (!h264 || !aac)
        return QStringLiteral("no H.264 or AAC encoder");
    e.video = avcodec_alloc_context3(h264);
    e.video->width = ClockPublisher::kWidth;
    e.video->height = ClockPublisher::kHeight;
    e.video->pix_fmt = AV_PIX_FMT_YUV420P;
    e.video->time_base = AVRational{1, kFps};
    e.video->framerate = AVRational{kFps, 1};
    e.video->gop_size = kFps;
    e.video->max_b_frames = 0;
    // FLV carries the codec setup apart from the pictures, so the encoder must put it in its
    // extradata; the flag counts only if set before avcodec_open2.
    e.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(e.video->priv_data, "preset", "ultrafast", 0);
    av_opt_set(e.video->priv_data, "tune", "zerolatency", 0);
    if ((ret = avcodec_open2(e.video, h264, nullptr)) < 0)
        return Why("H.264 encoder", ret);
    e.audio = avcodec_alloc_context3(aac);
    e.audio->sample_fmt = AV_SAMPLE_FMT_FLTP;
    e.audio->sample_rate = kSampleRate;
    av_channel_layout_default(&e.audio->ch_layout, 2);
    e.audio->time_base = AVRational{1, kSampleRate};
    e.audio->bit_rate = 96000;
    e.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((ret = avcodec_open2(e.audio, aac, nullptr)) < 0)
        return Why("AAC encoder", ret);
    e.videoStream = avformat_new_stream(e.format, nullptr);
    e.audioStream = avformat_new_stream(e.format, nullptr);
    // Copied after both encoders are open, because opening fills in the extradata.
    avcodec_parameters_from_context(e.videoStream->codecpar, e.video);
    avcodec_parameters_from_context(e.audioStream->codecpar, e.audio);
    e.videoStream->time_base = e.video->time_base;
    e.audioStream->time_base = e.audio->time_base;
    if ((ret = avio_open(&e.format->pb, url.constData(), AVIO_FLAG_WRITE)) < 0)
        return Why("connect", ret);
    // May replace the time bases asked for above, which is why Drain rescales each packet. With a
    // stream base of 1/1000, picture 3 at 1/25 gets time 120.
    if ((ret = avformat_write_header(e.format, nullptr)) < 0)
        return Why("header", ret);
    e.headerWritten = true;
    e.picture = av_frame_alloc();
    e.picture->format = AV_PIX_FMT_YUV420P;
    e.picture->width = ClockPublisher::kWidth;
    e.picture->height = ClockPublisher::kHeight;
    e.sound = av_frame_alloc();
    e.sound->format = AV_SAMPLE_FMT_FLTP;
    e.sound->sample_rate = kSampleRate;
    av_channel_layout_default(&e.sound->ch_layout, 2);
    // The encoder sets its frame size on opening and expects that many samples per frame.
    e.sound->nb_samples = e.audio->frame_size;
    e.packet = av_packet_alloc();
    return QString();
}

// Sends what the encoder has ready; false when the connection failed.
bool Drain(Encoders& e, AVCodecContext* codec, AVStream* stream)
{
    // A negative result normally means that the encoder wants more input first, so it ends the
    // loop without counting as a failed connection.
    while (avcodec_receive_packet(codec, e.packet) >= 0) {
        av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
        e.packet->stream_index = stream->index;
        if (av_interleaved_write_frame(e.format, e.packet) < 0)
            return false;
    }
    return true;
}

// A grey picture whose bottom eighth carries `code` as MediaFixtures' frame-code cells.
void Paint(AVFrame* picture, int code)
{
    const int w = picture->width;
    const int h = picture->height;
    for (int y = 0; y < h; ++y) {
        uint8_t* line = picture->data[0] + y * picture->linesize[0];
        for (int x = 0; x < w; ++x) {
            uint8_t luma = 100;
            if (y >= h * 7 / 8) {
                // Bit 0 is the leftmost cell. With 12 bits on 160 pixels, x = 13 gives 156 / 160 =
                // bit 0 and x = 14 gives 168 / 160 = bit 1.
                const int bit = x * MediaFixtures::kFrameCodeBits / w;
                luma = (code >> bit) & 1 ? 235 : 16;
            }
            line[x] = luma;
        }
    }
    // Both colour planes have half the width and height in YUV 4:2:0; 128 means no colour.
    for (int plane = 1; plane < 3; ++plane)
        for (int y = 0; y < h / 2; ++y)
            memset(picture->data[plane] + y * picture->linesize[plane], 128, size_t(w / 2));
}

} // namespace

ClockPublisher::ClockPublisher(const QString& url) : m_url(url) {}

ClockPublisher::~ClockPublisher()
{
    Stop();
}

bool ClockPublisher::Start(int timeoutMs)
{
    // Assigning to a thread that is still joinable would end the program, and a leftover
    // m_bSending would end the wait below at once.
    Stop();
    m_bStop = false;
    m_bFailed = false;
    m_llPictures = 0;
    m_thread = std::thread([this] { Run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_bSending && !m_bFailed && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return m_bSending;
}

void ClockPublisher::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    m_bSending = false;
}

QString ClockPublisher::Error() const
{
    return m_bFailed ? m_error : QString();
}

uint32_t ClockPublisher::MadeAt(int code, uint32_t seenAt)
{
    const uint32_t ticks = seenAt / kClockTickMs;
    // Ticks since the picture was made, right only if that is less than one wrap (32768 ms) ago.
    // Code 4 seen at 32840: ticks 4105, back 4101 % 4096 = 5, result 4100 * 8 = 32800.
    const uint32_t back = (ticks - uint32_t(code)) % (1u << MediaFixtures::kFrameCodeBits);
    return (ticks - back) * kClockTickMs;
}

void ClockPublisher::Run()
{
    Encoders e;
    const QString error = Open(e, m_url.toUtf8());
    if (!error.isEmpty()) {
        m_error = error;
        m_bFailed = true;
        return;
    }
    m_bSending = true;
    using Clock = std::chrono::steady_clock;
    // Each due time builds on the previous one, not on the current time, so a late picture is
    // caught up and delays don't add up.
    Clock::time_point due = Clock::now();
    int64_t samples = 0;
    for (int64_t n = 0; !m_bStop; ++n) {
        std::this_thread::sleep_until(due);
        // The picture is made now: it carries this moment.
        if (av_frame_make_writable(e.picture) < 0 && av_frame_get_buffer(e.picture, 0) < 0)
            break;
        Paint(e.picture, int((platform::timeGetTime() / kClockTickMs) % (1u << MediaFixtures::kFrameCodeBits)));
        e.picture->pts = n;
        if (avcodec_send_frame(e.video, e.picture) < 0 || !Drain(e, e.video, e.videoStream))
            break;
        // Its sound, up to the next picture's time.
        bool sent = true;
        // Whole audio frames overshoot a little and the next round takes that into account. With
        // 1024 samples a frame, picture 0 needs 1920, so two frames go out and picture 1 starts at
        // 2048.
        for (const int64_t until = (n + 1) * kSampleRate / kFps; samples < until && sent;) {
            if (av_frame_make_writable(e.sound) < 0 && av_frame_get_buffer(e.sound, 0) < 0) {
                sent = false;
                break;
            }
            for (int c = 0; c < 2; ++c) {
                auto* out = reinterpret_cast<float*>(e.sound->data[c]);
                // The phase follows the running sample count, so the tone has no jump between
                // frames.
                for (int i = 0; i < e.sound->nb_samples; ++i)
                    out[i] = 0.3f * float(std::sin(2.0 * M_PI * kToneHz * double(samples + i) / kSampleRate));
            }
            e.sound->pts = samples;
            samples += e.sound->nb_samples;
            sent = avcodec_send_frame(e.audio, e.sound) >= 0 && Drain(e, e.audio, e.audioStream);
        }
        if (!sent)
            break;
        ++m_llPictures;
        double rate = m_dRate;
        // Written as a negation so that NaN is caught along with zero and negative rates.
        if (!(rate > 0.0))
            rate = 1.0;
        // Only the sending pace changes, not the timestamps: at rate 0.8 pictures leave every
        // 50000 µs but stay 40 ms apart in media time.
        due += std::chrono::microseconds(int64_t(1000000.0 / kFps / rate));
    }
    m_bSending = false;
}

} // namespace zvtest
