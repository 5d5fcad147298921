/*
 * Wraps FFmpeg's send/receive decoding for one stream. Decode sends a packet and lets ReceiveAll
 * pass each finished frame to the callback through one reused frame. A null packet drains the
 * decoder, which then refuses input until Flush or a new Open.
 */
#include "input/ZvStreamDecoder.h"

#include "input/ZvFFmpegPtr.h"

ZvStreamDecoder::ZvStreamDecoder() = default;

ZvStreamDecoder::~ZvStreamDecoder()
{
    Close();
}

bool ZvStreamDecoder::Open(const AVStream* stream, int threadCount)
{
    Close();
    if (!stream || !stream->codecpar)
        return false;
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return false;
    zvff::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx || avcodec_parameters_to_context(ctx.get(), stream->codecpar) < 0)
        return false;
    // Lets the decoder interpret packet times in the stream's own units.
    ctx->pkt_timebase = stream->time_base;
    if (threadCount >= 0)
        ctx->thread_count = threadCount;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        return false;
    zvff::FramePtr frame = zvff::MakeFrame();
    if (!frame)
        return false;
    // Ownership moves to the members only once everything has succeeded, so each early return
    // above leaves the decoder closed.
    m_ctx = ctx.release();
    m_frame = frame.release();
    m_drained = false;
    return true;
}

void ZvStreamDecoder::Close()
{
    avcodec_free_context(&m_ctx);
    av_frame_free(&m_frame);
    m_drained = false;
}

int ZvStreamDecoder::ReceiveAll(const std::function<void(AVFrame*)>& onFrame)
{
    int count = 0;
    while (avcodec_receive_frame(m_ctx, m_frame) >= 0) {
        onFrame(m_frame);
        av_frame_unref(m_frame);
        ++count;
    }
    return count;
}

int ZvStreamDecoder::Decode(const AVPacket* packet, const std::function<void(AVFrame*)>& onFrame)
{
    if (!m_ctx)
        return AVERROR(EINVAL);
    // Draining twice is harmless and gives 0 frames, while a real packet gets AVERROR_EOF.
    if (m_drained)
        return packet ? AVERROR_EOF : 0;
    int count = 0;
    int ret = avcodec_send_packet(m_ctx, packet);
    if (ret == AVERROR(EAGAIN)) {
        // The decoder holds frames it wants to hand out before it takes more input.
        count += ReceiveAll(onFrame);
        ret = avcodec_send_packet(m_ctx, packet);
    }
    if (!packet)
        m_drained = true;
    count += ReceiveAll(onFrame);
    // Frames handed out outweigh an error: a refused packet after two delivered frames returns 2.
    if (ret < 0 && count == 0)
        return ret;
    return count;
}

void ZvStreamDecoder::Flush()
{
    if (m_ctx)
        avcodec_flush_buffers(m_ctx);
    m_drained = false;
}
