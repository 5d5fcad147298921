/*
 * Plays queued PCM frames on a named sound device through a DirectShow-style filter graph. The
 * start steps build on each other: the graph and its builder come first, then the source filter
 * from its module, its buffer size, the renderer, and finally the connection and the run.
 * Afterwards slotsOpen sets off a chain in which slotsSendFrame pushes at most one frame and emits
 * the signal that calls it again through the event loop. The chain ends when m_bSending goes down,
 * either at destruction or when the renderer reports its device lost.
 */
#include "output/ZvAudioRenderOutput.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "platform/ZvSleep.h"
#include "platform/com/ZvComModule.h"
#include "platform/dshow/CMediaType.h"
#include "platform/dshowgraph/ZvAudioRendererFilter.h"
#include "platform/dshowgraph/ZvCaptureGraphBuilder.h"
#include "platform/dshowgraph/ZvDeviceEnumerator.h"
#include "platform/dshowgraph/ZvFilterGraph.h"

#include <QDir>
#include <QFile>

#include <map>
#include <mutex>

namespace {

// Loaded modules by path. A module, once loaded, stays for the life of the process; a path that
// failed is tried again next time.
void* LoadModuleOnce(const std::string& path, DWORD* error)
{
    // Held during the load as well, so two callers with the same path cannot both load it.
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    void* handle = ZvComModule::Load(path, error);
    if (handle) loaded[path] = handle;
    return handle;
}

} // namespace

ZvAudioRenderOutput::ZvAudioRenderOutput(const QString& rendererName) : m_strRendererName(rendererName) {}

ZvAudioRenderOutput::~ZvAudioRenderOutput()
{
    // Teardown runs against the build order: the graph is stopped before its filters are taken
    // out, and they are taken out before the references to them are dropped.
    m_bSending = false;
    if (m_control) m_control->Stop();
    if (m_graph) {
        if (m_sourceFilter) m_graph->RemoveFilter(m_sourceFilter.Get());
        if (m_renderer) m_graph->RemoveFilter(m_renderer.Get());
    }
    m_sourcePin.Reset();
    // A plain pointer into the object that m_renderer holds, so it is cleared before that
    // reference goes.
    m_deviceRenderer = nullptr;
    m_renderer.Reset();
    m_pusher.Reset();
    m_sourceFilter.Reset();
    m_control.Reset();
    m_builder.Reset();
    m_graph.Reset();
}

QString ZvAudioRenderOutput::SourceModulePath()
{
    return QDir(QString::fromStdString(GetExeDirectory())).absoluteFilePath(QLatin1String(kPcmSourceModuleFileName));
}

int ZvAudioRenderOutput::start()
{
    // A step that fails leaves what was built so far in the members, where the destructor takes it
    // down.
    if (InitializeGraph() != 0) {
        ZVLOG_ERROR("initializeGraph failed!\n");
        return -1;
    }
    if (SetSourceFilter() != 0) {
        ZVLOG_ERROR("setSourceFilter failed!\n");
        return -1;
    }
    if (GetCapabilities() != 0) return -1;
    if (setNullRenderer() != 0) {
        ZVLOG_ERROR("setNullRenderer failed!\n");
        return -1;
    }
    if (StartRender() != 0) {
        ZVLOG_ERROR("startRender faileds!\n");
        return -1;
    }
    // Must be queued: slotsSendFrame ends by emitting this same signal, so a direct connection
    // would recurse without end. Queued, each round returns to the event loop and other events get
    // their turn.
    connect(this, &ZvAudioRenderOutput::signalSendFrame, this, &ZvAudioRenderOutput::slotsSendFrame,
            Qt::QueuedConnection);
    m_bSending = true;
    return 0;
}

