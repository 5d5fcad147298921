/*
 * Makes real encoded packets from numbered pictures and a tone, and checks recordings by reading
 * those numbers back. EncodeClip builds an encoder with a PacketSink linked behind it, and
 * EncoderFeeder feeds both inputs while using that sink to pace itself. Restamp and FromVideo then
 * derive gaps or later starts from the resulting packet list. On the checking side, DecodeErrors
 * reports what ffmpeg complains about, while FrameCodes and Consecutive show whether pictures were
 * lost, repeated or reordered. Set-up and feeding failures are thrown as std::runtime_error.
 */
#include "RecordTestMedia.h"

#include "encoder/ZvX264EncoderFilter.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QImage>
#include <QPainter>

#include <cstring>
#include <stdexcept>

namespace rectest {

ZvVideoEncoderParam VideoParam(const ClipOptions& o)
{
    ZvVideoEncoderParam v;
    v.Width = o.width;
    v.Height = o.height;
    v.BitRate = o.bitRate;
    v.Fps = o.fps;
    // In milliseconds, not pictures: the default 1000 at 25 fps spans 25 pictures.
    v.KeyFrameInterval = o.keyFrameMs;
    v.ZeroLatency = true;
    v.H264Profile = "main";
    return v;
}

ZvAudioEncoderParam AudioParam(const ClipOptions& o)
{
    ZvAudioEncoderParam a;
    a.SampleRate = o.sampleRate;
    a.Channels = o.channels;
    a.Bitrate = o.audioBitRate;
    return a;
}

ZvFrameHolder CodedPicture(int width, int height, int frameNumber, uint32_t timestamp)
{
    QImage image(width, height, QImage::Format_ARGB32);  // B, G, R, A in memory
    image.fill(QColor(90, 90, 90));
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        const int top = height * 7 / 8;
        painter.fillRect(QRect(0, top, width, height - top), Qt::black);
        for (int bit = 0; bit < zvtest::MediaFixtures::kFrameCodeBits; ++bit) {
            // Bit 0 is the leftmost cell, so number 5 paints cells 0 and 2 white. Bits from
            // kFrameCodeBits up are not drawn, so larger numbers wrap round.
            if (!(frameNumber >> bit & 1))
                continue;
            // Both edges come from the same formula, so neighbouring cells meet without gaps even
            // when the width does not divide evenly.
            const int x0 = bit * width / zvtest::MediaFixtures::kFrameCodeBits;
            const int x1 = (bit + 1) * width / zvtest::MediaFixtures::kFrameCodeBits;
            painter.fillRect(QRect(x0, top, x1 - x0, height - top), Qt::white);
        }
        // Something that moves, so pictures differ beyond the code.
        painter.fillRect(QRect((frameNumber * 4) % width, height / 4, 16, height / 4), QColor(200, 40, 40));
    }
    ZvFrameHolder f = zvtest::BgraFrame(width, height, timestamp);
    for (int y = 0; y < height; ++y)
        memcpy(f->m_pData + size_t(y) * width * 4, image.constScanLine(y), size_t(width) * 4);
    return f;
}

// The encoder and the sink are held by reference and must outlive the feeder; the options are
// copied.
EncoderFeeder::EncoderFeeder(ZvEncoderFilter& encoder, zvtest::PacketSink& pacer, const ClipOptions& o)
    : m_encoder(encoder), m_pacer(pacer), m_options(o)
{
}

// The picture and sample counters survive between calls, so a later call continues the same
// timeline. `videoPackets` is compared with the sink's total, not with what this call adds.
void EncoderFeeder::FeedUntil(int videoPackets)
{
    const ClipOptions& o = m_options;
    const int blockSamples = o.sampleRate / 50;  // 20 ms
    const int lead = 40;                         // pictures the input may run ahead of the output
    const int start = m_next;
    while (m_pacer.VideoCount() < videoPackets) {
        // Bounds a call whose output never reaches the target: for 65 packets it gives up after
        // more than 465 pictures.
        if (m_next - start > videoPackets + 10 * lead)
            throw std::runtime_error("the encoder gives no packets");
        // Computed from the picture number rather than summed, so rounding does not build up:
        // picture 30 at 25 fps is at 1200 ms.
        const int64_t pictureMs = int64_t(m_next) * 1000 / o.fps;
        // The sound runs 200 ms ahead, so the AAC due by a picture is ready when it is encoded.
        while (m_samples * 1000 / o.sampleRate < pictureMs + 200) {
            ZvFrameHolder pcm = TonePcm(o.toneHz, o.sampleRate, o.channels, m_samples, blockSamples,
                                        o.firstTs + uint32_t(m_samples * 1000 / o.sampleRate));
            if (m_encoder.InputData(pcm) != 0)
                throw std::runtime_error("the encoder refused sound");
            // With the defaults a block is 960 samples: picture 0 is preceded by ten blocks (200
            // ms), and each later picture by two.
            m_samples += blockSamples;
        }
        ZvFrameHolder picture = CodedPicture(o.width, o.height, m_next, o.firstTs + uint32_t(pictureMs));
        if (m_encoder.InputData(picture) != 0)
            throw std::runtime_error("the encoder refused a picture");
        ++m_next;
        // Both workers take what was fed before more comes: on a busy machine the picture worker
        // would otherwise run far ahead of the sound worker, and the sound due after the last
        // picture (and the pictures the recorder keeps in step with it) would never be written.
        if (!zvtest::WaitFor([&] { return m_encoder.PendingPictures() == 0 && m_encoder.PendingSound() == 0; }, 10000,
                             1))
            throw std::runtime_error("the encoder does not take its input");
        // After 60 pictures this asks for 20 packets; during the first 40 it asks for none.
        if (!m_pacer.WaitForVideo(m_next - lead))
            throw std::runtime_error("the encoder gives no packets");
    }
}

