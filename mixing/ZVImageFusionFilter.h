#pragma once
// ZVImageFusionFilter: the fusion compositor ("fusion-9", after matting-8). It keeps the newest
// picture of the background channel and composites every keyed picture over it: the background
// converted to BGRA at its own size, the keyed picture scaled by `size` (a fraction of its own
// size) and blended with libyuv's ARGBBlend (the keyed picture's alpha weights it; an opaque
// picture covers) at (x, y), fractions of the background's width and height, cut at the right
// and bottom edges. The result (BGRA, kind 4, the keyed picture's time and channel) goes to the
// next filter (fusionshow-9). Without a background the keyed picture goes on unchanged.
//
// Which channel is keyed and which is the background is read from the switching state on every
// frame (-1: none). The geometry follows inputChangeSize records meant for bus 9, each value
// clamped to 0..1; it starts at (0, 0) with size 1.
//
// At most 2 keyed pictures wait for compositing; later ones are dropped until the worker catches
// up. A background that cannot be converted gives black; a keyed picture that cannot be
// converted is not drawn.
//
// Life: Start starts the worker and follows the size signal; Stop ends the worker for good (the
// stop flag stays set).
//
// Threads and locks:
//  - InputData runs on the delivering channels' threads; m_backgroundLock and m_queueLock are
//    held only to swap handles.
//  - The worker (Threads::Own) runs FuseStep every 10 ms; with Threads::Manual the owner calls
//    FuseStep. The converters belong to whoever runs FuseStep.
//  - Delivery holds the next-list mutex while the next filters run.
//  - slotinputChangeSize and ClearFusion run on the thread the filter lives on (the bus's
//    automatic connection), m_geometryLock guards x, y and size.
//  - Start, Stop and the destructor: the owner's thread.
#include "core/events/InputEvents.h"
#include "framework/ZvFilter.h"
#include "mixing/ZvFramePair.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct SwsContext;

class ZVImageFusionFilter : public ZvFilter {
    Q_OBJECT
public:
    enum class Threads { Own, Manual };
    static constexpr unsigned kFuseMs = 10;
    static constexpr int kMaxPairs = 2;
    static constexpr int kFusionBus = 9;

    explicit ZVImageFusionFilter(Threads threads = Threads::Own);
    ~ZVImageFusionFilter() override;

    int Start() override;
    int Stop() override;
    // Files the frame by channel (see above); returns 0.
    int InputData(ZvFrameHolder& frame) override;

    // Composites the oldest waiting keyed picture; false when none was waiting.
    bool FuseStep();
    // Composites `keyed` over `background` and delivers the result.
    void FuseFrames(const ZvFrameHolder& background, const ZvFrameHolder& keyed);
    // `source` into `destination` (BGRA, its width, height and buffer set), scaled to the
    // destination's size. False when it could not be converted (the destination is unchanged).
    bool Convert2RGB32(const CFrameHolder& source, CFrameHolder& destination);
    // The background in BGRA at its own size into `output` (length width x height x 4), with a
    // converter kept from frame to frame. False when it could not be converted.
    bool Scale(const CFrameHolder& background, CFrameHolder& output);

    double X();
    double Y();
    double Size();
    int PendingPairs();

public slots:
    void slotinputChangeSize(const InputEvents::CChangeSizeInfo& info);
    // Drops the background picture and every waiting keyed picture.
    void ClearFusion();

private:
    void WorkerLoop();
    void FreeConverter();

    const Threads m_threads;
    std::mutex m_backgroundLock;          // guards m_background
    ZvFrameHolder m_background;
    std::thread m_worker;
    std::atomic<bool> m_bStop{false};
    std::mutex m_queueLock;               // guards m_pairs
    std::deque<ZvFramePair> m_pairs;      // programme = the keyed picture, second = the background

    // Background converter; FuseStep's thread only.
    int32_t m_iCachedWidth = 0;
    int32_t m_iCachedHeight = 0;
    SwsContext* m_pConverter = nullptr;
    std::vector<uint8_t> m_converterPicture;
    int32_t m_iCachedFormat = -1;

    std::mutex m_geometryLock;            // guards the three below
    double m_dX = 0.0;
    double m_dY = 0.0;
    double m_dSize = 1.0;

    bool m_bConnected = false;            // owner's thread only
};
