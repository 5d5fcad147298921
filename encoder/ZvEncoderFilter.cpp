#include "encoder/ZvEncoderFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "encoder/AacPacket.h"
#include "encoder/AacTimestamps.h"
#include "encoder/FaacEncoder.h"
#include "encoder/PcmResample.h"
#include "framework/FFmpegAudioResampler.h"
#include "framework/ZvPixelFormat.h"
#include "encoder/IVideoEncoder.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <libyuv/convert.h>

namespace {

// True when `ts` comes after `last` (none yet: -1). Packets carry 32-bit millisecond stamps:
// compared in serial arithmetic, so the clock's wrap neither stalls the encoder nor holds
// audio back behind video.
bool IsLater(uint32_t ts, int64_t last)
{
    return last < 0 || static_cast<int32_t>(ts - static_cast<uint32_t>(last)) > 0;
}

} // namespace

std::atomic<uint64_t> ZvEncoderFilter::s_droppedPictures{0};

uint64_t ZvEncoderFilter::DroppedPictures()
{
    return s_droppedPictures.load(std::memory_order_relaxed);
}

void ZvEncoderFilter::CountDroppedPicture()
{
    s_droppedPictures.fetch_add(1, std::memory_order_relaxed);
}

ZvEncoderFilter::ZvEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio)
    : ZvFilter(false)
    , m_videoParam(video)
    , m_audioParam(audio)
    , m_iWidth(video.Width)
    , m_iHeight(video.Height)
    , m_iChromaStride(video.Width / 2)
    , m_iLumaSize(video.Width * video.Height)
    , m_iPictureSize(video.Width * video.Height * 3 / 2)
    , m_iEncoderType(video.EncoderType)
    , m_pResampler(std::make_unique<FFmpegAudioResampler>())
{
    // Copy construction keeps the encoder type the factory wrote; the rest is the setting's.
    m_outputPicture = CreateFrameHolder();
    m_outputPicture->m_iMediaType = ZV_MEDIA_VIDEO;
    m_outputPicture->m_iWidth = m_iWidth;
    m_outputPicture->m_iHeight = m_iHeight;
    m_outputPicture->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    m_outputPicture->m_iPictureKind = ZV_PICTURE_YUV;
    m_outputPicture->AllocData(std::max(m_iPictureSize, 0));
}

ZvEncoderFilter::~ZvEncoderFilter()
{
    // Members stop the workers in their own destructors; this only guards against a forgotten one.
    m_bStop = true;
    JoinWorkers();
}

// ------------------------------------------------------------------------------------------
// Start / Stop
// ------------------------------------------------------------------------------------------

int ZvEncoderFilter::Start()
{
    if (m_bRunning)
        return 0;
    m_bStop = false;
    m_bAudioFinished = false;
    {
        std::lock_guard<std::mutex> a(m_audioMutex);
        std::lock_guard<std::mutex> v(m_videoMutex);
        // A restart is a new timeline: the clock may have wrapped, the source may have changed.
        m_llLastAudioTs = -1;
        m_llLastVideoTs = -1;
        m_llDrainMarkTs = -1;
    }
    m_llLastSentVideoTs = -1;
    m_llLastTakenVideoTs = -1;
    m_iCodecDelayed = 0;
    m_llSamplesFed = 0;
    if (!open()) {
        // Nothing runs on codecs that did not open: report the failure instead of a silent encoder.
        // (the member's open has logged the cause)
        close();
        return -1;
    }
    m_bRunning = true;
    if (!m_audioThread.joinable())
        m_audioThread = std::thread(&ZvEncoderFilter::AudioWorker, this);
    if (!m_videoThread.joinable())
        m_videoThread = std::thread(&ZvEncoderFilter::VideoWorker, this);
    m_bRegistered = true;
    return ZvFilter::Start();
}

