/*
 * Converts one PCM frame in place through the caller's resampler, which is reopened only when its
 * formats no longer match the request.
 */
#include "encoder/PcmResample.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/FFmpegAudioResampler.h"

int32_t ResamplePcmFrame(FFmpegAudioResampler& resampler, CFrameHolder& frame, int32_t sampleRate,
                         int32_t channels)
{
    if (frame.m_iAudioChannels == channels && frame.m_iSampleRate == sampleRate)
        return 0;
    if (resampler.isOpen() &&
        (resampler.outChannels() != channels || resampler.outRate() != sampleRate ||
         resampler.inChannels() != frame.m_iAudioChannels || resampler.inRate() != frame.m_iSampleRate))
        resampler.close();
    if (!resampler.isOpen() && !resampler.open(frame.m_iSampleRate, frame.m_iAudioChannels, sampleRate, channels)) {
        ZVLOG_WARNING_REPEATED("FFmpegAudioResampler open failed.");
        return -1;
    }
    uint8_t* out = nullptr;
    int32_t outLength = 0;
    if (!resampler.resample(frame.m_pData, frame.m_iLength, out, outLength)) {
        ZVLOG_WARNING_REPEATED("resample failed.");
        return -1;
    }
    // The old buffer is the converter's input, so it is released only after resample succeeded; a
    // failed conversion leaves the frame's pointer and length as they were. The frame owns out
    // from here.
    frame.ReleaseData();
    frame.m_pData = out;
    frame.m_iLength = outLength;
    return 0;
}
