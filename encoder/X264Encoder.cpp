/*
 * Feeds I420 pictures to libx264 and copies each finished picture into the caller's record. open
 * fills the parameters and creates the encoder; encode and flush both go through EncodeInto, one
 * with a picture and the other with null to draw out what is held back. They share the encoder
 * handle, which is null before open, after close and after a failed open, so encode, flush and
 * DelayedPictures check it first.
 */
#include "encoder/X264Encoder.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <cstring>

extern "C" {
#include <x264.h>
}

X264Encoder::~X264Encoder() { close(); }

bool X264Encoder::open(int32_t width, int32_t height, int32_t fps, int32_t bitRate,
                       int32_t keyFrameIntervalMs, std::string profile, bool zeroLatency,
                       bool qualityLimits)
{
    ZVLOG_WARNING("iWidth : %d  , iHeight : %d , iFrameRate : %d , iBitRate : %d , "
                  "iKeyFrameInterval : %d , strProfileName : %s",
                  width, height, fps, bitRate, keyFrameIntervalMs, profile.c_str());
    close();

    x264_param_t param;
    memset(&param, 0, sizeof param);
    x264_param_default(&param);  // no preset, no tune

    // Lookahead would hold pictures back before the first one comes out, so this mode drops it.
    // Frame threads may still delay pictures.
    if (zeroLatency) {
        param.b_sliced_threads = 0;
        param.i_sync_lookahead = 0;
        param.i_bframe = 0;
        param.rc.i_lookahead = 0;
        param.rc.b_stat_write = 0;
    }
    param.b_deterministic = 0;

    // The divisor is 1024, not 1000: the pushes and recordings have always run at this rate.
    const int kbps = std::max(bitRate / 1024, 10);
    // 2,000,000 bit/s gives 1953 kbit/s; 5,000 would give 4 and is raised to 10. The VBV buffer is
    // in kbit, so the same number makes it one second of stream at the maximum rate.
    param.rc.i_rc_method = X264_RC_ABR;
    param.rc.i_bitrate = kbps;
    param.rc.i_vbv_max_bitrate = kbps;
    param.rc.i_vbv_buffer_size = kbps;
    param.rc.f_rf_constant = 0;

    // Rate control paces by the frame rate set below, not by the time stamps.
    param.b_vfr_input = 0;
    param.i_width = width;
    param.i_height = height;

    param.vui.b_fullrange = 0;
    param.vui.i_colorprim = 1;   // BT.709
    param.vui.i_transfer = 13;   // IEC 61966-2-1
    // 1280x720 and 1024x600 get BT.709, 720x576 gets SMPTE 170M.
    param.vui.i_colmatrix = (width >= 1280 || height > 576) ? 1 /* BT.709 */ : 6 /* SMPTE 170M */;

    // Counted in frames, not time: 30 fps and 2000 ms give 60.
    param.i_keyint_max = int(fps * keyFrameIntervalMs / 1000.0);
    param.i_fps_num = fps;
    param.i_fps_den = 1;
    param.i_timebase_num = 1;
    param.i_timebase_den = 1000;  // pts in milliseconds
    param.i_log_level = X264_LOG_WARNING;

    if (profile == "main")
        param.i_level_idc = 31;
    else if (profile == "high")
        param.i_level_idc = 41;
    else
        param.i_level_idc = 30;

    if (!qualityLimits) {
        param.rc.f_qcompress = 0.6f;
        param.rc.i_qp_max = 26;
        param.rc.i_qp_min = 5;
        param.rc.i_qp_step = 1;
    }
    param.i_csp = X264_CSP_I420;
    param.i_bframe = 0;

    // The profile is applied last so that it can restrict the settings above; a name x264 does not
    // know fails the open.
    if (x264_param_apply_profile(&param, profile.c_str()) < 0) {
        ZVLOG_WARNING("x264_param_apply_profile error");
        return false;
    }
    m_pstEncoder = x264_encoder_open(&param);
    if (!m_pstEncoder) {
        ZVLOG_WARNING("x264_encoder_open(&m_stParam) failed");
        return false;
    }
    m_iWidth = width;
    m_iHeight = height;
    return true;
}

int32_t X264Encoder::encode(const ZvVideoPicture& picture, ZvEncodedVideo& out)
{
    if (!m_pstEncoder)
        return -1;

    x264_picture_t in;
    x264_picture_init(&in);
    in.i_type = X264_TYPE_AUTO;
    in.i_qpplus1 = X264_QP_AUTO;
    in.i_pts = picture.pts;
    // Planes are read as described: our pictures are stored first row first.
    in.img.i_csp = X264_CSP_I420;
    in.img.i_plane = 3;
    for (int i = 0; i < 3; ++i) {
        in.img.plane[i] = picture.planes[i];
        in.img.i_stride[i] = picture.strides[i];
    }

    return EncodeInto(&in, out);
}

// The limit of 64 tries ends the loop even if x264 keeps reporting delayed frames without giving
// one out.
int32_t X264Encoder::flush(ZvEncodedVideo& out)
{
    // A call without a picture may finish a frame thread without giving one out yet.
    for (int tries = 0; m_pstEncoder && tries < 64 && x264_encoder_delayed_frames(m_pstEncoder) > 0; ++tries)
        if (EncodeInto(nullptr, out) == 0)
            return 0;
    return -1;
}

int32_t X264Encoder::DelayedPictures() const
{
    return m_pstEncoder ? x264_encoder_delayed_frames(m_pstEncoder) : 0;
}

int32_t X264Encoder::EncodeInto(void* inPicture, ZvEncodedVideo& out)
{
    x264_nal_t* nals = nullptr;
    int nalCount = 0;
    x264_picture_t result;
    x264_picture_init(&result);
    const int size = x264_encoder_encode(m_pstEncoder, &nals, &nalCount, static_cast<x264_picture_t*>(inPicture),
                                         &result);
    if (size <= 0 || nalCount <= 0)
        return -1;

    // x264 lays the NAL units of one picture out back to back from the first payload.
    auto* bytes = new uint8_t[size];
    // x264 keeps ownership of the payload and may reuse it at the next call, hence the copy. The
    // record is changed only once a picture exists, so a result of -1 leaves it as it was.
    memcpy(bytes, nals[0].p_payload, size_t(size));
    delete[] out.data;
    out.data = bytes;
    out.length = size;
    out.key = result.b_keyframe != 0;
    out.pts = result.i_pts;
    return 0;
}

void X264Encoder::close()
{
    ZVLOG_WARNING("m_pstEncoder : 0x%lX", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(m_pstEncoder)));
    if (m_pstEncoder) {
        x264_encoder_close(m_pstEncoder);
        m_pstEncoder = nullptr;
    }
}
