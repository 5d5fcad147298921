// End to end: BGRA pictures and PCM into the software encoder filter, its packets muxed into a
// file in the order they left the filter, and the file read back by ffprobe and ffmpeg.
#include "CodecTestSupport.h"

#include "encoder/ZvX264EncoderFilter.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/PacketSink.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>

extern "C" {
#include <libavformat/avformat.h>
}

using zvtest::PacketSink;

namespace {

// Writes the packets, in their order, as MPEG-TS: Annex B video and ADTS audio go in unchanged.
void MuxToTransportStream(const std::vector<ZvFrameHolder>& packets, const QString& path, int width, int height,
                          int sampleRate, int channels)
{
    AVFormatContext* ctx = nullptr;
    const QByteArray file = path.toUtf8();
    if (avformat_alloc_output_context2(&ctx, nullptr, "mpegts", file.constData()) < 0)
        throw std::runtime_error("mpegts muxer");
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> owner(ctx, [](AVFormatContext* c) {
        avio_closep(&c->pb);
        avformat_free_context(c);
    });
    AVStream* video = avformat_new_stream(ctx, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_H264;
    video->codecpar->width = width;
    video->codecpar->height = height;
    video->time_base = AVRational{1, 1000};
    AVStream* audio = avformat_new_stream(ctx, nullptr);
    audio->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    audio->codecpar->codec_id = AV_CODEC_ID_AAC;
    audio->codecpar->sample_rate = sampleRate;
    av_channel_layout_default(&audio->codecpar->ch_layout, channels);
    audio->time_base = AVRational{1, 1000};
    if (avio_open(&ctx->pb, file.constData(), AVIO_FLAG_WRITE) < 0 || avformat_write_header(ctx, nullptr) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());

    AVPacket* pkt = av_packet_alloc();
    for (const ZvFrameHolder& p : packets) {
        AVStream* s = p->m_iMediaType == ZV_MEDIA_VIDEO ? video : audio;
        av_new_packet(pkt, p->m_iLength);
        memcpy(pkt->data, p->m_pData, size_t(p->m_iLength));
        pkt->stream_index = s->index;
        pkt->pts = pkt->dts = av_rescale_q(p->m_uiTimestamp, AVRational{1, 1000}, s->time_base);
        if (p->m_bKeyFrame)
            pkt->flags |= AV_PKT_FLAG_KEY;
        if (av_interleaved_write_frame(ctx, pkt) < 0)
            throw std::runtime_error("write packet");
    }
    av_packet_free(&pkt);
    av_write_trailer(ctx);
}

TEST(EncodeToFileTest, FileHoldsTheSettingsStreamAndTheInputTone)
{
    // The first default setting: 1280x720, 900000 bit/s, 25 fps, a key picture every 2 s, main.
    ZvVideoEncoderParam v;
    v.Width = 1280;
    v.Height = 720;
    v.BitRate = 900000;
    v.Fps = 25;
    v.KeyFrameInterval = 2000;
    v.ZeroLatency = true;
    v.H264Profile = "main";
    ZvAudioEncoderParam a;
    a.SampleRate = 48000;
    a.Channels = 2;
    a.Bitrate = 96000;

    ZvX264EncoderFilter filter(v, a);
    PacketSink sink;
    filter.SetName("encode-file", 1);
    filter.AddNext(&sink);
    ASSERT_EQ(filter.Start(), 0);

    // A scene that pans slowly over coarse noise, with fresh sensor-like grain in every picture:
    // more detail than the rate allows, so the rate control runs at the setting's rate, yet no
    // picture looks like a scene cut.
    const int pictures = 150;  // 6 s
    const size_t pictureBytes = size_t(v.Width) * v.Height * 4;
    std::vector<uint8_t> scene(pictureBytes + size_t(pictures) * 8), grain(pictureBytes + size_t(pictures) * 4099);
    std::mt19937 random(7);
    for (auto& b : scene)
        b = uint8_t(random());
    for (auto& b : grain)
        b = uint8_t(random() % 64);

    int64_t samples = 0;
    for (int i = 0; i < pictures; ++i) {
        ZvFrameHolder f = zvtest::BgraFrame(v.Width, v.Height, uint32_t(10000 + i * 40));
        const uint8_t* base = scene.data() + size_t(i) * 8;  // two pixels further each picture
        const uint8_t* fresh = grain.data() + size_t(i) * 4099;
        for (size_t k = 0; k < pictureBytes; ++k)
            f->m_pData[k] = uint8_t(base[k] * 3 / 4 + fresh[k]);
        ASSERT_EQ(filter.InputData(f), 0);
        while (samples * 1000 / 48000 < int64_t(i + 1) * 40) {
            ZvFrameHolder pcm = enctest::TonePcm(1000, 48000, 2, samples, 1024, uint32_t(10000 + samples * 1000 / 48000));
            ASSERT_EQ(filter.InputData(pcm), 0);
            samples += 1024;
        }
        // Keep the input a little ahead of the encoder instead of queueing the whole clip.
        ASSERT_TRUE(sink.WaitForVideo(i - 40));
    }
    ASSERT_TRUE(sink.WaitForVideo(pictures - 40));
    filter.Stop();

    zvtest::TempFolder folder;
    const QString path = folder.FilePath("programme.ts");
    MuxToTransportStream(sink.Packets(), path, v.Width, v.Height, a.SampleRate, a.Channels);

    zvtest::FfprobeReader::Options options;
    options.packets = true;
    zvtest::FfprobeReader probe(path, options);
    const auto video = probe.Video();
    ASSERT_TRUE(video.Exists());
    EXPECT_EQ(video.codec, "h264");
    EXPECT_EQ(video.profile, "Main");
    EXPECT_EQ(video.level, 31);
    EXPECT_EQ(video.width, 1280);
    EXPECT_EQ(video.height, 720);

    // Key pictures every 50 pictures (25 fps x 2 s).
    const auto packets = probe.Packets("video");
    ASSERT_GE(packets.size(), 100);
    for (int i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].key, i % 50 == 0) << "picture " << i;

    // The rate: 900000 / 1024 = 878 kbit/s is both the average aimed at and the buffer's maximum,
    // so on content this hard the stream runs a little below it and never above.
    qint64 bytes = 0;
    for (const auto& p : packets)
        bytes += p.size;
    const double seconds = packets.size() / 25.0;
    const double rate = bytes * 8 / seconds;
    EXPECT_GT(rate, 878000.0 * 0.6);
    EXPECT_LT(rate, 878000.0 * 1.1);

    const auto audio = probe.Audio();
    ASSERT_TRUE(audio.Exists());
    EXPECT_EQ(audio.codec, "aac");
    EXPECT_EQ(audio.profile, "LC");
    EXPECT_EQ(audio.sampleRate, 48000);
    EXPECT_EQ(audio.channels, 2);
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
    ASSERT_GT(pcm.size(), 48000 * 4 * 3);  // at least 3 of the 6 seconds
    const double at1k = zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
    EXPECT_GT(at1k, 0.2);  // the input's amplitude is 12000 / 32768
    EXPECT_GT(at1k, 20 * zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 440));
}

} // namespace
