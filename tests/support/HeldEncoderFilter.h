#pragma once
// An encoder filter whose video worker the test holds, so that pictures pile up in its queue until
// the encoder refuses them; Release lets the worker go (the destructor does too).
//
// Threads: processVideoFrame on the encoder's video worker; the rest on the test's thread.
#include "encoder/ZvEncoderFilter.h"
#include "tests/support/HoldGate.h"

#include <memory>

namespace zvtest {

class HeldEncoderFilter : public ZvEncoderFilter {
public:
    HeldEncoderFilter() : HeldEncoderFilter(SmallVideo(), StereoAudio()) {}
    HeldEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio) : ZvEncoderFilter(video, audio)
    {
    }
    ~HeldEncoderFilter() override
    {
        Release();
        Stop();
    }
    bool open() override { return OpenAudioCodec(); }
    int32_t processVideoFrame(ZvFrameHolder&) override
    {
        m_gate.Hold();
        return 0;
    }
    bool WaitUntilHolding() { return m_gate.WaitUntilHeld(); }
    void Release() { m_gate.Release(); }

    // Feeds 1080p pictures until `count` of them are refused.
    void FeedUntilRefused(int count)
    {
        while (count > 0) {
            ZvFrameHolder f = std::make_shared<CFrameHolder>();
            f->m_iMediaType = ZV_MEDIA_VIDEO;
            f->m_iWidth = 1920;
            f->m_iHeight = 1080;
            f->m_iPixelFormat = ZV_PIXFMT_BGRA;
            f->m_iLength = 1920 * 1080 * 4;  // counted, never read: the worker is held
            f->m_uiTimestamp = m_ts += 40;
            if (InputData(f) != 0)
                --count;
        }
    }

private:
    static ZvVideoEncoderParam SmallVideo()
    {
        ZvVideoEncoderParam v;
        v.Width = 320;
        v.Height = 240;
        v.Fps = 25;
        return v;
    }
    static ZvAudioEncoderParam StereoAudio()
    {
        ZvAudioEncoderParam a;
        a.SampleRate = 48000;
        a.Channels = 2;
        a.Bitrate = 96000;
        return a;
    }

    HoldGate m_gate;
    uint32_t m_ts = 0;
};

} // namespace zvtest