int ZvEncoderFilter::Stop()
{
    // What was fed is encoded to the end: the workers take what is queued, then flush the codecs
    // (x264's held-back pictures, the AAC tail) to the outputs, and end.
    const bool wasRunning = m_bRunning.exchange(false);  // InputData refuses from here on
    if (wasRunning && m_audioThread.joinable() && m_videoThread.joinable()) {
        m_bFinishing = true;
        m_audioEvent.Set();
        m_videoEvent.Set();
        JoinWorkers();
        m_bFinishing = false;
    }
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    if (m_bRegistered) {
        ZvFilter::Stop();
        m_bRegistered = false;
    }
    m_bStop = true;
    m_videoEvent.Set();
    m_audioEvent.Set();
    JoinWorkers();
    if (wasRunning)
        close();
    // Frames that raced in while the workers stopped must not reach the next run.
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    return 0;
}

void ZvEncoderFilter::JoinWorkers()
{
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (m_audioThread.joinable())
        m_audioThread.join();
}

bool ZvEncoderFilter::IsRunning() { return m_bRunning.load(); }

// ------------------------------------------------------------------------------------------
// Input and workers
// ------------------------------------------------------------------------------------------

int ZvEncoderFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || !m_bRunning)
        return -1;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        // Sound is taken however many pictures wait: it is small, and sound refused is a gap
        // heard in the push and the recordings, where every later sound would sit that much
        // earlier against its picture in a recording that times its sound by the sample count.
        std::lock_guard<std::mutex> a(m_audioMutex);
        if (IsLater(frame->m_uiTimestamp, m_llLastAudioTs)) {
            m_llLastAudioTs = frame->m_uiTimestamp;
            // A private copy: resampling replaces the bytes, and other filters may hold the frame.
            m_audioQueue.PushBack(CopyFrameHolder(frame));
        } else {
            ZVLOG_WARNING_REPEATED("Audio Encoder error");
        }
        m_audioEvent.Set();
        return 0;
    }

    std::lock_guard<std::mutex> v(m_videoMutex);
    if (m_videoQueue.TotalBytes() > kMaxQueuedVideoBytes) {
        // The encoder does not keep up with the pictures (a machine short of processor time):
        // the outputs lose this one. Said, so that a push missing pictures has its cause logged.
        ZVLOG_WARNING_REPEATED("the encoder is behind: a picture is dropped (%d pictures wait to be encoded)",
                               int(m_videoQueue.Count()));
        CountDroppedPicture();
        return -1;
    }
    if (IsLater(frame->m_uiTimestamp, m_llLastVideoTs)) {
        m_llLastVideoTs = frame->m_uiTimestamp;
        // Only read here: shared, not copied. A picture that has its I420 form at hand queues
        // that (the encoder's own layout, and less than half the bytes of BGRA), counted as the
        // picture it was handed: the limit holds back as many pictures either way, so a lagging
        // encoder does not let more than the limit's worth of pictures pile up.
        const uint64_t handed = frame->m_iLength > 0 ? uint64_t(frame->m_iLength) : 0;
        m_videoQueue.PushBack(I420FormOf(frame), handed);
    } else {
        ZVLOG_WARNING_REPEATED("Video Encoder error");
    }
    m_videoEvent.Set();
    return 0;
}

void ZvEncoderFilter::AudioWorker()
{
    bool idle = false;
    while (!m_bStop) {
        if (idle)
            m_audioEvent.Wait(kIdleWaitMs);
        ZvFrameHolder frame;
        {
            std::lock_guard<std::mutex> a(m_audioMutex);
            frame = m_audioQueue.PopFront();
            if (frame && m_bDrain)
                --m_iAudioDrainCount;
        }
        idle = !frame;
        if (frame) {
            processAudioFrame(frame);
        } else if (m_bFinishing) {
            flushAudio();
            m_bAudioFinished = true;
            m_videoEvent.Set();
            return;
        }
    }
}

