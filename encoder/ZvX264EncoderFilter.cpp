/*
 * Puts a software H.264 encoder behind the shared encoder-filter base, which supplies the
 * parameters, the audio codec and the delivery. Each picture is brought to I420 at the encode
 * size, handed over as three planes, and whatever packet comes out goes to the base. Flushing
 * drains the pictures the codec still holds. The stop request is tested before and after encoding,
 * so a packet finished after it is dropped.
 */
#include "encoder/ZvX264EncoderFilter.h"

#include "core/ZvLogging.h"
#include "encoder/X264Encoder.h"

ZvX264EncoderFilter::ZvX264EncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio)
    : ZvEncoderFilter(video, audio)
{
}

ZvX264EncoderFilter::~ZvX264EncoderFilter()
{
    // Needed here as well as in any base destructor: by then m_pVideoCodec is destroyed and
    // virtual calls no longer reach this class's overrides.
    Stop();
}

bool ZvX264EncoderFilter::open()
{
    m_pVideoCodec = std::make_unique<X264Encoder>();
    if (!m_pVideoCodec->open(m_videoParam.Width, m_videoParam.Height, m_videoParam.Fps, m_videoParam.BitRate,
                             m_videoParam.KeyFrameInterval, m_videoParam.H264Profile, m_videoParam.ZeroLatency,
                             m_videoParam.QualityLimits)) {
        ZVLOG_WARNING("open X264Encoder failed.");
        return false;
    }
    return OpenAudioCodec();
}

bool ZvX264EncoderFilter::close()
{
    m_pVideoCodec.reset();
    return ZvEncoderFilter::close();
}

int32_t ZvX264EncoderFilter::processVideoFrame(ZvFrameHolder& frame)
{
    if (StopRequested() || !m_pVideoCodec)
        return 0;
    // x264 copies the planes it is given: an I420 picture of the encode size is read in place.
    uint8_t* base = nullptr;
    if (IsEncodeSizeI420(*frame)) {
        base = frame->m_pData;
    } else {
        Scale(frame, m_outputPicture);
        base = m_outputPicture->m_pData;
    }

    ZvVideoPicture picture;
    picture.planes[0] = base;
    picture.planes[1] = base + m_iLumaSize;
    // U takes a quarter of the luma size, so V starts at 5/4 of it: with 2073600 luma bytes, U is
    // at 2073600 and V at 2592000.
    picture.planes[2] = base + m_iLumaSize * 5 / 4;
    picture.strides[0] = m_iWidth;
    picture.strides[1] = m_iChromaStride;
    picture.strides[2] = m_iChromaStride;
    picture.planeCount = 3;
    picture.pts = frame->m_uiTimestamp;

    ZvEncodedVideo encoded;
    if (m_pVideoCodec->encode(picture, encoded) != 0)
        return 0;
    if (StopRequested())
        return 0;
    DeliverVideo(encoded);
    return 1;
}

void ZvX264EncoderFilter::flushVideo()
{
    if (!m_pVideoCodec)
        return;
    ZvEncodedVideo encoded;
    // Ends at the first non-zero result from the codec, or as soon as a stop is requested.
    while (!StopRequested() && m_pVideoCodec->flush(encoded) == 0)
        DeliverVideo(encoded);
    // The sound after the last picture follows it, so that the recording's sound runs to its end.
    DeliverPendingAudio(nullptr);
}

int32_t ZvX264EncoderFilter::DelayedPictures()
{
    return m_pVideoCodec ? m_pVideoCodec->DelayedPictures() : 0;
}

int32_t ZvX264EncoderFilter::processAudioFrame(ZvFrameHolder& frame)
{
    if (StopRequested())
        return 0;
    return ZvEncoderFilter::processAudioFrame(frame);
}

void ZvX264EncoderFilter::OutputData(ZvFrameHolder& packet)
{
    if (StopRequested())
        return;
    ZvEncoderFilter::OutputData(packet);
}
