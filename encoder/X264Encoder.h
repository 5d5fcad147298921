#pragma once
// H.264 on the CPU through libx264, configured for live streaming.
//
// The bitstream carries start codes (Annex B) and repeats the sequence and picture parameter
// sets in front of every IDR picture, so an output that joins late can start at any key packet.
// Rate control is average bit rate with the rate, VBV maximum and VBV buffer all set to
// bit rate / 1024 kbit/s (at least 10); no B-frames; time stamps are milliseconds.
//
// Thread safety: see IVideoEncoder (one thread at a time).
#include "encoder/IVideoEncoder.h"

struct x264_t;

class X264Encoder : public IVideoEncoder {
public:
    X264Encoder() = default;
    ~X264Encoder() override;
    X264Encoder(const X264Encoder&) = delete;
    X264Encoder& operator=(const X264Encoder&) = delete;

    bool open(int32_t width, int32_t height, int32_t fps, int32_t bitRate, int32_t keyFrameIntervalMs,
              std::string profile, bool zeroLatency, bool qualityLimits) override;
    int32_t encode(const ZvVideoPicture& picture, ZvEncodedVideo& out) override;
    int32_t flush(ZvEncodedVideo& out) override;
    int32_t DelayedPictures() const override;
    void close() override;

    bool IsOpen() const { return m_pstEncoder != nullptr; }

private:
    // Encodes `in` (null: a held-back picture) into `out`: 0 with a picture, -1 without.
    int32_t EncodeInto(void* in, ZvEncodedVideo& out);

    x264_t* m_pstEncoder = nullptr;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
};
