/*
 * Runs encoded packets through libavcodec in two steps. OpenDecoder returns an opened context that
 * the caller owns; DecodePackets feeds it and passes frames on as they come out, then drains it,
 * so the context takes no more packets unless its buffers are flushed.
 */
#include "tests/support/PacketDecoding.h"

#include <cstring>
#include <stdexcept>

extern "C" {
#include <libavutil/mem.h>
}

namespace zvtest {

zvff::CodecContextPtr OpenDecoder(AVCodecID id, const std::vector<uint8_t>& extradata)
{
    const AVCodec* codec = avcodec_find_decoder(id);
    if (!codec)
        throw std::runtime_error("no decoder");
    zvff::CodecContextPtr ctx(avcodec_alloc_context3(codec));
    if (!ctx)
        throw std::runtime_error("decoder does not open");
    if (!extradata.empty()) {
        // The context frees extradata with libavutil's allocator, and libavcodec wants zeroed
        // padding behind it, since its readers may run past the end.
        ctx->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!ctx->extradata)
            throw std::runtime_error("decoder does not open");
        memcpy(ctx->extradata, extradata.data(), extradata.size());
        ctx->extradata_size = int(extradata.size());
    }
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0)
        throw std::runtime_error("decoder does not open");
    return ctx;
}

void DecodePackets(AVCodecContext* ctx, const std::vector<std::vector<uint8_t>>& packets,
                   const std::function<void(const AVFrame&)>& onFrame)
{
    zvff::PacketPtr packet = zvff::MakePacket();
    zvff::FramePtr frame = zvff::MakeFrame();
    if (!packet || !frame)
        throw std::runtime_error("packet");
    auto drain = [&] {
        // A packet can yield no frame or several, so read until the decoder has nothing more.
        while (avcodec_receive_frame(ctx, frame.get()) == 0) {
            onFrame(*frame);
            av_frame_unref(frame.get());
        }
    };
    for (const std::vector<uint8_t>& bytes : packets) {
        if (av_new_packet(packet.get(), int(bytes.size())) < 0)
            throw std::runtime_error("packet");
        memcpy(packet->data, bytes.data(), bytes.size());
        const bool refused = avcodec_send_packet(ctx, packet.get()) < 0;
        av_packet_unref(packet.get());
        if (refused)
            throw std::runtime_error("decoder rejected a packet");
        drain();
    }
    // A null packet marks the end: frames held back for reordering or delay come out in the last
    // drain.
    avcodec_send_packet(ctx, nullptr);
    drain();
}

} // namespace zvtest
