#pragma once
// ZvIAMDVCEEncoderFilter: the AMD VCE member of the encoder-filter family — H.264 through the VCE
// plug-in's encoder object, AAC with FaacEncoder. Created by the encoder factory for the AMD type
// (4).
//
// Departures from the family behaviour of ZvEncoderFilter:
//  - One input queue for audio and video (private copies; audio time stamps must rise), refused
//    while more than 150 MiB wait; one drain count for it.
//  - One encoding thread does everything: it opens the codecs (Start waits for that and returns -1,
//    leaving nothing running, when they do not open — as on a machine without the plug-in), then
//    takes frames from the queue (waiting 10 ms when idle), and closes the codecs when stopped.
//  - Pictures are scaled to BGRA (Scale is this member's own), converted to NV12 and handed to the
//    plug-in; one encoded picture is asked for after each.
//  - Closing ends the plug-in's stream: the pictures it still holds are delivered (with the AAC due
//    by them) before the encoder object is released.
//
// Threads and locks: InputData on the upstream thread; Start, Stop, SetDrain, IsDrained on the GUI
// thread; everything else on the encoding thread, so the pending AAC list and the encoder object
// are touched by that thread only. The queue guards itself and its drain count; m_mutex guards the
// last audio time stamp.
#include "encoder/VcePlugin.h"
#include "encoder/ZvEncoderFilter.h"
#include "encoder/ZvEncoderInputQueue.h"

#include <future>

class ZvIAMDVCEEncoderFilter : public ZvEncoderFilter {
public:
    ZvIAMDVCEEncoderFilter(const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio);
    ~ZvIAMDVCEEncoderFilter() override;

    int Start() override;
    int Stop() override;
    int InputData(ZvFrameHolder& frame) override;
    bool IsDrained() override;
    void SetDrain(bool drain) override;
    bool IsRunning() override;
    // Scales `in` into the BGRA picture `out` (encode size, 4 bytes a pixel): fitted inside,
    // keeping the aspect ratio, centred. Where nothing is drawn `out` keeps its bytes.
    void Scale(const ZvFrameHolder& in, ZvFrameHolder& out) override;
    bool open() override;
    bool close() override;
    int32_t processVideoFrame(ZvFrameHolder& frame) override;
    void encoderLoop() override;

    // The colour description passed to the plug-in: BT.709 primaries and sRGB transfer; the
    // BT.709 matrix from 1280 columns or 577 rows up, else SMPTE 170M.
    static ZvVceColour ColourFor(int32_t width, int32_t height);
    // The key-frame interval in whole seconds, 0 below one second.
    static int32_t KeyFrameSeconds(int32_t intervalMs);

private:
    void DeliverOutput(ZvVceBuffer* output);

    ZvEncoderInputQueue m_queue;
    std::mutex m_mutex;  // guards m_llLastAudioTs; a leaf lock (also taken inside the queue's lock)
    int64_t m_llLastAudioTs = -1;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bRunning{false};
    bool m_bRegistered = false;  // GUI thread
    std::thread m_thread;
    std::promise<bool> m_opened;

    // Encoding thread while running.
    VceEncoderPtr m_encoder;
    ZvFrameHolder m_bgraPicture;
    ZvCachedScaler m_scaler{AV_PIX_FMT_BGRA};
};