void ZvEncoderFilter::VideoWorker()
{
    bool idle = false;
    while (!m_bStop) {
        if (idle)
            m_videoEvent.Wait(kIdleWaitMs);
        ZvFrameHolder frame;
        {
            std::lock_guard<std::mutex> v(m_videoMutex);
            frame = m_videoQueue.PopFront();
            if (frame && m_bDrain)
                --m_iVideoDrainCount;
        }
        idle = !frame;
        if (frame) {
            processVideoFrame(frame);
            m_iCodecDelayed = DelayedPictures();
            m_llLastTakenVideoTs = frame->m_uiTimestamp;
        } else if (m_bFinishing && m_bAudioFinished) {
            // Every AAC unit is pending by now: the held-back pictures take theirs along.
            flushVideo();
            return;
        }
    }
}

// ------------------------------------------------------------------------------------------
// Drain accounting
// ------------------------------------------------------------------------------------------

void ZvEncoderFilter::SetDrain(bool drain)
{
    std::lock_guard<std::mutex> a(m_audioMutex);
    std::lock_guard<std::mutex> v(m_videoMutex);
    m_bDrain = drain;
    m_iAudioDrainCount = drain ? m_audioQueue.Count() : 0;
    m_iVideoDrainCount = drain ? m_videoQueue.Count() : 0;
    // The codec holds pictures back: drained means the newest picture accepted so far has left
    // as a packet, not only that the queues have been taken.
    m_llDrainMarkTs = drain ? m_llLastVideoTs : -1;
}

bool ZvEncoderFilter::IsDrained()
{
    std::lock_guard<std::mutex> a(m_audioMutex);
    std::lock_guard<std::mutex> v(m_videoMutex);
    if (m_iAudioDrainCount > 0 || m_iVideoDrainCount > 0)
        return false;
    if (m_llDrainMarkTs < 0)
        return true;
    auto reached = [this](int64_t ts) { return ts >= 0 && !IsLater(static_cast<uint32_t>(m_llDrainMarkTs), ts); };
    return reached(m_llLastTakenVideoTs.load()) && (m_iCodecDelayed.load() == 0 || reached(m_llLastSentVideoTs.load()));
}

// ------------------------------------------------------------------------------------------
// Codecs
// ------------------------------------------------------------------------------------------

bool ZvEncoderFilter::OpenAudioCodec()
{
    m_pAudioCodec = std::make_unique<FaacEncoder>();
    if (!m_pAudioCodec->open(m_audioParam.SampleRate, m_audioParam.Channels, m_audioParam.Bitrate)) {
        ZVLOG_WARNING("open FaacEncoder failed.");
        return false;
    }
    return true;
}

bool ZvEncoderFilter::close()
{
    m_pAudioCodec.reset();
    m_timestamps.Reset();
    m_aacLateness = AacInputLateness{};
    std::lock_guard<std::mutex> p(m_pendingMutex);
    m_pendingAudio.clear();
    m_llPendingBytes = 0;
    return true;
}

// ------------------------------------------------------------------------------------------
// Audio
// ------------------------------------------------------------------------------------------

int32_t ZvEncoderFilter::resampleAudio(ZvFrameHolder& frame)
{
    return ResamplePcmFrame(*m_pResampler, *frame, m_audioParam.SampleRate, m_audioParam.Channels);
}

int32_t ZvEncoderFilter::processAudioFrame(ZvFrameHolder& frame)
{
    if (resampleAudio(frame) != 0) {
        ZVLOG_WARNING_REPEATED("resampleAudio failed.");
        return -1;
    }
    if (!m_pAudioCodec)
        return -1;
    EncodedAudioFrameList units;
    const int64_t position = m_llSamplesFed;
    m_pAudioCodec->encode(frame->m_pData, frame->m_iLength, units);
    m_llSamplesFed += frame->m_iLength / std::max(2 * m_audioParam.Channels, 1);
    if (units.empty())
        return 0;

    StampAacUnits(m_timestamps, units, frame->m_uiTimestamp, position, m_audioParam.SampleRate, kAacReanchorMs, m_aacLateness);
    KeepPending(units);
    return 0;
}

