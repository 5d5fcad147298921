/*
 * Feeds scaled pictures to a hardware H.264 encoder and collects its output on a separate thread.
 * open works out the settings, runs init once or twice, then starts the encoder and the output
 * thread. processVideoFrame only hands a picture in; it comes out later through GetEncoderData,
 * which corrects its time stamp if needed and passes it to DeliverVideo. close joins the output
 * thread before it drains the rest itself, because GetEncoderData uses m_uiLastVideoTs without a
 * lock. Machine checks and encoder creation go through ZvQsvPlatform.
 */
#include "encoder/ZvIntelQsvEncoderFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "encoder/CIntelEncoder.h"
#include "encoder/HardwareProbes.h"
#include "encoder/IVideoEncoder.h"
#include "platform/MfxDispatcherSession.h"
#include "platform/ZvCpuId.h"
#include "platform/ZvSleep.h"

#include <mfx/mfxstructures.h>

#include <algorithm>

ZvQsvPlatform ZvQsvPlatform::System()
{
    ZvQsvPlatform p;
    p.hasIntelAdapter = [] { return hwprobe::HasIntelAdapter(); };
    p.processorClass = [] { return ZvIntelQsvEncoderFilter::ProcessorClass(platform::ReadCpuIdentity()); };
    p.createEncoder = []() -> std::unique_ptr<CHWEncoder> {
        return std::make_unique<CIntelEncoder>(platform::CreateMfxDispatcherSession());
    };
    return p;
}

ZvIntelQsvEncoderFilter::ZvIntelQsvEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                                                 ZvQsvPlatform platform)
    : ZvEncoderFilter(video, audio)
    , m_platform(std::move(platform))
{
}

ZvIntelQsvEncoderFilter::~ZvIntelQsvEncoderFilter()
{
    // Must run while this class's members still exist: the output thread uses them, and destroying
    // a std::thread that is still joinable ends the program.
    Stop();
    m_pEncoder.reset();
}

// Looks the model up for family 6 only: model 58 gives 3, and a model in no row, such as 94, gives
// 7. An unlisted model therefore escapes the size limit in init; one that needs the limit has to
// be in rows 1 to 3.
int ZvIntelQsvEncoderFilter::ProcessorClass(const platform::CpuIdentity& cpu)
{
    if (cpu.vendor != "GenuineIntel" || cpu.family != 6)
        return 0;
    struct Models {
        int cls;
        std::initializer_list<unsigned> models;
    };
    static const Models table[] = {
        {1, {28, 38, 39, 53, 54}}, {2, {42, 45}}, {3, {58, 62}}, {4, {55, 74, 77, 90, 93}}, {5, {76}},
        {6, {60, 63, 69, 70}},
    };
    for (const Models& row : table)
        if (std::find(row.models.begin(), row.models.end(), cpu.model) != row.models.end())
            return row.cls;
    return 7;
}

int32_t ZvIntelQsvEncoderFilter::ProfileCode(const std::string& profile)
{
    if (profile == "baseline")
        return 66;
    if (profile == "main")
        return 77;
    return 100;
}

// Starts from nothing on each call, so open can call it again after a failure: the encoder left by
// a failed Init is dropped, and Stop is called only on one whose Init succeeded. An empty
// hasIntelAdapter or createEncoder makes it fail; an empty processorClass counts as class 0.
bool ZvIntelQsvEncoderFilter::init(int32_t fps, int32_t width, int32_t height, const std::string& profile,
                                   int32_t kbps, int32_t gopSeconds, int32_t targetUsage, bool retry, bool cbr)
{
    if (m_pEncoder) {
        if (m_bInitialised)
            m_pEncoder->Stop();
        m_pEncoder.reset();
    }
    m_bInitialised = false;
    if (!m_platform.hasIntelAdapter || !m_platform.hasIntelAdapter())
        return false;

    const int cls = m_platform.processorClass ? m_platform.processorClass() : 0;
    if (cls <= 3) {
        const unsigned w = unsigned(width), h = unsigned(height);
        // Tested before the single sides so that the log names both: 2560x1440 ends here,
        // 2560x1080 at the width test and 1080x1920 at the height test.
        if (w > 1920 && h > 1200) {
            ZVLOG_WARNING("QSV: Output resolution of %ux%u exceeds the maximum of 1920x1200 supported by QuickSync on "
                          "Sandy Bridge and Ivy Bridge based processors",
                          w, h);
            return false;
        }
        if (w > 1920) {
            ZVLOG_WARNING("QSV: Output resolution width of %u exceeds the maximum of 1920 supported by QuickSync on "
                          "Sandy Bridge and Ivy Bridge based processors",
                          w);
            return false;
        }
        if (h > 1200) {
            ZVLOG_WARNING("QSV: Output resolution height of %u exceeds the maximum of 1200 supported by QuickSync on "
                          "Sandy Bridge and Ivy Bridge based processors",
                          h);
            return false;
        }
    }

    m_params = IntelEncodeParams{};
    m_params.targetUsage = (targetUsage >= 1 && targetUsage <= 7) ? targetUsage : 1;
    m_params.codecId = MFX_CODEC_AVC;
    m_params.colourFourCC = MFX_FOURCC_YV12;
    m_params.picStruct = MFX_PICSTRUCT_PROGRESSIVE;
    m_params.width = width;
    m_params.height = height;
    m_params.frameRate = fps;
    m_params.bitRateKbps = kbps;
    m_params.profile = ProfileCode(profile);
    m_params.gopSeconds = gopSeconds;
    m_params.dstWidth = width;
    m_params.dstHeight = height;
    // Pictures reach the adapter through system memory on this platform.
    m_params.memoryType = IntelEncodeParams::kSystemMemory;
    m_params.useHardware = true;
    m_params.asyncDepth = 4;
    // With the arguments open passes, this value and the retry flag are all that differ between
    // the first and the second attempt.
    m_params.rateControl = retry ? 4 : 1;
    m_params.retry = retry;
    m_params.cbr = cbr;

    m_pEncoder = m_platform.createEncoder ? m_platform.createEncoder() : nullptr;
    if (!m_pEncoder)
        return false;
    m_bInitialised = m_pEncoder->Init(m_params);
    return m_bInitialised;
}