std::vector<ZvFrameHolder> EncodeClip(const ClipOptions& o, int pictures)
{
    ZvX264EncoderFilter encoder(VideoParam(o), AudioParam(o));
    zvtest::PacketSink collector;
    encoder.SetName("encode-recordclip", 1);
    // Linked before the start so that the sink sees the stream from its first packet.
    encoder.AddNext(&collector);
    if (encoder.Start() != 0)
        throw std::runtime_error("the encoder did not start");
    // Some pictures more, so the sound due by the last picture wanted has come out too.
    EncoderFeeder(encoder, collector, o).FeedUntil(pictures + 15);
    // The collector is destroyed before the encoder, being declared after it, so it is unlinked
    // first.
    encoder.RemoveNext(&collector);
    encoder.Stop();

    // The first `pictures` video packets and the sound due by the last of them, in delivery order.
    const std::vector<ZvFrameHolder> all = collector.Packets();
    // Found in a pass of its own because sound due by the last picture may be delivered after it.
    uint32_t last = 0;
    int video = 0;
    for (const ZvFrameHolder& p : all)
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && video++ < pictures)
            last = p->m_uiTimestamp;
    std::vector<ZvFrameHolder> packets;
    video = 0;
    for (const ZvFrameHolder& p : all) {
        // Pictures are chosen by count, sound by time stamp; sound stamped exactly `last` is kept.
        const bool keep = p->m_iMediaType == ZV_MEDIA_VIDEO ? video++ < pictures : p->m_uiTimestamp <= last;
        if (keep)
            packets.push_back(p);
    }
    return packets;
}

std::vector<ZvFrameHolder> Restamp(const std::vector<ZvFrameHolder>& packets, int fromVideo, int64_t shiftMs)
{
    // Stays -1 when there are too few video packets, and then the copies keep their stamps.
    int64_t from = -1;
    int video = 0;
    for (const ZvFrameHolder& p : packets) {
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && video++ == fromVideo) {
            from = p->m_uiTimestamp;
            break;
        }
    }
    std::vector<ZvFrameHolder> out;
    for (const ZvFrameHolder& p : packets) {
        ZvFrameHolder copy = CopyFrameHolder(p);
        // Goes by time stamp, not position: with the chosen picture at 101000 and a shift of 5000,
        // sound at 101010 moves to 106010 even if delivered before that picture.
        if (from >= 0 && int64_t(p->m_uiTimestamp) >= from)
            copy->m_uiTimestamp = uint32_t(int64_t(p->m_uiTimestamp) + shiftMs);
        out.push_back(copy);
    }
    return out;
}

// Cuts by delivery position, unlike Restamp, so sound delivered after the chosen picture stays
// even if stamped earlier. The result is empty when that picture does not exist.
std::vector<ZvFrameHolder> FromVideo(const std::vector<ZvFrameHolder>& packets, int fromVideo)
{
    std::vector<ZvFrameHolder> out;
    int video = 0;
    bool taking = false;
    for (const ZvFrameHolder& p : packets) {
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && video++ == fromVideo)
            taking = true;
        if (taking)
            out.push_back(p);
    }
    return out;
}

QString DecodeErrors(const QString& path)
{
    // The null output makes ffmpeg decode the whole file without writing one.
    const zvtest::ToolResult r =
        zvtest::ToolProcess::Run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    QString errors = QString::fromUtf8(r.err).trimmed();
    // A failure that prints nothing still has to give a non-empty result, since callers read empty
    // as success.
    if (r.exitCode != 0 && errors.isEmpty())
        errors = QStringLiteral("ffmpeg exited with %1").arg(r.exitCode);
    return errors;
}

QVector<int> FrameCodes(const QString& path)
{
    QVector<int> codes;
    for (const QImage& picture : zvtest::MediaDecoder::VideoFrames(path, 100000))
        codes.append(zvtest::MediaFixtures::ReadFrameCode(picture));
    return codes;
}

bool Consecutive(const QVector<int>& codes)
{
    for (int i = 1; i < codes.size(); ++i)
        if (codes[i] != codes[0] + i)
            return false;
    // The sign check rejects -1, 0, 1, which passes the loop although its first picture was
    // unreadable. No pictures at all also counts as failure.
    return !codes.isEmpty() && codes[0] >= 0;
}

} // namespace rectest