void ZvEncoderFilter::KeepPending(EncodedAudioFrameList& units)
{
    std::lock_guard<std::mutex> p(m_pendingMutex);
    for (auto& unit : units) {
        m_llPendingBytes += unit->length;
        m_pendingAudio.push_back(std::move(unit));
    }
}

void ZvEncoderFilter::flushAudio()
{
    if (!m_pAudioCodec)
        return;
    EncodedAudioFrameList units;
    m_pAudioCodec->flush(units);
    StampAacTail(m_timestamps, units);
    KeepPending(units);
}

int ZvEncoderFilter::PendingPictures()
{
    std::lock_guard<std::mutex> v(m_videoMutex);
    return int(m_videoQueue.Count());
}

int ZvEncoderFilter::PendingSound()
{
    std::lock_guard<std::mutex> a(m_audioMutex);
    return int(m_audioQueue.Count());
}

int ZvEncoderFilter::PendingAudioCount()
{
    std::lock_guard<std::mutex> p(m_pendingMutex);
    return int(m_pendingAudio.size());
}

// ------------------------------------------------------------------------------------------
// Delivery
// ------------------------------------------------------------------------------------------

void ZvEncoderFilter::DeliverVideo(const ZvEncodedVideo& encoded, bool evenWhenStopping)
{
    ZvFrameHolder packet = CreateFrameHolder();
    packet->m_iMediaType = ZV_MEDIA_VIDEO;
    packet->m_iWidth = m_iWidth;
    packet->m_iHeight = m_iHeight;
    packet->m_uiTimestamp = static_cast<uint32_t>(encoded.pts);
    packet->m_bKeyFrame = encoded.key;
    packet->AllocData(encoded.length);
    if (encoded.length > 0)
        memcpy(packet->m_pData, encoded.data, size_t(encoded.length));
    OutputData(packet);
    m_llLastSentVideoTs = packet->m_uiTimestamp;
    DeliverPendingAudio(&packet->m_uiTimestamp, evenWhenStopping);
}

void ZvEncoderFilter::DeliverPendingAudio(const uint32_t* notLaterThan, bool evenWhenStopping)
{
    while (evenWhenStopping || !StopRequested()) {
        EncodedAudioFramePtr unit;
        {
            std::lock_guard<std::mutex> p(m_pendingMutex);
            if (m_pendingAudio.empty() ||
                (notLaterThan &&
                 IsLater(static_cast<uint32_t>(m_pendingAudio.front()->timestamp), int64_t(*notLaterThan))))
                break;
            unit = std::move(m_pendingAudio.front());
            m_pendingAudio.pop_front();
            m_llPendingBytes -= unit->length;
        }
        ZvFrameHolder audio = MakeAacPacket(*unit, m_audioParam.SampleRate);
        OutputData(audio);
    }
}

void ZvEncoderFilter::OutputData(ZvFrameHolder& packet)
{
    DeliverToNextLocked(packet);
}

// ------------------------------------------------------------------------------------------
// Scale
// ------------------------------------------------------------------------------------------

bool ZvEncoderFilter::IsEncodeSizeI420(const CFrameHolder& in) const
{
    return in.m_iPixelFormat == ZV_PIXFMT_YUV420P && in.m_iWidth == m_iWidth && in.m_iHeight == m_iHeight &&
           in.m_pData && m_iPictureSize > 0 && in.m_iLength >= m_iPictureSize;
}

