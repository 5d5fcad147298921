#pragma once
// FlashBeepReader: lip sync as a viewer sees it. A clip made for the purpose shows black with a
// white flash and plays silence with a short beep starting at the same instant, once a period.
// The reader decodes a recording of it (an MP4, or what nginx recorded from a push) with
// libavformat/libavcodec and finds when each flash appears (the time of the first bright picture)
// and when each beep starts (the first loud sample after a stretch without one), both on the file's
// own time line, then pairs them: offset = sound minus picture, in milliseconds.
//
// A beep's time is read two ways: by the stamps of the sound (SoundTime::Stamped), and as a player
// that plays the sound without gaps hears it (SoundTime::Played): the first sound's stamp plus the
// samples before the beep. They differ where the sound's stamps leave a hole (or overlap): a viewer
// then hears every later beep that much early (or late) against its flash.
//
//   zve2e::FlashBeepClip::Make("clip.mkv", 640, 360, 25, 600.0, 2.0);   // with the ffmpeg tool
//   zve2e::FlashBeepReader r("programme.mp4");
//   for (const auto& m : r.Offsets()) ... m.pictureS, m.offsetMs
//
// Shared by the end-to-end test and the lip-sync benchmark, so it uses nothing of the test
// support code. Blocking; any thread; one reader per file.
#include <QProcess>
#include <QString>
#include <QStringList>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/samplefmt.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zve2e {

// The clip: black pictures with a white flash of `flashFrames` pictures every `periodS` seconds
// and silence with a 40 ms 1 kHz beep from the same instant, in Matroska with PCM sound (no
// encoder priming can blur the sound's start), made with the ffmpeg tool.
struct FlashBeepClip {
    static constexpr double kBeepS = 0.040;

    static void Make(const QString& path, int width, int height, int fps, double seconds, double periodS,
                     int flashFrames = 2)
    {
        const QString flashS = QString::number(double(flashFrames) / fps - 0.001, 'f', 4);
        const QString period = QString::number(periodS, 'f', 3);
        const QStringList args = {
            "-hide_banner", "-nostdin", "-v", "error", "-y",
            "-f", "lavfi", "-i",
            QStringLiteral("color=c=black:s=%1x%2:r=%3:d=%4,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
                           "enable='lt(mod(t\\,%5)\\,%6)'")
                .arg(width).arg(height).arg(fps).arg(seconds).arg(period, flashS),
            "-f", "lavfi", "-i",
            QStringLiteral("aevalsrc='if(lt(mod(t\\,%1)\\,%2)\\,0.5*sin(2*PI*1000*t)\\,0)|"
                           "if(lt(mod(t\\,%1)\\,%2)\\,0.5*sin(2*PI*1000*t)\\,0)':s=48000:d=%3")
                .arg(period).arg(kBeepS).arg(seconds),
            "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-g", QString::number(fps * 2),
            "-c:a", "pcm_s16le", path};
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), args);
        if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitStatus() != QProcess::NormalExit ||
            ffmpeg.exitCode() != 0)
            throw std::runtime_error("ffmpeg could not make the flash and beep clip: " +
                                     ffmpeg.readAllStandardError().toStdString());
    }
};

class FlashBeepReader {
public:
    struct Match {
        double pictureS = 0;  // the flash, on the file's time line
        double soundS = 0;    // the beep's start
        double offsetMs = 0;  // sound minus picture
    };

    enum class SoundTime { Stamped, Played };

    explicit FlashBeepReader(const QString& path) { Read(path); }

    const std::vector<double>& Flashes() const { return m_flashes; }
    const std::vector<double>& Beeps(SoundTime time = SoundTime::Stamped) const
    {
        return time == SoundTime::Played ? m_beepsPlayed : m_beeps;
    }
    // The video stream's picture times, s, in presentation order.
    const std::vector<double>& PictureTimes() const { return m_pictures; }
    // Where the file's sound ends, on its time line.
    double SoundEndS() const { return m_nextSoundS; }

    // Each flash with the beep nearest to it, when one lies within `windowS`.
    std::vector<Match> Offsets(double windowS = 0.5, SoundTime time = SoundTime::Stamped) const
    {
        const std::vector<double>& beeps = Beeps(time);
        std::vector<Match> matches;
        for (double flash : m_flashes) {
            const auto it = std::lower_bound(beeps.begin(), beeps.end(), flash);
            double best = std::nan("");
            if (it != beeps.end())
                best = *it;
            if (it != beeps.begin() && (std::isnan(best) || flash - *(it - 1) < best - flash))
                best = *(it - 1);
            if (!std::isnan(best) && std::fabs(best - flash) <= windowS)
                matches.push_back({flash, best, (best - flash) * 1000.0});
        }
        return matches;
    }

private:
    static constexpr double kLoud = 0.1;        // of full scale: the beep is 0.5
    static constexpr double kQuietBeforeS = 0.2;  // no loud sample for this long before an onset
    static constexpr int kBright = 128;           // mean luma of a flash picture

    struct Decoder {
        AVCodecContext* ctx = nullptr;
        ~Decoder() { avcodec_free_context(&ctx); }
    };

