#pragma once
// ZvX264EncoderFilter: the software member of the encoder-filter family — H.264 on the CPU with
// X264Encoder, AAC with FaacEncoder. Created by the encoder factory for the software types (0, 2
// and every type it does not know).
//
// Behaviour, threads and locks: those of ZvEncoderFilter. Packets leave from the video worker;
// Stop first lets the workers encode and flush what was fed, then nothing more is delivered.
#include "encoder/ZvEncoderFilter.h"

#include <memory>

class X264Encoder;

class ZvX264EncoderFilter : public ZvEncoderFilter {
public:
    ZvX264EncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio);
    ~ZvX264EncoderFilter() override;

    void OutputData(ZvFrameHolder& packet) override;
    bool open() override;
    bool close() override;
    int32_t processVideoFrame(ZvFrameHolder& frame) override;
    int32_t processAudioFrame(ZvFrameHolder& frame) override;
    void flushVideo() override;
    int32_t DelayedPictures() override;

private:
    std::unique_ptr<X264Encoder> m_pVideoCodec;  // video worker while running
};
