/*
 * Encodes video and audio on two worker threads, each fed by its own queue and woken by its own
 * event. InputData copies frames into the queues; VideoThread scales each picture and gives it to
 * the codec, whose callback leads through OnEncoded to DeliverEncoded, where key pictures get
 * their parameter sets before DeliverVideo sends them on. Start opens the codecs before any worker
 * exists, and Stop joins both workers before it closes them, so the codecs are not closed under a
 * running worker. m_bRunning and m_bFlushingTail decide whether encoded pictures are delivered or
 * dropped.
 */
#include "encoder/ZvNvencEncoderFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "encoder/CNvEncoder.h"

#include <cstring>

namespace {

// True when `ts` comes after `last` (none yet: -1), in serial arithmetic on 32-bit stamps.
bool IsLater(uint32_t ts, int64_t last)
{
    // Equal stamps are not later. Across the wrap, last 0xFFFFFFF0 and ts 0x10 differ by 32, so ts
    // counts as later. The 64-bit last keeps -1 apart from the real stamp 0xFFFFFFFF.
    return last < 0 || static_cast<int32_t>(ts - static_cast<uint32_t>(last)) > 0;
}

} // namespace

ZvNvencEncoderFilter::ZvNvencEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                                           DriverLoader loader)
    : ZvEncoderFilter(video, audio)
    , m_loader(std::move(loader))
{
    ZVLOG_WARNING("ZvNvencEncoderFilter created");
}

ZvNvencEncoderFilter::~ZvNvencEncoderFilter()
{
    Stop();
    ZVLOG_WARNING("ZvNvencEncoderFilter del");
}

// ------------------------------------------------------------------------------------------
// Start / Stop
// ------------------------------------------------------------------------------------------

int ZvNvencEncoderFilter::Start()
{
    if (m_bRunning)
        return 0;
    if (!open()) {
        // open may have failed halfway, with the video codec open and the audio codec not, so
        // whatever it did create is released here.
        close();
        ZVLOG_WARNING("ZvNvencEncoderFilter start failed.");
        return -1;
    }
    // An earlier Stop leaves this true; unless it is cleared before the threads start, both
    // workers would quit at once.
    m_bStop = false;
    {
        std::lock_guard<std::mutex> a(m_audioMutex);
        m_llLastAudioTs = -1;  // a new timeline
    }
    // Set before the workers start, because DeliverEncoded drops pictures while this is false.
    m_bRunning = true;
    m_videoThread = std::thread(&ZvNvencEncoderFilter::VideoThread, this);
    m_audioThread = std::thread(&ZvNvencEncoderFilter::AudioThread, this);
    m_bRegistered = true;
    const int result = ZvFilter::Start();
    ZVLOG_WARNING("ZvNvencEncoderFilter start sucess.");
    return result;
}

int ZvNvencEncoderFilter::Stop()
{
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    m_bStop = true;
    // The exchange lets just one call close the codecs: a repeated Stop, or the one in the
    // destructor, finds false and skips that part. So does a Stop after a failed Start, which has
    // already closed them.
    const bool wasRunning = m_bRunning.exchange(false);
    m_audioEvent.Set();
    m_videoEvent.Set();
    if (m_audioThread.joinable())
        m_audioThread.join();
    if (m_videoThread.joinable())
        m_videoThread.join();
    if (wasRunning) {
        // The codec's tail is delivered while it closes.
        m_bFlushingTail = true;
        close();
        m_bFlushingTail = false;
    }
    if (m_bRegistered) {
        ZvFilter::Stop();
        m_bRegistered = false;
    }
    // An InputData call that saw m_bRunning still true may have queued a frame after the first
    // Clear; this removes it before a later Start could encode it.
    m_audioQueue.Clear();
    m_videoQueue.Clear();
    return 0;
}

bool ZvNvencEncoderFilter::IsRunning() { return m_bRunning.load(); }

// ------------------------------------------------------------------------------------------
// Input and workers
// ------------------------------------------------------------------------------------------

int ZvNvencEncoderFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || !m_bRunning)
        return -1;
    if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
        std::lock_guard<std::mutex> v(m_videoMutex);
        // Tested before the new frame is added, so the queue can pass the limit by one frame
        // before the next is refused.
        if (m_videoQueue.TotalBytes() > kMaxQueuedVideoBytes) {
            CountDroppedPicture();
            return -1;
        }
        m_videoQueue.PushBack(CopyFrameHolder(frame));
        m_videoEvent.Set();
        return 0;
    }
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        std::lock_guard<std::mutex> a(m_audioMutex);
        if (m_audioQueue.TotalBytes() > kMaxQueuedAudioBytes)
            return -1;
        // A frame that is not later is logged and dropped, yet the caller still gets 0; -1 is kept
        // for a full queue, a stopped filter, or a null or unsupported frame.
        if (IsLater(frame->m_uiTimestamp, m_llLastAudioTs)) {
            m_llLastAudioTs = frame->m_uiTimestamp;
            m_audioQueue.PushBack(CopyFrameHolder(frame));
        } else {
            ZVLOG_WARNING_REPEATED("Audio Encoder error");
        }
        m_audioEvent.Set();
        return 0;
    }
    return -1;
}

void ZvNvencEncoderFilter::VideoThread()
{
    ZVLOG_WARNING("VideoThread start.");
    while (!m_bStop) {
        ZvFrameHolder frame;
        {
            std::lock_guard<std::mutex> v(m_videoMutex);
            frame = m_videoQueue.PopFront();
            // Counted under the same lock as the pop, so SetDrain cannot take its count between
            // the two. The count falls when a frame is taken, before it is encoded.
            if (frame && m_bDrain)
                --m_iVideoDrainCount;
        }
        if (!frame) {
            m_videoEvent.Wait(10);
            continue;
        }
        processVideoFrame(frame);
    }
    ZVLOG_WARNING("VideoThread quit.");
}

void ZvNvencEncoderFilter::AudioThread()
{
    ZVLOG_WARNING("audiothread start.");
    while (!m_bStop) {
        ZvFrameHolder frame;
        {
            std::lock_guard<std::mutex> a(m_audioMutex);
            frame = m_audioQueue.PopFront();
        }
        if (!frame) {
            m_audioEvent.Wait(10);
            continue;
        }
        processAudioFrame(frame);
    }
    ZVLOG_WARNING("audiothread quit.");
}

void ZvNvencEncoderFilter::SetDrain(bool drain)
{
    std::lock_guard<std::mutex> v(m_videoMutex);
    m_bDrain = drain;
    // Counts only the frames waiting now. With 5 queued, the fifth pop brings it to 0; frames
    // added later go behind them, and their pops take it below 0, which is why IsDrained tests for
    // <= 0.
    m_iVideoDrainCount = drain ? m_videoQueue.Count() : 0;
}

bool ZvNvencEncoderFilter::IsDrained()
{
    std::lock_guard<std::mutex> v(m_videoMutex);
    return m_iVideoDrainCount <= 0;
}

// ------------------------------------------------------------------------------------------
// Codecs
// ------------------------------------------------------------------------------------------

bool ZvNvencEncoderFilter::open()
{
    platform::NvidiaDriverCalls driver;
    // Without a driver m_pVideoCodec stays null, and the next test fails before it can call open
    // on it.
    if (m_loader && m_loader(driver))
        m_pVideoCodec = std::make_unique<CNvEncoder>(driver);
    if (!m_pVideoCodec ||
        !m_pVideoCodec->open(m_videoParam.Width, m_videoParam.Height, m_videoParam.Fps, m_videoParam.BitRate,
                             m_videoParam.KeyFrameInterval, m_videoParam.H264Profile, m_videoParam.ZeroLatency,
                             m_videoParam.QualityLimits)) {
        ZVLOG_WARNING("open ZvNvencEncoderFilter failed.");
        return false;
    }
    m_pVideoCodec->SetOutputCallback(&ZvNvencEncoderFilter::OnEncoded, this);
    // Parameter sets belong to one stream; old ones must not be put in front of the new stream's
    // key pictures.
    m_parameterSets.clear();
    return OpenAudioCodec();
}

bool ZvNvencEncoderFilter::close()
{
    if (m_pVideoCodec) {
        // Closing hands out the remaining pictures through OnEncoded, so it comes before the
        // reset, and before the base class closes the audio codec that supplies the AAC due by
        // them.
        m_pVideoCodec->close();
        m_pVideoCodec.reset();
    }
    return ZvEncoderFilter::close();
}

