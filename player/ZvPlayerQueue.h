#pragma once
// ZvPlayerQueue: shows the newest picture of a player (or mixer, or output window) in a preview
// widget. Producers hand frames to SetFrame from any thread and never wait for drawing; a render
// thread owned by the queue draws each new picture into the widget once, so the widget repaints
// once per picture it is given and not at all while none comes. Pictures given faster than one
// per kMinSpacingMs are not all drawn: the newest waiting one is. The last picture stays on
// screen after the producer stops; a surface that lost it (a resize clears the surface) gets it
// drawn again within kRenderPeriodMs.
//
// Threads: the constructor runs on the GUI thread (it creates the widget). The destructor may run
// on any thread: it stops the render thread, then deletes the widget at once on the GUI thread or
// hands its deletion to the GUI thread (deleteLater) from any other. SetFrame: any thread. The
// render thread runs from the constructor to the destructor.
// m_mutex guards m_current, m_bFresh and m_bStopping and is held just to swap or copy the handle.
#include "framework/CFrameHolder.h"

#include <QPointer>

#include <atomic>
#include <condition_variable>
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
    // Pictures handed to SetFrame so far, pictures drawn into the widget (counted by the widget
    // as its surface changes, so a picture on screen is always counted), and the times the
    // render thread woke up to look for work (diagnostics, benchmarks, tests).
    uint64_t PicturesGiven() const { return m_ullGiven.load(); }
    uint64_t PicturesDrawn() const;
    uint64_t RenderPasses() const { return m_ullPasses.load(); }

    // How often the render thread looks whether the surface lost its picture.
    static constexpr unsigned kRenderPeriodMs = 40;
    // The shortest time between two drawings.
    static constexpr unsigned kMinSpacingMs = 20;

private:
    void RenderLoop();

    std::atomic<uint64_t> m_ullGiven{0};
    std::atomic<uint64_t> m_ullPasses{0};
    QPointer<QD3DWidget> m_pWidget;    // owned (deleted by the destructor unless its parent went first)
    QD3DWidget* m_pSurface = nullptr;  // the same widget, for the render thread and the count (alive as long as the queue)
    std::mutex m_mutex;
    std::condition_variable m_wake;    // a new picture, or the end
    ZvFrameHolder m_current;           // empty until the first SetFrame, then never emptied
    bool m_bFresh = false;             // m_current has not been drawn yet
    bool m_bStopping = false;
    std::thread m_thread;
};