bool ZvIntelQsvEncoderFilter::open()
{
    const int32_t kbps = m_videoParam.BitRate / 1000;
    // Whole seconds, rounded down: 2500 ms gives 2, while 900 ms gives 0 and so becomes 6.
    int32_t gopSeconds = m_videoParam.KeyFrameInterval / 1000;
    if (gopSeconds < 1)
        gopSeconds = 6;
    const int32_t targetUsage = m_videoParam.ZeroLatency ? 7 : 1;
    // The filter's own copy of the setting always asks for the quality limits: constant bit rate.
    const bool cbr = true;
    if (!init(m_videoParam.Fps, m_videoParam.Width, m_videoParam.Height, m_videoParam.H264Profile, kbps, gopSeconds,
              targetUsage, false, cbr) &&
        !init(m_videoParam.Fps, m_videoParam.Width, m_videoParam.Height, m_videoParam.H264Profile, kbps, gopSeconds,
              targetUsage, true, true)) {
        ZVLOG_WARNING("open Intel Encoder failed.");
        return false;
    }
    if (m_bInitialised)
        m_pEncoder->Start();
    if (!OpenAudioCodec())
        return false;
    // Set before the thread starts, since that thread uses it without a lock. With 0 as the last
    // stamp, a first picture stamped 0 leaves as 1.
    m_uiLastVideoTs = 0;
    m_outputThread = std::thread(&ZvIntelQsvEncoderFilter::OutputLoop, this);
    return true;
}

bool ZvIntelQsvEncoderFilter::close()
{
    // OutputLoop ends only once StopRequested is true, so this join waits for that. Afterwards the
    // calling thread can collect the tail without competing for pictures.
    if (m_outputThread.joinable())
        m_outputThread.join();
    if (m_pEncoder && m_bInitialised) {
        // The pictures still inside the encoder come out now, before the codecs go.
        m_pEncoder->Stop();
        while (GetEncoderData()) {
        }
    }
    return ZvEncoderFilter::close();
}

// A result of 1 means the picture was handed over, not that it has been encoded; 0 means there is
// no encoder.
int32_t ZvIntelQsvEncoderFilter::processVideoFrame(ZvFrameHolder& frame)
{
    if (!m_pEncoder)
        return 0;
    Scale(frame, m_outputPicture);
    m_pEncoder->InputFrame(std::make_unique<HWEncodeBuffer>(m_outputPicture->m_pData, m_outputPicture->m_iLength,
                                                            int64_t(frame->m_uiTimestamp)));
    return 1;
}

void ZvIntelQsvEncoderFilter::OutputLoop()
{
    // Each pass takes at most one picture, so a backlog shrinks by one every 3 ms or so, and what
    // is left at the end falls to close.
    while (!StopRequested()) {
        platform::Sleep(3);
        GetEncoderData();
    }
}

bool ZvIntelQsvEncoderFilter::GetEncoderData()
{
    HWEncodeBufferPtr buffer = m_pEncoder ? m_pEncoder->GetOutput() : nullptr;
    if (!buffer)
        return false;
    // Millisecond stamps compared in serial arithmetic, so the clock's wrap is no step back.
    uint32_t ts = uint32_t(buffer->timestamp);
    // The signed difference decides: after 1000, a stamp of 990 gives -10 and leaves as 1001,
    // while after 0xFFFFFFFE a stamp of 3 gives 5 and passes unchanged.
    if (static_cast<int32_t>(ts - m_uiLastVideoTs) <= 0) {
        ZVLOG_WARNING_REPEATED("intel encoder error, %d, %d", int(m_uiLastVideoTs), int(ts));
        ts = m_uiLastVideoTs + 1;
    }
    m_uiLastVideoTs = ts;

    ZvEncodedVideo encoded;
    encoded.key = buffer->frameType == kKeyFrameType;
    encoded.length = buffer->length;
    // From here the buffer no longer frees the bytes; the raw pointer in encoded is their only
    // owner.
    encoded.data = buffer->data.release();
    encoded.pts = ts;
    // No stop check in the AAC loop: the tail collected at close takes the sound due by it.
    DeliverVideo(encoded, true);
    return true;
}
