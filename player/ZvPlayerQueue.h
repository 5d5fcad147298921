#pragma once
// ZvPlayerQueue: shows the newest picture of a player (or mixer, or output window) in a preview
// widget. Producers hand frames to SetFrame from any thread and never wait for drawing; a render
// thread owned by the queue draws the newest frame into the widget every 40 ms, so the last frame
// stays on screen after the producer stops.
//
// Threads: the constructor runs on the GUI thread (it creates the widget). The destructor may run
// on any thread: it stops the render thread, then deletes the widget at once on the GUI thread or
// hands its deletion to the GUI thread (deleteLater) from any other. SetFrame: any thread. The
// render thread runs from the constructor to the destructor.
// m_mutex guards m_current only and is held just to swap or copy the handle.
#include "framework/CFrameHolder.h"

#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>

class QWidget;
class QD3DWidget;

class ZvPlayerQueue {
public:
    // `tag` is not used (players pass their channel index). `parent` must not be null: the
    // preview widget becomes its child, with the parent's current size, and is shown. The parent
    // must outlive the queue (the render thread draws into the widget until the destructor).
    ZvPlayerQueue(int64_t tag, QWidget* parent);
    virtual ~ZvPlayerQueue();
    ZvPlayerQueue(const ZvPlayerQueue&) = delete;
    ZvPlayerQueue& operator=(const ZvPlayerQueue&) = delete;

    // Replaces the frame to show (shared, not copied). Returns 0.
    int SetFrame(const ZvFrameHolder& frame);

    QD3DWidget* Widget() const;
    // Pictures handed to SetFrame so far (diagnostics, benchmarks).
    uint64_t PicturesGiven() const { return m_ullGiven.load(); }

    static constexpr unsigned kRenderPeriodMs = 40;

private:
    void RenderLoop();

    std::atomic<bool> m_bStop{false};
    std::atomic<uint64_t> m_ullGiven{0};
    QPointer<QD3DWidget> m_pWidget;    // owned (deleted by the destructor unless its parent went first)
    std::mutex m_mutex;                    // guards m_current
    ZvFrameHolder m_current;           // empty until the first SetFrame, then never emptied
    std::thread m_thread;
};
