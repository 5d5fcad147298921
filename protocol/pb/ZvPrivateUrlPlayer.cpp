/*
 * Turns queued H.264 and audio packets into I420 pictures and PCM blocks on two threads, one for
 * each medium. The receiver calls InitDecode to open both decoders and start the threads, and
 * PushPacket to fill the lists. Each loop takes a packet, wraps it for FFmpeg, drains its decoder
 * and passes the results through Deliver to the channel's input filter. The decode threads use the
 * decoders and converters without a lock, so code that frees or resets these must join the threads
 * first, as InitDecode and the destructor do.
 */
#include "protocol/pb/ZvPrivateUrlPlayer.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/ZvUrlMask.h"
#include "framework/ZVInputFilter.h"
#include "input/ZvAudioConverter.h"
#include "input/ZvFFmpegPtr.h"
#include "input/ZvPictureConverter.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvSleep.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <bitset>
#include <cstring>

namespace {

// InitDecode answers -5 above these limits, before the values are cast to int for FFmpeg.
constexpr uint32_t kMaxChannels = 8;
constexpr uint32_t kMaxSampleRate = 384000;

// A packet carrying a copy of the frame's bytes, stamped with its millisecond time.
zvff::PacketPtr ToPacket(const ZvFrameHolder& frame)
{
    zvff::PacketPtr packet = zvff::MakePacket();
    // av_new_packet also allocates the zeroed padding that FFmpeg's decoders may read past the
    // data, which the frame's own buffer need not have. An empty frame is refused here, since an
    // empty packet would tell the decoder that the stream has ended.
    if (!packet || frame->m_iLength <= 0 || av_new_packet(packet.get(), frame->m_iLength) < 0)
        return nullptr;
    memcpy(packet->data, frame->m_pData, static_cast<size_t>(frame->m_iLength));
    packet->pts = frame->m_uiTimestamp;
    packet->dts = AV_NOPTS_VALUE;
    return packet;
}

} // namespace

ZvPrivateUrlPlayer::ZvPrivateUrlPlayer(const ZvInputSourceInfo& info, int32_t channelIndex)
    : m_stSourceInfo(info),
      m_uiIndex(channelIndex),
      m_strPath(info.m_strPath),
      m_pictureConverter(std::make_unique<ZvPictureConverter>(ZvPictureConverter::Target::I420,
                                                              ZvPictureConverter::Quality::Point)),
      m_audioConverter(std::make_unique<ZvAudioConverter>())
{
}

ZvPrivateUrlPlayer::~ZvPrivateUrlPlayer()
{
    // Set before the mutex is taken, so an InitDecode that gets the mutex first either returns at
    // its m_bStop check or starts threads whose loops end at once. The lists are emptied last,
    // when no decode thread is left to take from them.
    m_bStop = true;
    {
        std::lock_guard<std::mutex> threads(m_threadMutex);
        StopThreads();
        avcodec_free_context(&m_pVideoCodec);
        avcodec_free_context(&m_pAudioCodec);
        m_pictureConverter->Reset();
        m_audioConverter->Reset();
    }
    ClearMsgList();
}

void ZvPrivateUrlPlayer::StopThreads()
{
    // The caller holds m_threadMutex. A loop sees the flag after the packet in hand, so the join
    // waits for at most that one decode. The flag must be cleared again after both joins, or the
    // threads of the next InitDecode would end immediately.
    m_bThreadStop = true;
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_audioThread.joinable())
        m_audioThread.join();
    m_bThreadStop = false;
    m_bDecoding = false;
}