bool ZvEncoderFilter::ScaleFast(const CFrameHolder& in, CFrameHolder& out)
{
    if (in.m_iWidth != m_iWidth || in.m_iHeight != m_iHeight)
        return false;
    uint8_t* y = out.m_pData;
    uint8_t* u = y + m_iLumaSize;
    uint8_t* v = u + m_iLumaSize / 4;
    switch (in.m_iPixelFormat) {
    case ZV_PIXFMT_YUV420P:
        memcpy(out.m_pData, in.m_pData, size_t(std::min(in.m_iLength, m_iPictureSize)));
        return true;
    case ZV_PIXFMT_BGRA:
        // libyuv's "ARGB" is BGRA in memory order.
        return libyuv::ARGBToI420(in.m_pData, m_iWidth * 4, y, m_iWidth, u, m_iChromaStride, v, m_iChromaStride,
                                  m_iWidth, m_iHeight) == 0;
    case ZV_PIXFMT_YUYV422:
        return libyuv::YUY2ToI420(in.m_pData, m_iWidth * 2, y, m_iWidth, u, m_iChromaStride, v, m_iChromaStride,
                                  m_iWidth, m_iHeight) == 0;
    default:
        return false;
    }
}

void ZvEncoderFilter::Scale(const ZvFrameHolder& inHolder, ZvFrameHolder& outHolder)
{
    if (!inHolder || !inHolder->m_pData || m_iPictureSize <= 0)
        return;
    if (!outHolder)
        outHolder = CreateFrameHolder();
    if (outHolder->m_iLength != m_iPictureSize || !outHolder->m_pData)
        outHolder->AllocData(m_iPictureSize);
    const CFrameHolder& in = *inHolder;
    CFrameHolder& out = *outHolder;

    const AVPixelFormat format = ZvCachedScaler::SourceFormat(in.m_iPixelFormat);
    if (!ZvHoldsWholePicture(in, format)) {
        ZVLOG_WARNING_REPEATED("unreadable picture: %dx%d, format %d, %d bytes", in.m_iWidth, in.m_iHeight,
                      in.m_iPixelFormat, in.m_iLength);
        return;
    }
    if (ScaleFast(in, out))
        return;

    // Fit inside the encode size, keeping the aspect ratio.
    const double ratioH = double(m_iHeight) / in.m_iHeight;
    const double ratioW = double(m_iWidth) / in.m_iWidth;
    double r = std::max(ratioH, ratioW);
    int32_t m = int32_t(in.m_iWidth * r);
    int32_t l = int32_t(in.m_iHeight * r);
    if (m > m_iWidth || l > m_iHeight) {
        r = std::min(ratioH, ratioW);
        m = int32_t(in.m_iWidth * r);
        l = int32_t(in.m_iHeight * r);
    }
    if (m <= 0 || l <= 0)
        return;

    const ZvCachedScaler::Result result = m_scaler.Scale(in, format, m, l);
    if (result != ZvCachedScaler::Result::kDone) {
        ZVLOG_WARNING_REPEATED("%s", ZvCachedScaler::FailureText(result));
        return;
    }
    uint8_t* const* scaled = m_scaler.Planes();
    const int* scaledLinesize = m_scaler.Linesizes();

    // Letterbox: black around the fitted picture, which sits centred.
    uint8_t* y = out.m_pData;
    uint8_t* u = y + m_iLumaSize;
    uint8_t* v = u + m_iLumaSize / 4;
    memset(y, 0, size_t(m_iLumaSize));
    memset(u, 128, size_t(m_iPictureSize - m_iLumaSize));
    const int32_t x0 = (m_iWidth - m) / 2;
    const int32_t y0 = (m_iHeight - l) / 2;
    for (int32_t row = 0; row < l; ++row)
        memcpy(y + (y0 + row) * m_iWidth + x0, scaled[0] + row * scaledLinesize[0], size_t(m));
    if (l >= 2) {
        for (int32_t row = 0; row < l / 2; ++row) {
            const int32_t offset = (y0 / 2 + row) * m_iChromaStride + x0 / 2;
            memcpy(u + offset, scaled[1] + row * scaledLinesize[1], size_t(m / 2));
            memcpy(v + offset, scaled[2] + row * scaledLinesize[2], size_t(m / 2));
        }
    }
}
