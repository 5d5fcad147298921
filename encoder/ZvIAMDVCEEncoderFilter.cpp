/*
 * Encodes pictures and sound on one thread fed by one queue, in place of the base's two workers.
 * InputData admits frames; encoderLoop takes them in turn, sending sound to the base's
 * processAudioFrame and pictures through Scale (BGRA), NV12 conversion and the VCE encoder to
 * DeliverOutput, which passes packets to the base's DeliverVideo. The codecs are opened, used and
 * closed on that thread, so Start waits for its answer and Stop joins it before clearing the
 * queue.
 */
#include "encoder/ZvIAMDVCEEncoderFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "encoder/IVideoEncoder.h"
#include "framework/ZvPixelFormat.h"

#include <libyuv/convert_from_argb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The signed difference survives the 32-bit wrap: after 4294967290, a stamp of 5 differs by 11 and
// counts as later. An equal stamp does not, and a negative `last` means nothing has been accepted
// yet.
bool IsLater(uint32_t ts, int64_t last)
{
    return last < 0 || static_cast<int32_t>(ts - static_cast<uint32_t>(last)) > 0;
}

} // namespace

ZvIAMDVCEEncoderFilter::ZvIAMDVCEEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio)
    : ZvEncoderFilter(video, audio)
{
    m_bgraPicture = CreateFrameHolder();
    m_bgraPicture->m_iMediaType = ZV_MEDIA_VIDEO;
    m_bgraPicture->m_iWidth = m_iWidth;
    m_bgraPicture->m_iHeight = m_iHeight;
    m_bgraPicture->m_iPixelFormat = ZV_PIXFMT_BGRA;
    m_bgraPicture->m_iPictureKind = ZV_PICTURE_RGB32;
    m_bgraPicture->AllocData(std::max(m_iWidth * m_iHeight * 4, 0));
}

ZvIAMDVCEEncoderFilter::~ZvIAMDVCEEncoderFilter()
{
    Stop();
}

// Either dimension can select matrix 1: 1280x720 does by its width and 1024x600 by its height,
// while 720x576 gets 6.
ZvVceColour ZvIAMDVCEEncoderFilter::ColourFor(int32_t width, int32_t height)
{
    ZvVceColour colour;
    colour.fullRange = 0;
    colour.primaries = 1;
    colour.transfer = 13;
    colour.matrix = (width >= 1280 || height > 576) ? 1 : 6;
    return colour;
}

// Whole seconds, rounded down: 2500 ms gives 2, and anything under 1000 ms, negatives included,
// gives 0.
int32_t ZvIAMDVCEEncoderFilter::KeyFrameSeconds(int32_t intervalMs)
{
    const int32_t seconds = intervalMs / 1000;
    return seconds < 1 ? 0 : seconds;
}

// ------------------------------------------------------------------------------------------
// Start / Stop
// ------------------------------------------------------------------------------------------

int ZvIAMDVCEEncoderFilter::Start()
{
    if (m_bRunning)
        return 0;
    m_bStop = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_llLastAudioTs = -1;  // a new timeline
    }
    // The codecs open on the encoding thread; its answer decides what Start reports.
    m_opened = std::promise<bool>();
    // A promise can be fulfilled only once, hence a fresh one for each Start; its future is taken
    // before the thread that sets the value exists.
    std::future<bool> opened = m_opened.get_future();
    m_thread = std::thread(&ZvIAMDVCEEncoderFilter::encoderLoop, this);
    if (!opened.get()) {
        m_bStop = true;
        // After a failed open the thread skips its loop and runs close, so an encoder created
        // before the audio codec failed is released by the time this returns.
        m_thread.join();
        return -1;
    }
    // Set only once the codecs are open; until then InputData refuses frames.
    m_bRunning = true;
    m_bRegistered = true;
    return ZvFilter::Start();
}

// Frames still queued are discarded, not encoded, because the loop tests m_bStop before each Take.
// The join comes before leaving the registry since close, on the encoding thread, still delivers
// the encoder's last pictures.
int ZvIAMDVCEEncoderFilter::Stop()
{
    m_bStop = true;
    m_queue.Wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_bRegistered) {
        ZvFilter::Stop();
        m_bRegistered = false;
    }
    m_bRunning = false;
    m_queue.Clear();
    return 0;
}

bool ZvIAMDVCEEncoderFilter::IsRunning() { return m_bRunning.load(); }

// ------------------------------------------------------------------------------------------
// Input and the encoding thread
// ------------------------------------------------------------------------------------------

int ZvIAMDVCEEncoderFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || !m_bRunning || m_bStop)
        return -1;
    bool stale = false;
    // The rule runs under the queue's own lock and takes m_mutex inside it, so code holding
    // m_mutex must not call into m_queue, or the two threads could deadlock.
    const int result = m_queue.Offer(frame, [&](ZvFrameQueue& queued) {
        // Counts what already waits, so the frame that crosses the limit is still queued and a
        // later one is refused.
        if (queued.TotalBytes() > kMaxQueuedVideoBytes) {
            if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
                CountDroppedPicture();
            return ZvEncoderInputQueue::Admission::kRefuse;
        }
        if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
            std::lock_guard<std::mutex> lock(m_mutex);
            stale = !IsLater(frame->m_uiTimestamp, m_llLastAudioTs);
            if (stale)
                return ZvEncoderInputQueue::Admission::kDrop;
            // Recorded only past the size check, so a refused frame does not move the last stamp
            // forward.
            m_llLastAudioTs = frame->m_uiTimestamp;
        }
        return ZvEncoderInputQueue::Admission::kQueue;
    });
    if (stale)
        ZVLOG_WARNING_REPEATED("Audio Encoder error");
    return result;
}

void ZvIAMDVCEEncoderFilter::encoderLoop()
{
    const bool opened = open();
    // Must be reached on failure too, as Start blocks on this value.
    m_opened.set_value(opened);
    while (opened && !m_bStop) {
        ZvFrameHolder frame = m_queue.Take();
        if (!frame) {
            m_queue.Wait(10);
            continue;
        }
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
            processVideoFrame(frame);
        else
            processAudioFrame(frame);
    }
    close();
}

void ZvIAMDVCEEncoderFilter::SetDrain(bool drain)
{
    m_queue.SetDrain(drain);
}

bool ZvIAMDVCEEncoderFilter::IsDrained()
{
    return m_queue.IsDrained();
}

// ------------------------------------------------------------------------------------------
// Codecs
// ------------------------------------------------------------------------------------------

bool ZvIAMDVCEEncoderFilter::open()
{
    const ZvVceColour colour = ColourFor(m_videoParam.Width, m_videoParam.Height);
    m_encoder.reset(CreateVceEncoder(m_videoParam.Fps, m_videoParam.Width, m_videoParam.Height, 8,
                                     m_videoParam.H264Profile, false, &colour, m_videoParam.BitRate / 1000,
                                     m_videoParam.BitRate / 1000, false, nullptr, true,
                                     KeyFrameSeconds(m_videoParam.KeyFrameInterval), m_videoParam.ZeroLatency, true));
    if (!m_encoder) {
        ZVLOG_WARNING("create VCE encoder failed.");
        return false;
    }
    return OpenAudioCodec();
}

bool ZvIAMDVCEEncoderFilter::close()
{
    if (m_encoder) {
        // The end of the stream: the pictures the plug-in still holds go out before it is released.
        m_encoder->ops->encode(m_encoder.get(), nullptr);
        // Each call yields one finished picture, which DeliverOutput frees.
        while (ZvVceBuffer* output = m_encoder->ops->get_output(m_encoder.get()))
            DeliverOutput(output);
        m_encoder.reset();
    }
    // Comes last because it empties the pending AAC list that the deliveries above draw from.
    return ZvEncoderFilter::close();
}

int32_t ZvIAMDVCEEncoderFilter::processVideoFrame(ZvFrameHolder& frame)
{
    if (!m_encoder || !m_bgraPicture->m_pData)
        return 0;
    // Scale writes only the area the picture covers, and nothing for an unreadable one. Clearing
    // first keeps the borders black and stops the previous picture from showing through.
    memset(m_bgraPicture->m_pData, 0, size_t(m_bgraPicture->m_iLength));
    Scale(frame, m_bgraPicture);

    // NV12: the Y plane, then rows of interleaved U and V pairs.
    const int32_t chromaPairs = (m_iWidth + 1) / 2;
    // Halves round up so odd sizes keep their last column and row. For 1280x720 the length is
    // 921600 + 640 * 360 * 2 = 1382400 bytes.
    const int32_t chromaRows = (m_iHeight + 1) / 2;
    const int32_t length = m_iWidth * m_iHeight + chromaPairs * chromaRows * 2;
    auto* picture = static_cast<ZvVceBuffer*>(malloc(sizeof(ZvVceBuffer)));
    auto* bytes = static_cast<uint8_t*>(malloc(size_t(length)));
    // Freeing null does nothing, so this covers either allocation failing.
    if (!picture || !bytes) {
        free(picture);
        free(bytes);
        return 0;
    }
    // libyuv's ARGB is B, G, R, A in memory order, which matches the BGRA picture.
    libyuv::ARGBToNV12(m_bgraPicture->m_pData, m_iWidth * 4, bytes, m_iWidth, bytes + m_iLumaSize, chromaPairs * 2,
                       m_iWidth, m_iHeight);
    picture->data = bytes;
    picture->length = length;
    picture->timestamp = frame->m_uiTimestamp;
    picture->flag = 0;
    m_encoder->ops->encode(m_encoder.get(), picture);

    ZvVceBuffer* output = m_encoder->ops->get_output(m_encoder.get());
    // Having no output yet is normal while the encoder holds pictures back; close collects those
    // left at the end.
    if (!output)
        return 0;
    DeliverOutput(output);
    return 1;
}