    void Read(const QString& path)
    {
        AVFormatContext* fmt = nullptr;
        const std::string file = path.toStdString();
        if (avformat_open_input(&fmt, file.c_str(), nullptr, nullptr) < 0)
            throw std::runtime_error("cannot open " + file);
        struct CloseInput {
            AVFormatContext*& f;
            ~CloseInput() { avformat_close_input(&f); }
        } closeInput{fmt};
        if (avformat_find_stream_info(fmt, nullptr) < 0)
            throw std::runtime_error("no stream information in " + file);
        const int v = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const int a = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (v < 0 || a < 0)
            throw std::runtime_error("a video and an audio stream are needed in " + file);
        Decoder video, audio;
        Open(fmt->streams[v], video);
        Open(fmt->streams[a], audio);
        const AVRational vtb = fmt->streams[v]->time_base;
        const AVRational atb = fmt->streams[a]->time_base;

        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        bool flashOn = false;
        while (av_read_frame(fmt, packet) >= 0) {
            if (packet->stream_index == v)
                Drain(video.ctx, packet, frame, [&](AVFrame* f) { OnPicture(f, vtb, flashOn); });
            else if (packet->stream_index == a)
                Drain(audio.ctx, packet, frame, [&](AVFrame* f) { OnSound(f, atb); });
            av_packet_unref(packet);
        }
        Drain(video.ctx, nullptr, frame, [&](AVFrame* f) { OnPicture(f, vtb, flashOn); });
        Drain(audio.ctx, nullptr, frame, [&](AVFrame* f) { OnSound(f, atb); });
        av_frame_free(&frame);
        av_packet_free(&packet);
        std::sort(m_pictures.begin(), m_pictures.end());
        std::sort(m_flashes.begin(), m_flashes.end());
    }

    static void Open(AVStream* stream, Decoder& d)
    {
        const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
        d.ctx = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!d.ctx || avcodec_parameters_to_context(d.ctx, stream->codecpar) < 0)
            throw std::runtime_error("no decoder");
        d.ctx->pkt_timebase = stream->time_base;
        d.ctx->thread_count = 1;
        if (avcodec_open2(d.ctx, codec, nullptr) < 0)
            throw std::runtime_error("the decoder does not open");
    }

    template <typename F>
    static void Drain(AVCodecContext* ctx, AVPacket* packet, AVFrame* frame, F&& each)
    {
        if (avcodec_send_packet(ctx, packet) < 0)
            return;
        while (avcodec_receive_frame(ctx, frame) == 0) {
            each(frame);
            av_frame_unref(frame);
        }
    }

    void OnPicture(AVFrame* f, AVRational tb, bool& flashOn)
    {
        const int64_t pts = f->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE)
            return;
        const double t = pts * av_q2d(tb);
        m_pictures.push_back(t);
        // Mean luma of the middle half of the picture, every fourth pixel of every fourth row.
        uint64_t sum = 0, n = 0;
        for (int y = f->height / 4; y < f->height * 3 / 4; y += 4) {
            const uint8_t* row = f->data[0] + int64_t(y) * f->linesize[0];
            for (int x = f->width / 4; x < f->width * 3 / 4; x += 4, ++n)
                sum += row[x];
        }
        const bool bright = n > 0 && sum / n >= uint64_t(kBright);
        if (bright && !flashOn)
            m_flashes.push_back(t);
        flashOn = bright;
    }

    void OnSound(AVFrame* f, AVRational tb)
    {
        int64_t pts = f->best_effort_timestamp;
        double start;
        if (pts != AV_NOPTS_VALUE)
            start = pts * av_q2d(tb);
        else
            start = m_nextSoundS;
        const int rate = f->sample_rate > 0 ? f->sample_rate : 48000;
        m_nextSoundS = start + double(f->nb_samples) / rate;
        if (m_playedSamples == 0)
            m_firstSoundS = start;
        const auto format = AVSampleFormat(f->format);
        for (int i = 0; i < f->nb_samples; ++i) {
            const double x = std::fabs(Sample(f, format, i));
            const double t = start + double(i) / rate;
            if (x >= kLoud) {
                if (t - m_lastLoudS >= kQuietBeforeS) {
                    m_beeps.push_back(t);
                    m_beepsPlayed.push_back(m_firstSoundS + double(m_playedSamples + i) / rate);
                }
                m_lastLoudS = t;
            }
        }
        m_playedSamples += f->nb_samples;
    }

    // Sample i of the first channel, -1..1.
    static double Sample(const AVFrame* f, AVSampleFormat format, int i)
    {
        const int channels = f->ch_layout.nb_channels > 0 ? f->ch_layout.nb_channels : 1;
        const bool planar = av_sample_fmt_is_planar(format);
        const int at = planar ? i : i * channels;
        const uint8_t* d = f->extended_data[0];
        switch (av_get_packed_sample_fmt(format)) {
        case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(d)[at] / 32768.0;
        case AV_SAMPLE_FMT_S32: return reinterpret_cast<const int32_t*>(d)[at] / 2147483648.0;
        case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(d)[at];
        case AV_SAMPLE_FMT_DBL: return reinterpret_cast<const double*>(d)[at];
        default: return 0;
        }
    }

    std::vector<double> m_pictures;
    std::vector<double> m_flashes;
    std::vector<double> m_beeps;
    std::vector<double> m_beepsPlayed;
    double m_nextSoundS = 0;
    double m_firstSoundS = 0;
    int64_t m_playedSamples = 0;
    double m_lastLoudS = -1e9;
};

} // namespace zve2e
