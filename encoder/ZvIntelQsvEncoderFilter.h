#pragma once
// ZvIntelQsvEncoderFilter: the Intel Quick Sync member of the encoder-filter family — H.264 on the
// graphics adapter through the Media SDK (CIntelEncoder), AAC with FaacEncoder. Created by the
// encoder factory for the Intel type (1).
//
// Family behaviour (queues, input checks, drain accounting, Scale, audio, packet order) is that
// of ZvEncoderFilter. It differs in three points:
//  - open checks the machine (an Intel display adapter; Sandy Bridge, Ivy Bridge and older or
//    unknown processors take at most 1920 × 1200) and tries a second, plainer encoder set-up
//    before it gives up; a Start whose open fails returns -1 and leaves nothing running;
//  - the video worker only hands scaled pictures to the hardware encoder, which encodes on its
//    own thread;
//  - an output thread collects the encoded pictures every 3 ms and delivers each with the AAC
//    due by its time. Pictures leave with rising time stamps: one that does not rise is logged
//    and given the last one + 1.
// Stop ends the hardware encoder's input and delivers what it still held before the codecs close.
//
// Threads and locks: those of ZvEncoderFilter, plus the output thread (started by open, joined
// by close after the workers) and the hardware encoder's own thread. The video worker feeds and
// the output thread drains the hardware encoder through its two locked queues; packets leave
// from the output thread (and, for the tail, from the thread that calls Stop).
#include "encoder/IntelEncodeParams.h"
#include "encoder/ZvEncoderFilter.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>

class CHWEncoder;
namespace platform {
struct CpuIdentity;
}

// What the filter asks of the machine; System() gives the real answers.
struct ZvQsvPlatform {
    std::function<bool()> hasIntelAdapter;
    std::function<int()> processorClass;  // see ZvIntelQsvEncoderFilter::ProcessorClass
    std::function<std::unique_ptr<CHWEncoder>()> createEncoder;

    static ZvQsvPlatform System();
};

class ZvIntelQsvEncoderFilter : public ZvEncoderFilter {
public:
    // Frame type of a key picture as the encoder marks it: I, reference and IDR together.
    static constexpr int64_t kKeyFrameType = 0xC1;

    ZvIntelQsvEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                            ZvQsvPlatform platform = ZvQsvPlatform::System());
    ~ZvIntelQsvEncoderFilter() override;

    bool open() override;
    bool close() override;
    int32_t processVideoFrame(ZvFrameHolder& frame) override;

    // Checks the machine and creates and initialises the hardware encoder: its result.
    bool init(int32_t fps, int32_t width, int32_t height, const std::string& profile, int32_t kbps,
              int32_t gopSeconds, int32_t targetUsage, bool retry, bool cbr);
    // Delivers one encoded picture and the AAC due by it: false when none was ready.
    bool GetEncoderData();

    // The parameters the last init gave the hardware encoder.
    const IntelEncodeParams& EncodeParams() const { return m_params; }

    // 0: not an Intel family-6 processor; 1: early Atom and Core; 2: Sandy Bridge; 3: Ivy Bridge;
    // 4 to 7: later generations. Classes 0 to 3 encode at most 1920 × 1200.
    static int ProcessorClass(const platform::CpuIdentity& cpu);
    // 66 for "baseline", 77 for "main", 100 for anything else.
    static int32_t ProfileCode(const std::string& profile);

private:
    void OutputLoop();

    ZvQsvPlatform m_platform;
    std::unique_ptr<CHWEncoder> m_pEncoder;
    IntelEncodeParams m_params;
    bool m_bInitialised = false;
    uint32_t m_uiLastVideoTs = 0;  // output thread (and the tail, after it has ended)
    std::thread m_outputThread;
};
