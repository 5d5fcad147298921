/*
 * Turns interleaved 16-bit PCM into AAC units with ADTS headers. After a successful open, encode
 * stages the input and cuts whole codec frames from it; encodeFrame converts each one to planar
 * float and submits it, then collectPackets takes whatever the codec has ready. A running sample
 * count stamps the frames, which is how each unit's position in the input is known later. flush
 * submits the remainder and ends the stream, after which open is needed before more input.
 */
#include "encoder/FaacEncoder.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace {

constexpr int kAdtsHeaderBytes = 7;
constexpr int kAacLcObjectType = 2;

// ADTS sampling_frequency_index of a rate, -1 when AAC has none.
int SampleRateIndex(int rate)
{
    // The position in this table is the index itself, so the order must not change: 48000 gives 3
    // and 44100 gives 4.
    static const int kRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                 22050, 16000, 12000, 11025, 8000,  7350};
    for (int i = 0; i < int(sizeof kRates / sizeof kRates[0]); ++i)
        if (kRates[i] == rate)
            return i;
    return -1;
}

// The layouts the codec accepts, in the order of WAV-interleaved input.
AVChannelLayout LayoutFor(int channels)
{
    // The default case stands for six channels, since open has already refused counts outside 1 to
    // 6.
    switch (channels) {
    case 1: return AV_CHANNEL_LAYOUT_MONO;
    case 2: return AV_CHANNEL_LAYOUT_STEREO;
    case 3: return AV_CHANNEL_LAYOUT_SURROUND;
    case 4: return AV_CHANNEL_LAYOUT_4POINT0;
    case 5: return AV_CHANNEL_LAYOUT_5POINT0_BACK;
    default: return AV_CHANNEL_LAYOUT_5POINT1_BACK;
    }
}

// frameLength counts the header as well as the payload and is spread over three bytes. For 44100
// Hz stereo with 300 payload bytes it is 307: h[2] is 0x50, h[3] is 0x80, h[4] is 38 (307 / 8) and
// h[5] is 0x7F, holding the remainder 3 in its top bits.
void WriteAdtsHeader(uint8_t* h, int rateIndex, int channels, int frameLength)
{
    h[0] = 0xFF;
    h[1] = 0xF1;  // MPEG-4, layer 0, no CRC
    h[2] = uint8_t(((kAacLcObjectType - 1) << 6) | (rateIndex << 2) | ((channels >> 2) & 1));
    h[3] = uint8_t(((channels & 3) << 6) | ((frameLength >> 11) & 3));
    h[4] = uint8_t((frameLength >> 3) & 0xFF);
    h[5] = uint8_t(((frameLength & 7) << 5) | 0x1F);  // buffer fullness 0x7FF: variable rate
    h[6] = 0xFC;
}

} // namespace

FaacEncoder::~FaacEncoder() { close(); }

int32_t FaacEncoder::BandwidthFor(int32_t sampleRate, int32_t bitRate)
{
    // At 44100 Hz, 64000 bit/s gives min(22050, 12000) = 12000, while 128000 bit/s gives 20000.
    // The test for zero or less must come before the lower bound, which would otherwise turn such
    // a result into a positive bandwidth.
    int32_t b = std::min(sampleRate / 2, bitRate / 8 + 4000);
    if (b <= 0)
        return 0;
    b = std::max(b, (sampleRate + 255) / 256);
    return std::min(b, 20000);
}

bool FaacEncoder::open(int32_t sampleRate, int32_t channels, int32_t bitRate)
{
    ZVLOG_WARNING("iSampleRate : %d , iChannels : %d , iBitRate : %d", sampleRate, channels, bitRate);
    // Releases an earlier codec, so an object can be opened again. If a check below fails, the
    // context stays null and encode and flush do nothing.
    close();
    m_iSampleRate = sampleRate;
    m_iChannels = channels;
    m_iBitRate = bitRate;

    if (channels < 1 || channels > 6)
        return false;
    m_iSampleRateIndex = SampleRateIndex(sampleRate);
    if (m_iSampleRateIndex < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec)
        return false;

    m_pContext = avcodec_alloc_context3(codec);
    if (!m_pContext)
        return false;
    m_pContext->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_pContext->sample_rate = sampleRate;
    m_pContext->ch_layout = LayoutFor(channels);
    m_pContext->bit_rate = bitRate;
    m_pContext->profile = FF_PROFILE_AAC_LOW;
    m_pContext->cutoff = BandwidthFor(sampleRate, bitRate);
    // One tick is one sample per channel, the unit m_llNextPts counts in.
    m_pContext->time_base = AVRational{1, sampleRate};
    if (avcodec_open2(m_pContext, codec, nullptr) < 0) {
        close();
        return false;
    }
    // A frame size of 0 would make m_iFrameBytes 0, and the loop in encode would then never end.
    if (m_pContext->frame_size <= 0) {
        fprintf(stderr, "Unable to get the encoder info\n");
        close();
        return false;
    }

    m_pFrame = av_frame_alloc();
    m_pPacket = av_packet_alloc();
    if (!m_pFrame || !m_pPacket) {
        close();
        return false;
    }
    // Format, sample count and layout must be set before av_frame_get_buffer, which sizes the
    // planes from them.
    m_pFrame->format = AV_SAMPLE_FMT_FLTP;
    m_pFrame->nb_samples = m_pContext->frame_size;
    m_pFrame->sample_rate = sampleRate;
    if (av_channel_layout_copy(&m_pFrame->ch_layout, &m_pContext->ch_layout) < 0 ||
        av_frame_get_buffer(m_pFrame, 0) < 0) {
        close();
        return false;
    }
    m_iFrameBytes = channels * m_pContext->frame_size * 2;
    m_llNextPts = 0;
    m_staging.reserve(size_t(m_iFrameBytes) * 4);
    return true;
}