int32_t ZvNvencEncoderFilter::processVideoFrame(ZvFrameHolder& frame)
{
    if (!m_pVideoCodec)
        return 0;
    Scale(frame, m_outputPicture);
    uint8_t* base = m_outputPicture->m_pData;
    ZvVideoPicture picture;
    picture.planes[0] = base;
    picture.planes[1] = base + m_iLumaSize;
    // The three planes lie end to end in one buffer. With a luma size of 921600, a chroma stride
    // of 640 and a height of 720, the second starts at 921600 and the third at 921600 + 640 * 360
    // = 1152000.
    picture.planes[2] = base + m_iLumaSize + m_iChromaStride * (m_iHeight / 2);
    picture.strides[0] = m_iWidth;
    picture.strides[1] = m_iChromaStride;
    picture.strides[2] = m_iChromaStride;
    picture.planeCount = 3;
    picture.pts = frame->m_uiTimestamp;
    ZvEncodedVideo unused;
    return m_pVideoCodec->encode(picture, unused) == 0 ? 1 : 0;
}

// ------------------------------------------------------------------------------------------
// Encoded pictures
// ------------------------------------------------------------------------------------------

int ZvNvencEncoderFilter::OnEncoded(uint8_t* data, int32_t length, int64_t pts, void* context)
{
    // Takes ownership at once, so a picture that DeliverEncoded drops is freed too. The bytes must
    // come from new[], as the unique_ptr frees them with delete[].
    static_cast<ZvNvencEncoderFilter*>(context)->DeliverEncoded(std::unique_ptr<uint8_t[]>(data), length, pts);
    return 0;
}

void ZvNvencEncoderFilter::DeliverEncoded(std::unique_ptr<uint8_t[]> data, int32_t length, int64_t pts)
{
    if (!(m_bRunning || m_bFlushingTail) || !data || length <= 0)
        return;  // stopped, or a picture the codec could not hand out
    const uint8_t* bytes = data.get();

    bool sps = false, pps = false;
    int32_t idr = -1;
    // Looks for the start code 00 00 01 and reads the NAL unit type from the low five bits of the
    // next byte: 0x67 gives 7 (SPS), 0x68 gives 8 (PPS), 0x65 gives 5 (IDR slice). The bound of 4
    // keeps bytes[i + 3] inside the data, and the scan stops at the first IDR slice because the
    // sets come before it.
    for (int32_t i = 0; length - i >= 4; ++i) {
        if (bytes[i] != 0 || bytes[i + 1] != 0 || bytes[i + 2] != 1)
            continue;
        const int type = bytes[i + 3] & 0x1F;
        if (type == 7)
            sps = true;
        else if (type == 8)
            pps = true;
        else if (type == 5) {
            idr = i;
            break;
        }
    }

    ZvEncodedVideo encoded;
    encoded.pts = pts;
    if (sps && pps) {
        // The bytes before the IDR slice are the parameter sets; a zero just before its
        // three-byte start code belongs to the slice's four-byte start code.
        int32_t headerEnd = 0;
        // With the IDR start code found at 30 and a zero at 29, the header is bytes 0 to 28, so 29
        // bytes are saved.
        if (idr >= 0)
            headerEnd = (idr > 0 && bytes[idr - 1] == 0) ? idr - 1 : idr;
        m_parameterSets.assign(bytes, bytes + headerEnd);
        encoded.key = true;
        encoded.length = length;
        encoded.data = data.release();
    } else if (idr >= 0) {
        encoded.key = true;
        // A saved copy of 29 bytes and a picture of 5000 make a new buffer of 5029; the codec's
        // own buffer is freed on return. With nothing saved, the picture is copied unchanged.
        encoded.length = int32_t(m_parameterSets.size()) + length;
        encoded.data = new uint8_t[size_t(encoded.length)];
        if (!m_parameterSets.empty())
            memcpy(encoded.data, m_parameterSets.data(), m_parameterSets.size());
        memcpy(encoded.data + m_parameterSets.size(), bytes, size_t(length));
    } else {
        encoded.key = false;
        encoded.length = length;
        encoded.data = data.release();
    }
    DeliverVideo(encoded);
}