int ZvAudioRenderOutput::InitializeGraph()
{
    ZvRegisterGraphClasses();
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterGraph2,
                                m_graph.PutVoid()))) {
        ZVLOG_ERROR("CoCreateInstance(CLSID_FilterGraph failed!\n");
        return -1;
    }
    if (FAILED(CoCreateInstance(CLSID_CaptureGraphBuilder2, nullptr, CLSCTX_INPROC_SERVER, IID_ICaptureGraphBuilder2,
                                m_builder.PutVoid()))) {
        ZVLOG_ERROR("CoCreateInstance(CLSID_CaptureGraphBuilder2 failed!\n");
        return -1;
    }
    // Another interface of the same graph object, so Run and Stop on it act on the filters added
    // to m_graph.
    if (FAILED(m_graph->QueryInterface(IID_IMediaControl, m_control.PutVoid()))) {
        ZVLOG_ERROR("graph->QueryInterface(IID_IMediaControl failed!\n");
        return -1;
    }
    // Ties the builder to this graph, so its later FindPin, RenderStream and ControlStream calls
    // work on the filters added here.
    return SUCCEEDED(m_builder->SetFiltergraph(m_graph.Get())) ? 0 : -1;
}

int ZvAudioRenderOutput::SetSourceFilter()
{
    if (!m_iDsDllHandle) {
        // Always the file beside the program: a bare name would let the loader's search path
        // pick up another file of that name.
        DWORD error = 0;
        m_iDsDllHandle = LoadModuleOnce(QFile::encodeName(SourceModulePath()).toStdString(), &error);
        if (!m_iDsDllHandle) {
            ZVLOG_WARNING("m_iDsDllHandle LoadLibraryW error %d", int(error));
            return -1;
        }
    }
    // The class factory is taken straight from the module's own entry point, so creating the
    // filter does not go through CoCreateInstance.
    auto getClassObject =
        reinterpret_cast<ZvDllGetClassObjectFn>(ZvComModule::Symbol(m_iDsDllHandle, "DllGetClassObject"));
    if (!getClassObject) {
        ZVLOG_WARNING("GetProcAddress error");
        return -1;
    }
    ZvComPtr<IClassFactory> factory;
    // The outcome is judged by whether a factory came back, not by the returned code.
    getClassObject(CLSID_ZelvoPcmSource, IID_IClassFactory, factory.PutVoid());
    if (!factory) {
        ZVLOG_WARNING("get_class_object error");
        return -1;
    }
    if (FAILED(factory->CreateInstance(nullptr, IID_IBaseFilter, m_sourceFilter.PutVoid())) || !m_sourceFilter)
        return -1;
    // A second interface of the source filter itself; slotsSendFrame feeds the samples in through
    // it.
    if (FAILED(m_sourceFilter->QueryInterface(IID_IPcmPusher, m_pusher.PutVoid())) || !m_pusher) return -1;
    if (FAILED(m_graph->AddFilter(m_sourceFilter.Get(), L"Pcm Source Filter"))) return -1;
    return 0;
}

int ZvAudioRenderOutput::GetCapabilities()
{
    // Unlike the sizing further down, a missing output pin is fatal to the start.
    if (FAILED(m_builder->FindPin(m_sourceFilter.Get(), PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, nullptr, 0, 0,
                                  m_sourcePin.Put()))) {
        ZVLOG_ERROR("GetCapabilities failed!\n");
        return -1;
    }
    // The sizing is only a suggestion: whatever it answers, the start goes on.
    ZvComPtr<IAMStreamConfig> config;
    ZvComPtr<IAMBufferNegotiation> negotiation;
    if (FAILED(m_sourcePin->QueryInterface(IID_IAMStreamConfig, config.PutVoid())) ||
        FAILED(m_sourcePin->QueryInterface(IID_IAMBufferNegotiation, negotiation.PutVoid())))
        return 0;
    AM_MEDIA_TYPE* type = nullptr;
    if (FAILED(config->GetFormat(&type)) || !type) return 0;
    // The format block is read as WAVEFORMATEX only when it is large enough to hold one; otherwise
    // the suggested size is 0.
    const auto* wfx = type->cbFormat >= sizeof(WAVEFORMATEX) ? reinterpret_cast<const WAVEFORMATEX*>(type->pbFormat)
                                                             : nullptr;
    // One block of 1024 samples at 48 kHz: 21.333 ms.
    const LONG bytes = wfx ? LONG(wfx->nAvgBytesPerSec * 21.333333333333332 / 1000) : 0;
    // A value of -1 states no preference, so only the buffer size is proposed: 16-bit stereo at 48
    // kHz has 192000 bytes per second, which gives about 4096. It has to be suggested before
    // StartRender connects the pins.
    const ALLOCATOR_PROPERTIES props{-1, bytes, -1, -1};
    negotiation->SuggestAllocatorProperties(&props);
    // Comes last because wfx points into the block freed here.
    DeleteMediaType(type);
    return 0;
}