int32_t FaacEncoder::encode(const uint8_t* pcm, int32_t length, EncodedAudioFrameList& frames)
{
    if (!m_pContext || !pcm || length <= 0)
        return 0;
    m_staging.insert(m_staging.end(), pcm, pcm + length);

    // Whole frames are read in place and removed with one erase after the loop, so the remainder
    // moves only once. With stereo and 1024-sample frames a frame is 4096 bytes: 10000 staged
    // bytes yield two frames and leave 1808.
    size_t consumed = 0;
    while (m_staging.size() - consumed >= size_t(m_iFrameBytes)) {
        encodeFrame(m_staging.data() + consumed, m_pContext->frame_size, frames);
        consumed += size_t(m_iFrameBytes);
    }
    m_staging.erase(m_staging.begin(), m_staging.begin() + long(consumed));
    return 0;
}

void FaacEncoder::flush(EncodedAudioFrameList& frames)
{
    if (!m_pContext)
        return;
    // encode leaves less than one codec frame staged, so the rest fits the frame's planes. Bytes
    // that do not fill a sample for every channel are dropped: 1810 stereo bytes give 452 samples
    // and lose 2.
    const int frameBytes = m_iChannels * 2;
    const int staged = frameBytes > 0 ? int(m_staging.size()) / frameBytes : 0;
    if (staged > 0)
        encodeFrame(m_staging.data(), staged, frames);
    m_staging.clear();
    // A null frame tells the codec that the input has ended, and it then hands out the units it
    // was holding back.
    if (avcodec_send_frame(m_pContext, nullptr) == 0)
        collectPackets(frames);
}

void FaacEncoder::encodeFrame(const uint8_t* pcm, int samples, EncodedAudioFrameList& frames)
{
    // The codec may still hold a reference to the samples of the previous frame; in that case this
    // gives the frame a new buffer instead of overwriting them.
    if (av_frame_make_writable(m_pFrame) < 0) {
        fprintf(stderr, "Encoding failed\n");
        return;
    }
    const auto* in = reinterpret_cast<const int16_t*>(pcm);
    for (int c = 0; c < m_iChannels; ++c) {
        auto* out = reinterpret_cast<float*>(m_pFrame->extended_data[c]);
        for (int i = 0; i < samples; ++i) {
            int16_t s;
            // Channel c of sample i lies at i * channels + c: the right channel of stereo sample 3
            // is element 7.
            memcpy(&s, in + i * m_iChannels + c, sizeof s);  // PCM blocks need not be aligned
            out[i] = float(s) / 32768.0f;
        }
    }
    m_pFrame->nb_samples = samples;
    m_pFrame->pts = m_llNextPts;
    m_llNextPts += samples;
    if (avcodec_send_frame(m_pContext, m_pFrame) < 0) {
        fprintf(stderr, "Encoding failed\n");
        return;
    }
    collectPackets(frames);
}

void FaacEncoder::collectPackets(EncodedAudioFrameList& frames)
{
    // One submitted frame may yield no packet or several, so this reads until the codec has none
    // ready.
    while (avcodec_receive_packet(m_pContext, m_pPacket) == 0) {
        const int total = m_pPacket->size + kAdtsHeaderBytes;
        // The total must stay below 8192, so a payload of up to 8184 bytes passes; empty or larger
        // packets are skipped.
        if (m_pPacket->size > 0 && total < (1 << 13)) {  // the ADTS length field has 13 bits
            auto frame = std::make_shared<EncodedAudioFrame>();
            frame->data = new uint8_t[total];
            WriteAdtsHeader(frame->data, m_iSampleRateIndex, m_iChannels, total);
            memcpy(frame->data + kAdtsHeaderBytes, m_pPacket->data, size_t(m_pPacket->size));
            frame->length = total;
            frame->channels = m_iChannels;
            frame->sampleRate = m_iSampleRate;
            frame->bitsPerSample = 16;
            frame->timestamp = 0;
            frame->samplePosition = m_pPacket->pts != AV_NOPTS_VALUE ? m_pPacket->pts : 0;
            frames.push_back(std::move(frame));
        }
        av_packet_unref(m_pPacket);
    }
}

// May be called repeatedly and on a half-opened object: the libav free functions accept null and
// reset the pointers, which IsOpen and encode rely on.
void FaacEncoder::close()
{
    ZVLOG_WARNING("m_pstFaacEncoder : close");
    avcodec_free_context(&m_pContext);
    av_frame_free(&m_pFrame);
    av_packet_free(&m_pPacket);
    m_staging.clear();
    m_staging.shrink_to_fit();
    m_iFrameBytes = 0;
}
