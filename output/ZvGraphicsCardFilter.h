#pragma once
// ZvGraphicsCardFilter: the graphics-card output. It shows pictures full screen on one monitor:
// one bus or channel scaled to fill the screen, or a grid of cells (the project's display views),
// each fitted into its cell. It listens to the six players "player" 0 to 5 (programme, four
// inputs, preview), keeps the newest picture of each in a slot, and a render thread composes the
// screen picture about every 35 ms and hands it to its window (QGraphicsCardOutputWindow).
//
// Composition (ComposeOutput): a black BGRA picture of the monitor's size; with one view, the
// view's slot picture scaled to fit the whole picture (nothing is shown while that slot is
// empty); with several, each view's picture fitted into a cell of the view's size and blended
// in at the view's place, clipped to the picture. Views whose channel is not 0 to 5 draw nothing.
//
// Threads: construction, SetScreen, Start, Stop and destruction on the GUI thread (the window
// is created, shown and deleted there). InputData on the players' threads: the filter mutex, then
// one slot mutex. The render thread (owned, Start to Stop) takes one slot mutex at a time to take
// a slot's picture (a reference), and the filter mutex to hand the result to the window. The
// layout (output size, views) and the cached scaler have mutexes of their own, so a composition
// may also run on another thread; none of these is held while another is taken.
#include "core/ZvDisplayView.h"
#include "framework/ZvFilter.h"

#include <array>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

class QGraphicsCardOutputWindow;
struct SwsContext;

class ZvGraphicsCardFilter : public ZvFilter {
public:
    static constexpr int kSlotCount = 6;
    static constexpr int kRenderPeriodMs = 35;

    ZvGraphicsCardFilter();
    ~ZvGraphicsCardFilter() override;

    void SetScreen(int screen) { m_iScreen = screen; }
    bool IsRunning() const { return m_bRunning.load(); }
    // -1 when no monitor is found; else the result of ZvFilter::Start.
    int Start() override;
    int Stop() override;
    int InputData(ZvFrameHolder& frame) override;

    // One composition pass; an empty handle when there is nothing to show this pass.
    ZvFrameHolder ComposeOutput();
    // Fits `source` into `destination` (which has its size and buffer): a plain copy when both
    // are BGRA of one size, else scaled with the aspect ratio kept and centred; the margins keep
    // their bytes. False (destination unchanged) when the source cannot be scaled.
    bool Scale(const ZvFrameHolder& source, const ZvFrameHolder& destination);

    // For the display views and output size without Start (tests of the composition).
    void SetLayout(int width, int height, const std::deque<ZvDisplayView>& views);
    ZvFrameHolder SlotPicture(int slot);
    QGraphicsCardOutputWindow* Window();

private:
    void RenderLoop();
    ZvFrameHolder NewPicture(int width, int height) const;

    QGraphicsCardOutputWindow* m_pWindow = nullptr; // owned; GUI thread, m_mutex
    std::atomic<bool> m_bRunning{false};
    std::atomic<int> m_iScreen{1};
    std::mutex m_mutex;
    std::array<ZvFrameHolder, kSlotCount> m_slots;
    std::array<std::mutex, kSlotCount> m_slotMutexes;
    int m_iHighestInput = 4;
    int m_iOutputWidth = 0;
    int m_iOutputHeight = 0;
    std::mutex m_layoutMutex;               // guards the output size and the views
    std::deque<ZvDisplayView> m_views;
    std::thread m_renderThread;
    std::mutex m_scalerMutex;               // guards the cached scaler
    SwsContext* m_pScaler = nullptr;
};