int ZvPrivateUrlPlayer::InitDecode(uint32_t videoCodeType, uint32_t audioCodeType, uint32_t audioChannels,
                                   uint32_t audioSampleRate, uint32_t audioBitRate, uint32_t audioChannelLayout,
                                   uint32_t audioProfile)
{
    Q_UNUSED(videoCodeType); // the stream is always H.264
    std::lock_guard<std::mutex> threads(m_threadMutex);
    // Parameters that come again (after a reconnect) replace the decoders.
    StopThreads();
    avcodec_free_context(&m_pVideoCodec);
    avcodec_free_context(&m_pAudioCodec);
    m_pictureConverter->Reset();
    m_audioConverter->Reset();
    if (m_bStop)
        return -1;

    const AVCodec* h264 = avcodec_find_decoder(AV_CODEC_ID_H264);
    if (!h264)
        return -1;
    zvff::CodecContextPtr video(avcodec_alloc_context3(h264));
    if (!video)
        return -2;
    // With one thread the decoder runs on VideoLoop's thread and adds no frame-threading delay.
    // The time base of 1/1000 matches the millisecond pts that ToPacket sets.
    video->thread_count = 1;
    video->pkt_timebase = AVRational{1, 1000};
    AVDictionary* options = nullptr;
    av_dict_set(&options, "preset", "ultrafast", 0);
    av_dict_set(&options, "tune", "zerolatency", 0);
    const int opened = avcodec_open2(video.get(), h264, &options);
    // Frees the entries the open left in the dictionary, and comes before the check so that a
    // failed open does not leak them.
    av_dict_free(&options);
    if (opened < 0)
        return -3;

    // The stream says which FFmpeg decoder its sound needs; an identifier FFmpeg does not
    // know finds none.
    const AVCodec* audioCodec = avcodec_find_decoder(static_cast<AVCodecID>(audioCodeType));
    // An identifier can name a known decoder of another medium; H.264's own, for instance, is
    // found but refused here with -4.
    if (!audioCodec || audioCodec->type != AVMEDIA_TYPE_AUDIO)
        return -4;
    if (audioChannels == 0 || audioChannels > kMaxChannels || audioSampleRate == 0 || audioSampleRate > kMaxSampleRate)
        return -5;
    zvff::CodecContextPtr audio(avcodec_alloc_context3(audioCodec));
    if (!audio)
        return -5;
    audio->codec_type = AVMEDIA_TYPE_AUDIO;
    // A mask is used only if it has one bit per channel. Mask 0x3 has two bits and fits 2
    // channels; with 1 channel it is ignored and FFmpeg's default layout for 1 channel is taken.
    if (audioChannelLayout != 0 && std::bitset<32>(audioChannelLayout).count() == audioChannels)
        av_channel_layout_from_mask(&audio->ch_layout, audioChannelLayout);
    else
        av_channel_layout_default(&audio->ch_layout, static_cast<int>(audioChannels));
    audio->sample_fmt = AV_SAMPLE_FMT_S16;
    audio->sample_rate = static_cast<int>(audioSampleRate);
    audio->bit_rate = audioBitRate;
    audio->profile = static_cast<int>(audioProfile);
    audio->strict_std_compliance = FF_COMPLIANCE_EXPERIMENTAL;
    audio->pkt_timebase = AVRational{1, 1000};
    if (avcodec_open2(audio.get(), audioCodec, nullptr) < 0)
        return -6;

    // The members change only when both decoders are open; on an earlier return the smart pointers
    // free what was made and both members stay null. They must be set before the threads start,
    // because the loops use them without a check.
    m_pVideoCodec = video.release();
    m_pAudioCodec = audio.release();
    m_bDecoding = true;
    m_audioThread = std::thread(&ZvPrivateUrlPlayer::AudioLoop, this);
    m_videoThread = std::thread(&ZvPrivateUrlPlayer::VideoLoop, this);
    return 0;
}

