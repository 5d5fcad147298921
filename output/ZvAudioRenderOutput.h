#pragma once
// ZvAudioRenderOutput: one playback graph of the sound-card output. start() loads the PCM source
// module ("zelvo_pcm_source.ax", by absolute path from the program folder), creates its filter
// and asks it for IPcmPusher, finds the sound output device by name, renders the source's capture
// pin into it and runs the graph. Then a chain of queued calls (signalSendFrame ->
// slotsSendFrame) on the render thread pushes the queued PCM frames into the source, one frame
// per call, pausing 1 ms per call while the queue is empty. The source plays silence when it runs
// dry and drops audio when the pusher runs more than half a second ahead. When the sound output
// device goes away while playing, the chain notices it, logs it once, stops pushing and emits
// signalDeviceLost (on the render thread); DeviceLost() stays true.
//
// Threads: constructed and started on the main thread, then moved to the owner's render thread,
// where slotsSendFrame runs. The owner pushes frames into Queue() from any thread (the queue
// has its own lock). The owner deletes it on the main thread after the render thread has
// finished, so no push runs during the teardown.
#include "framework/ZvFrameQueue.h"
#include "pcmsource/IPcmPusher.h"
#include "platform/com/ZvComPtr.h"
#include "platform/dshow/ZvDShow.h"

#include <QObject>
#include <QString>

#include <atomic>

class ZvAudioRendererFilter;

class ZvAudioRenderOutput : public QObject {
    Q_OBJECT
public:
    explicit ZvAudioRenderOutput(const QString& rendererName);
    ~ZvAudioRenderOutput() override;

    // Builds and runs the graph; 0 on success, -1 (with error lines in the log) on failure.
    int start();

    ZvFrameQueue& Queue() { return m_frameQueue; }
    bool IsSending() const { return m_bSending.load(); }
    bool DeviceLost() const { return m_bDeviceLost.load(); }
    // The module's path: the program folder and the module's file name.
    static QString SourceModulePath();

signals:
    void signalSendFrame();
    void signalDeviceLost();

public slots:
    void slotsOpen();
    void slotsSendFrame();

private:
    int InitializeGraph();
    int SetSourceFilter();
    int GetCapabilities();
    int setNullRenderer();
    int StartRender();

    ZvFrameQueue m_frameQueue;
    const QString m_strRendererName;
    ZvComPtr<IFilterGraph2> m_graph;
    ZvComPtr<ICaptureGraphBuilder2> m_builder;
    ZvComPtr<IMediaControl> m_control;
    ZvComPtr<IBaseFilter> m_sourceFilter;
    ZvComPtr<IPcmPusher> m_pusher;
    ZvComPtr<IBaseFilter> m_renderer;
    ZvAudioRendererFilter* m_deviceRenderer = nullptr; // m_renderer, as the layer's renderer
    ZvComPtr<IPin> m_sourcePin;
    void* m_iDsDllHandle = nullptr; // the loaded module; never unloaded
    std::atomic<bool> m_bSending{false};
    std::atomic<bool> m_bDeviceLost{false};
};
