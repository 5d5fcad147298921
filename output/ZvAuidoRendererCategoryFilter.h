#pragma once
// ZvAuidoRendererCategoryFilter: the sound-card output. Linked after the programme's player (or
// the delay channel's input, or a guest link's mix), it plays the programme sound on one sound
// output device, named at construction. The event bus opens and closes it:
// inputSoundCardStart builds a new playback graph (ZvAudioRenderOutput) for an event that names
// this filter's device, inputSoundCardStop tears it down; events for other devices are ignored.
// While a graph plays, PCM frames wait in its queue as long as no more than the allowance (the
// start event's delay + 1) wait already; later frames are dropped. Without a graph every frame
// is dropped. When the device goes away while a graph plays, signalDeviceLost is emitted once
// (on the main thread) and DeviceLost() is true until the graph is torn down; the owner decides
// what to do (it stops the output).
//
// Threads: Start, Stop, the slots and destruction on the main thread; InputData on the
// delivering filter's thread. m_mutex guards the render output and the allowance (then the
// queue's own lock is taken). The render output lives on m_renderThread while playing; the
// thread is asked to quit and has finished before the render output is deleted, on the main
// thread.
#include "core/events/OutputEvents.h"
#include "framework/ZvFilter.h"

#include <QString>
#include <QThread>

#include <mutex>

class ZvAudioRenderOutput;

class ZvAuidoRendererCategoryFilter : public ZvFilter {
    Q_OBJECT
public:
    explicit ZvAuidoRendererCategoryFilter(const QString& rendererName);
    ~ZvAuidoRendererCategoryFilter() override;

    int Start() override;
    int Stop() override;
    // Audio only (-1 otherwise): 0 when queued or dropped for want of a graph, -1 when the queue
    // is over its allowance.
    int InputData(ZvFrameHolder& frame) override;

    QString RendererName() const { return m_strRendererName; }
    bool IsPlaying();
    // The current graph's device went away.
    bool DeviceLost();
    int QueueAllowance();
    // The current render output (null when not playing), for inspection.
    ZvAudioRenderOutput* RenderOutput();

signals:
    void signalDeviceLost();

public slots:
    void slotsSoundCardStart(const OutputEvents::SoundCardStart& event);
    void slotsSoundCardStop(const OutputEvents::SoundCardStop& event);

private:
    bool IsMine(const QString& name) const;
    // Ends the render thread, then deletes the render output.
    void TearDown();

    ZvAudioRenderOutput* m_pRenderOutput = nullptr; // owned; m_mutex
    QThread m_renderThread;
    int m_iQueueAllowance = 1;                      // m_mutex
    const QString m_strRendererName;
    std::mutex m_mutex;
};