void ZvPrivateUrlPlayer::PushPacket(const ZvFrameHolder& packet)
{
    if (!packet)
        return;
    if (packet->m_iMediaType == ZV_MEDIA_VIDEO) {
        // The size is read under the lock but acted on after it: ClearMsgList locks m_videoMutex
        // itself, and locking it twice on one thread would deadlock. The 201st waiting picture
        // empties both lists, so the sound queued alongside goes too.
        bool full;
        {
            std::lock_guard<std::mutex> lock(m_videoMutex);
            m_videoList.append(packet);
            full = m_videoList.size() > kMaxVideoPackets;
        }
        if (full)
            ClearMsgList();
    } else if (packet->m_iMediaType == ZV_MEDIA_AUDIO) {
        std::lock_guard<std::mutex> lock(m_audioMutex);
        m_audioList.append(packet);
        // Nobody decodes (the decoders never opened): the oldest sound goes.
        while (m_audioList.size() > kMaxAudioPackets)
            m_audioList.removeFirst();
    }
}

void ZvPrivateUrlPlayer::ClearMsgList()
{
    ZVLOG_WARNING("clear msglist");
    {
        std::lock_guard<std::mutex> lock(m_videoMutex);
        m_videoList.clear();
    }
    std::lock_guard<std::mutex> lock(m_audioMutex);
    m_audioList.clear();
}

int ZvPrivateUrlPlayer::VideoPacketCount()
{
    std::lock_guard<std::mutex> lock(m_videoMutex);
    return m_videoList.size();
}

int ZvPrivateUrlPlayer::AudioPacketCount()
{
    std::lock_guard<std::mutex> lock(m_audioMutex);
    return m_audioList.size();
}

ZvFrameHolder ZvPrivateUrlPlayer::TakeFirst(QList<ZvFrameHolder>& list, std::mutex& mutex)
{
    std::lock_guard<std::mutex> lock(mutex);
    // Test and removal share one lock, so a ClearMsgList in between cannot empty the list under
    // takeFirst. An empty holder means that nothing waits.
    return list.isEmpty() ? ZvFrameHolder() : list.takeFirst();
}

void ZvPrivateUrlPlayer::VideoLoop()
{
    while (!m_bStop && !m_bThreadStop) {
        ZvFrameHolder packet = TakeFirst(m_videoList, m_videoMutex);
        if (!packet) {
            platform::Sleep(1);
            continue;
        }
        DecodeVideo(packet);
    }
}

void ZvPrivateUrlPlayer::AudioLoop()
{
    while (!m_bStop && !m_bThreadStop) {
        ZvFrameHolder packet = TakeFirst(m_audioList, m_audioMutex);
        if (!packet) {
            platform::Sleep(1);
            continue;
        }
        DecodeAudio(packet);
    }
}

void ZvPrivateUrlPlayer::Deliver(ZvFrameHolder frame)
{
    // StopDelivery does not wait for a call already past this check. Such a call is over only once
    // the decode threads are joined, which the player's destructor does.
    if (!m_bDeliver)
        return;
    if (ZVInputFilter* input = m_stSourceInfo.m_pInputFilter)
        input->InputData(frame);
}

void ZvPrivateUrlPlayer::DecodeVideo(const ZvFrameHolder& packet)
{
    zvff::PacketPtr pkt = ToPacket(packet);
    zvff::FramePtr picture = zvff::MakeFrame();
    if (!pkt || !picture || avcodec_send_packet(m_pVideoCodec, pkt.get()) < 0)
        return;
    // One packet may yield no picture or several. The loop ends when the decoder wants more input,
    // which leaves it ready for the next packet.
    while (avcodec_receive_frame(m_pVideoCodec, picture.get()) >= 0) {
        const int width = picture->width;
        const int height = picture->height;
        // The converter follows the pictures' size and format, so a stream that changes them
        // gets a matching one.
        std::unique_ptr<uint8_t[]> data = m_pictureConverter->Convert(picture.get(), width, height);
        if (data) {
            ZvFrameHolder frame = CreateFrameHolder();
            frame->m_iMediaType = ZV_MEDIA_VIDEO;
            frame->m_iWidth = width;
            frame->m_iHeight = height;
            // The frame takes over the buffer; the unique_ptr no longer frees it.
            frame->m_pData = data.release();
            frame->m_iLength = ZvPictureConverter::BufferSize(ZvPictureConverter::Target::I420, width, height);
            frame->m_iPictureKind = ZV_PICTURE_YUV;
            frame->m_iPixelFormat = ZV_PIXFMT_YUV420P;
            // Prefers the time FFmpeg worked out for this picture, which may stem from an earlier
            // packet than the one just sent; the current packet's time is the fallback.
            frame->m_uiTimestamp = static_cast<uint32_t>(
                picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : packet->m_uiTimestamp);
            frame->m_llChannel = m_uiIndex;
            ZVPlayerFilter* player = m_stSourceInfo.m_pPlayerFilter;
            const int64_t queued = player ? player->GetVideoQueueSpan() : 0;
            // The limit is applied after decoding because later pictures may refer to this one.
            // With m_iBufferMs at 300, a queue of 299 ms still takes the picture and one of 300 ms
            // drops it.
            if (queued < m_stSourceInfo.m_iBufferMs)
                Deliver(frame);
        }
        av_frame_unref(picture.get());
    }
}