// Takes the first device whose friendly name equals the wanted one exactly. If that device cannot
// be bound the search does not go on, and without a match the start fails.
int ZvAudioRenderOutput::setNullRenderer()
{
    const std::wstring wanted = m_strRendererName.toStdWString();
    for (const ZvDeviceMoniker& device : ZvEnumerateDevices(CLSID_AudioRendererCategory)) {
        if (device.friendlyName != wanted) continue;
        if (FAILED(device.bindToObject(IID_IBaseFilter, m_renderer.PutVoid())) || !m_renderer) return -1;
        // The sound devices bind the layer's own renderer; it tells when its device goes away.
        m_deviceRenderer = dynamic_cast<ZvAudioRendererFilter*>(m_renderer.Get());
        // The string is only the filter's name within the graph; the filter added is the device
        // found above.
        return SUCCEEDED(m_graph->AddFilter(m_renderer.Get(), L"Null Renderer")) ? 0 : -1;
    }
    return -1;
}

int ZvAudioRenderOutput::StartRender()
{
    // Connects the source's capture pin to the chosen renderer, so both filters must already be in
    // the graph.
    if (FAILED(m_builder->RenderStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, m_sourceFilter.Get(), nullptr,
                                       m_renderer.Get()))) {
        ZVLOG_ERROR("RenderStream(&PIN_CATEGOsRY_CAPTURE, failed!\n");
        return -1;
    }
    REFERENCE_TIME start = MAXLONGLONG;
    REFERENCE_TIME stop = MAXLONGLONG;
    // The closing 1 and 2 are cookies that tell the start notification from the stop notification.
    if (FAILED(m_builder->ControlStream(&PIN_CATEGORY_CAPTURE, &MEDIATYPE_Audio, m_sourceFilter.Get(), &start, &stop,
                                        1, 2))) {
        ZVLOG_ERROR("ControlStream(&PIN_CATEGORY_CAPTURE, failed!\n");
        return -1;
    }
    // Run may answer S_FALSE while the graph is still changing state; FAILED does not count that
    // as an error.
    if (FAILED(m_control->Run())) {
        ZVLOG_ERROR("control_->Run(), failed!\n");
        return -1;
    }
    return 0;
}

void ZvAudioRenderOutput::slotsOpen()
{
    // Has an effect here only after start has made the connection. Each call sets off a chain of
    // its own, so a second call would leave two running side by side.
    emit signalSendFrame();
}

void ZvAudioRenderOutput::slotsSendFrame()
{
    // A call that was already queued when sending ended stops here, and because it emits nothing
    // the chain dies out.
    if (!m_bSending) return;
    // m_deviceRenderer is null when the bound filter is of another type; loss is then not noticed
    // here and pushing goes on.
    if (m_deviceRenderer && m_deviceRenderer->DeviceLost()) {
        // Told once: the pushing ends here, and the owner takes the graph down.
        m_bSending = false;
        m_bDeviceLost = true;
        ZVLOG_WARNING("the sound output device %s went away; the sound card output stops",
                      qPrintable(m_strRendererName));
        // Emitted after both flags are set, so a directly connected receiver already sees the
        // final state.
        emit signalDeviceLost();
        return;
    }
    ZvFrameHolder frame = m_frameQueue.PopFront();
    if (frame) {
        // A frame without data is dropped, and the chain goes on to the next one.
        if (frame->m_pData && frame->m_iLength > 0) m_pusher->PushPcmData(frame->m_pData, frame->m_iLength);
    } else {
        // Without this pause an empty queue would keep the event loop spinning; it blocks the
        // object's thread for about a millisecond a round.
        platform::Sleep(1);
    }
    // Reached with or without a frame, so the chain survives gaps in the sound.
    emit signalSendFrame();
}
