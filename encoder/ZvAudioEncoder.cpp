/*
 * Encodes audio on its own thread: InputData queues frames, encoderLoop takes them one by one, and
 * processAudioFrame resamples, encodes, stamps and delivers the resulting units. Start opens the
 * codec before the thread exists and Stop joins the thread before closing it, so the codec, the
 * time stamp state and the sample count need no lock. Frames still queued at Stop are dropped.
 */
#include "encoder/ZvAudioEncoder.h"

#include <algorithm>

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "encoder/AacPacket.h"
#include "encoder/AacTimestamps.h"
#include "encoder/FaacEncoder.h"
#include "encoder/PcmResample.h"
#include "framework/FFmpegAudioResampler.h"

ZvAudioEncoder::ZvAudioEncoder(const ZvAudioEncoderParam& audio)
    : ZvFilter(false)
    , m_audioParam(audio)
    , m_pResampler(std::make_unique<FFmpegAudioResampler>())
{
}

ZvAudioEncoder::~ZvAudioEncoder()
{
    Stop();
}

int ZvAudioEncoder::Start()
{
    if (m_bRunning)
        return 0;
    // The codec opens here, not on the thread, so a codec that cannot open is reported to the
    // caller instead of leaving a silent encoder that swallows the link's audio.
    if (!open()) {
        // A failed open leaves its codec object behind; close discards it.
        close();
        return -1;
    }
    m_bStop = false;
    m_bRunning = true;
    m_thread = std::thread(&ZvAudioEncoder::encoderLoop, this);
    m_bRegistered = true;
    return ZvFilter::Start();
}

int ZvAudioEncoder::Stop()
{
    // The flag is set before Wake so that the woken loop sees it and ends.
    m_bStop = true;
    m_queue.Wake();
    if (m_thread.joinable())
        m_thread.join();
    if (m_bRegistered) {
        ZvFilter::Stop();
        m_bRegistered = false;
    }
    if (m_bRunning) {
        close();
        m_bRunning = false;
    }
    m_queue.Clear();
    return 0;
}

bool ZvAudioEncoder::IsRunning() { return m_bRunning.load(); }

int ZvAudioEncoder::InputData(ZvFrameHolder& frame)
{
    if (!frame || !m_bRunning)
        return -1;
    // With 200 frames waiting one more is still let in; with 201 it is refused.
    return m_queue.Offer(frame, [](ZvFrameQueue& queued) {
        return queued.Count() > kMaxQueuedFrames ? ZvEncoderInputQueue::Admission::kRefuse
                                                 : ZvEncoderInputQueue::Admission::kQueue;
    });
}

void ZvAudioEncoder::SetDrain(bool drain)
{
    m_queue.SetDrain(drain);
}

bool ZvAudioEncoder::IsDrained()
{
    return m_queue.IsDrained();
}

bool ZvAudioEncoder::open()
{
    m_pAudioCodec = std::make_unique<FaacEncoder>();
    if (!m_pAudioCodec->open(m_audioParam.SampleRate, m_audioParam.Channels, m_audioParam.Bitrate)) {
        ZVLOG_WARNING("open FaacEncoder failed.");
        return false;
    }
    return true;
}

// The stamps, lateness and sample count all describe one codec's stream, so they are reset
// together with it. The resampler stays as it is, because ResamplePcmFrame checks its formats for
// each frame.
void ZvAudioEncoder::close()
{
    m_pAudioCodec.reset();
    m_timestamps.Reset();
    m_aacLateness = AacInputLateness{};
    m_llSamplesFed = 0;
}

void ZvAudioEncoder::encoderLoop()
{
    while (!m_bStop) {
        ZvFrameHolder frame = m_queue.Take();
        if (!frame) {
            m_queue.Wait(10);
            continue;
        }
        if (frame->m_iMediaType != ZV_MEDIA_VIDEO)
            processAudioFrame(frame);
    }
}

int32_t ZvAudioEncoder::resampleAudio(ZvFrameHolder& frame)
{
    return ResamplePcmFrame(*m_pResampler, *frame, m_audioParam.SampleRate, m_audioParam.Channels);
}

int32_t ZvAudioEncoder::processAudioFrame(ZvFrameHolder& frame)
{
    if (resampleAudio(frame) != 0) {
        ZVLOG_WARNING_REPEATED("resampleAudio failed.");
        return -1;
    }
    EncodedAudioFrameList units;
    // Taken before this frame is counted: it is where the frame's first sample lies in the stream
    // fed to the codec.
    const int64_t position = m_llSamplesFed;
    m_pAudioCodec->encode(frame->m_pData, frame->m_iLength, units);
    // Two bytes per sample and channel: 4096 bytes of stereo add 1024. The length is the resampled
    // one, so the count runs at the codec's rate.
    m_llSamplesFed += frame->m_iLength / std::max(2 * m_audioParam.Channels, 1);
    StampAacUnits(m_timestamps, units, frame->m_uiTimestamp, position, m_audioParam.SampleRate, kReanchorMs, m_aacLateness);
    for (const auto& unit : units) {
        ZvFrameHolder packet = MakeAacPacket(*unit, m_audioParam.SampleRate);
        OutputData(packet);
    }
    return 0;
}

void ZvAudioEncoder::OutputData(ZvFrameHolder& packet)
{
    DeliverToNextLocked(packet);
}