int ZvPrivateUrlPlayer::resampleAudio(const AVFrame* frame, ZvFrameHolder& out, int& produced)
{
    ZvAudioConverter::Block pcm = m_audioConverter->Convert(frame);
    produced = pcm.samples;
    // Success means at least one sample. Without any, the result is -1 and `out` stays untouched;
    // a Failure of None then logs nothing, as the resampler may merely be holding samples back.
    if (pcm.samples > 0) {
        out->m_pData = pcm.data.release();
        out->m_iLength = pcm.bytes;
        return 0;
    }
    // The masked copy must live in a variable, since the log calls below take a pointer into it.
    const QByteArray path = MaskUrl(m_strPath).toUtf8();
    switch (m_audioConverter->LastFailure()) {
    case ZvAudioConverter::Failure::None:
        break; // nothing came out of the resampler yet
    case ZvAudioConverter::Failure::Layout:
        ZVLOG_WARNING_REPEATED("av_get_default_channel_layout error m_uiIndex : %d , m_strPath : %s", m_uiIndex, path.constData());
        break;
    case ZvAudioConverter::Failure::Init:
        ZVLOG_WARNING_REPEATED("swr_init error m_uiIndex : %d , m_strPath : %s", m_uiIndex, path.constData());
        break;
    case ZvAudioConverter::Failure::Convert:
        ZVLOG_WARNING_REPEATED("swr_convert error m_uiIndex : %d , m_strPath : %s", m_uiIndex, path.constData());
        break;
    }
    return -1;
}

void ZvPrivateUrlPlayer::DecodeAudio(const ZvFrameHolder& packet)
{
    zvff::PacketPtr pkt = ToPacket(packet);
    zvff::FramePtr block = zvff::MakeFrame();
    if (!pkt || !block || avcodec_send_packet(m_pAudioCodec, pkt.get()) < 0)
        return;
    while (avcodec_receive_frame(m_pAudioCodec, block.get()) >= 0) {
        ZvFrameHolder frame = CreateFrameHolder();
        int produced = 0;
        // A block without samples is skipped and the drain goes on, so one failed conversion does
        // not hold up later blocks.
        if (resampleAudio(block.get(), frame, produced) == 0) {
            frame->m_iMediaType = ZV_MEDIA_AUDIO;
            frame->m_iAudioChannels = ZvAudioConverter::kChannels;
            frame->m_iSampleRate = ZvAudioConverter::kSampleRate;
            frame->m_iSampleBits = ZvAudioConverter::kSampleBits;
            frame->m_uiTimestamp = static_cast<uint32_t>(
                block->best_effort_timestamp != AV_NOPTS_VALUE ? block->best_effort_timestamp : packet->m_uiTimestamp);
            frame->m_llChannel = m_uiIndex;
            Deliver(frame);
        }
        av_frame_unref(block.get());
    }
}