// Takes ownership of `output`: the bytes are copied so both buffers can be freed before delivery.
// An empty output is freed but not sent, so sound due by its time waits for a later packet.
void ZvIAMDVCEEncoderFilter::DeliverOutput(ZvVceBuffer* output)
{
    ZvEncodedVideo encoded;
    encoded.key = output->flag != 0;
    encoded.pts = uint32_t(output->timestamp & 0xFFFFFFFF);
    if (output->data && output->length > 0) {
        encoded.length = output->length;
        encoded.data = new uint8_t[size_t(output->length)];
        memcpy(encoded.data, output->data, size_t(output->length));
    }
    free(output->data);
    free(output);
    if (encoded.length > 0)
        DeliverVideo(encoded);
}

// ------------------------------------------------------------------------------------------
// Scale (to BGRA)
// ------------------------------------------------------------------------------------------

void ZvIAMDVCEEncoderFilter::Scale(const ZvFrameHolder& inHolder, ZvFrameHolder& outHolder)
{
    const int32_t outBytes = m_iWidth * m_iHeight * 4;
    if (!inHolder || !inHolder->m_pData || outBytes <= 0)
        return;
    if (!outHolder)
        outHolder = CreateFrameHolder();
    if (outHolder->m_iLength != outBytes || !outHolder->m_pData)
        outHolder->AllocData(outBytes);
    const CFrameHolder& in = *inHolder;
    uint8_t* out = outHolder->m_pData;

    const AVPixelFormat format = ZvCachedScaler::SourceFormat(in.m_iPixelFormat);
    if (!ZvHoldsWholePicture(in, format)) {
        ZVLOG_WARNING_REPEATED("unreadable picture: %dx%d, format %d, %d bytes", in.m_iWidth, in.m_iHeight,
                      in.m_iPixelFormat, in.m_iLength);
        return;
    }
    if (in.m_iPixelFormat == ZV_PIXFMT_BGRA && in.m_iWidth == m_iWidth && in.m_iHeight == m_iHeight) {
        memcpy(out, in.m_pData, size_t(outBytes));
        return;
    }

    // The smaller ratio makes both sides fit: 720x576 into 1280x720 gives min(1.25, 1.78) = 1.25,
    // hence 900x720.
    const double r = std::min(double(m_iHeight) / in.m_iHeight, double(m_iWidth) / in.m_iWidth);
    const int32_t m = std::min(int32_t(in.m_iWidth * r), m_iWidth);
    const int32_t l = std::min(int32_t(in.m_iHeight * r), m_iHeight);
    // An extremely thin picture can round down to nothing: 4000x1 into 1280x720 gives a height of
    // 0.
    if (m <= 0 || l <= 0)
        return;
    const ZvCachedScaler::Result scaled = m_scaler.Scale(in, format, m, l);
    if (scaled != ZvCachedScaler::Result::kDone) {
        ZVLOG_WARNING_REPEATED("%s", ZvCachedScaler::FailureText(scaled));
        return;
    }
    // Centres the picture: 900 wide in 1280 leaves 190 pixels on the left, so rows start 760 bytes
    // in.
    uint8_t* origin = out + (size_t((m_iHeight - l) / 2) * m_iWidth + size_t((m_iWidth - m) / 2)) * 4;
    // Copied row by row because the scaler's line size and the output's row length can differ;
    // BGRA is packed, so plane 0 holds it all.
    for (int32_t row = 0; row < l; ++row)
        memcpy(origin + size_t(row) * m_iWidth * 4, m_scaler.Planes()[0] + row * m_scaler.Linesizes()[0], size_t(m) * 4);
}
