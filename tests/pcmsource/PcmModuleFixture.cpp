#include "tests/pcmsource/PcmModuleFixture.h"

#include "platform/com/ZvComModule.h"
#include "platform/dshowgraph/ZvFilterGraph.h"
#include "tests/support/TempFolder.h"

#include <QCoreApplication>
#include <QFile>

#include <chrono>

QString PcmModule::BuiltPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kPcmSourceModuleFileName);
}

PcmModule::PcmModule(Copy copy) : m_path(BuiltPath())
{
    if (copy == Fresh) {
        m_folder = std::make_unique<zvtest::TempFolder>(QStringLiteral("zv-pcm-module"));
        const QString target = m_folder->FilePath(QLatin1String(kPcmSourceModuleFileName));
        if (QFile::copy(m_path, target)) m_path = target;
    }
    DWORD error = 0;
    m_handle = ZvComModule::Load(m_path.toStdString(), &error);
}

PcmModule::~PcmModule()
{
    // The module stays loaded: a client keeps it for the life of the process.
}

HRESULT PcmModule::GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const
{
    auto fn = reinterpret_cast<ZvDllGetClassObjectFn>(ZvComModule::Symbol(m_handle, "DllGetClassObject"));
    return fn ? fn(clsid, riid, ppv) : E_FAIL;
}

HRESULT PcmModule::CanUnloadNow() const
{
    auto fn = reinterpret_cast<ZvDllCanUnloadNowFn>(ZvComModule::Symbol(m_handle, "DllCanUnloadNow"));
    return fn ? fn() : E_FAIL;
}

HRESULT PcmModule::RegisterServer() const
{
    auto fn = reinterpret_cast<ZvDllRegisterServerFn>(ZvComModule::Symbol(m_handle, "DllRegisterServer"));
    return fn ? fn() : E_FAIL;
}

HRESULT PcmModule::UnregisterServer() const
{
    auto fn = reinterpret_cast<ZvDllRegisterServerFn>(ZvComModule::Symbol(m_handle, "DllUnregisterServer"));
    return fn ? fn() : E_FAIL;
}

ZvComPtr<IBaseFilter> PcmModule::CreateFilter() const
{
    ZvComPtr<IClassFactory> factory;
    if (FAILED(GetClassObject(CLSID_ZelvoPcmSource, IID_IClassFactory, factory.PutVoid()))) return {};
    ZvComPtr<IBaseFilter> filter;
    factory->CreateInstance(nullptr, IID_IBaseFilter, filter.PutVoid());
    return filter;
}

// ---- collector

class SampleCollector::Pin : public CBaseInputPin {
public:
    Pin(SampleCollector* filter, CCritSec* lock)
        : CBaseInputPin(nullptr, filter, lock, nullptr, L"In"), m_collector(filter)
    {
    }
    HRESULT CheckMediaType(const CMediaType* type) override
    {
        return type->majortype == MEDIATYPE_Audio ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT Receive(IMediaSample* sample) override
    {
        const HRESULT hr = CBaseInputPin::Receive(sample);
        return hr == S_OK ? m_collector->Collect(sample) : hr;
    }
    IMemAllocator* Allocator() const { return m_pAllocator; }

private:
    SampleCollector* const m_collector;
};

// {5E0C8B9A-7F31-4C2D-A6B4-1D2E3F405162}
static constexpr CLSID kCollectorClsid{0x5E0C8B9A, 0x7F31, 0x4C2D, {0xA6, 0xB4, 0x1D, 0x2E, 0x3F, 0x40, 0x51, 0x62}};

ZvComPtr<IBaseFilter> SampleCollector::Create(SampleCollector** self)
{
    auto* c = new SampleCollector();
    *self = c;
    ZvComPtr<IBaseFilter> filter;
    c->NonDelegatingQueryInterface(IID_IBaseFilter, filter.PutVoid());
    return filter;
}

SampleCollector::SampleCollector() : CBaseFilter(L"collector", nullptr, &m_lock, kCollectorClsid)
{
    m_pin = std::make_unique<Pin>(this, &m_lock);
}

SampleCollector::~SampleCollector()
{
    if (m_held) m_held->Release();
}

CBasePin* SampleCollector::GetPin(int n)
{
    return n == 0 ? m_pin.get() : nullptr;
}

IMemAllocator* SampleCollector::Allocator()
{
    return m_pin->Allocator();
}

HRESULT SampleCollector::Stop()
{
    // Stopped first, then the held sample let go: a sample the source delivers in between is then
    // not held again, which would keep the source's only buffer here past the stop and leave the
    // next run without a buffer to fill.
    const HRESULT hr = CBaseFilter::Stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_held) m_held->Release();
        m_held = nullptr;
    }
    return hr;
}

HRESULT SampleCollector::Collect(IMediaSample* sample)
{
    CollectedSample c;
    c.timeValid = SUCCEEDED(sample->GetTime(&c.start, &c.end));
    c.syncPoint = sample->IsSyncPoint() == S_OK;
    c.preroll = sample->IsPreroll() == S_OK;
    c.discontinuity = sample->IsDiscontinuity() == S_OK;
    BYTE* data = nullptr;
    sample->GetPointer(&data);
    c.data = QByteArray(reinterpret_cast<const char*>(data), sample->GetActualDataLength());
    std::lock_guard<std::mutex> lock(m_mutex);
    m_samples.push_back(c);
    if (State() != State_Stopped) {
        // Kept until Step: the source's only buffer stays here.
        sample->AddRef();
        if (m_held) m_held->Release();
        m_held = sample;
    }
    m_arrived.notify_all();
    return S_OK;
}

bool SampleCollector::Step(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const size_t before = m_samples.size();
    if (m_held) m_held->Release();
    m_held = nullptr;
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_samples.size() > before; });
}

bool SampleCollector::WaitForCount(size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_samples.size() >= count; });
}

std::vector<CollectedSample> SampleCollector::Samples()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples;
}

size_t SampleCollector::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_samples.size();
}

// ---- graph

PcmGraph::PcmGraph(const PcmModule& module)
{
    ZvFilterGraph::Create(nullptr, IID_IFilterGraph2, graph.PutVoid());
    graph->QueryInterface(IID_IMediaControl, control.PutVoid());
    source = module.CreateFilter();
    if (!source) return;
    source->QueryInterface(IID_IPcmPusher, pusher.PutVoid());
    sinkFilter = SampleCollector::Create(&sink);
    graph->AddFilter(source.Get(), L"Pcm Source Filter");
    graph->AddFilter(sinkFilter.Get(), L"collector");
    ZvComPtr<IPin> out, in;
    source->FindPin(L"Capture Pin", out.Put());
    sinkFilter->FindPin(L"In", in.Put());
    if (out && in) connected = graph->ConnectDirect(out.Get(), in.Get(), nullptr);
}

PcmGraph::~PcmGraph()
{
    if (control) control->Stop();
}

QByteArray Pattern(int length, int seed)
{
    QByteArray bytes(length, Qt::Uninitialized);
    for (int i = 0; i < length; ++i) bytes[i] = char((seed * 7 + i) % 251 + 1); // never 0
    return bytes;
}
