#pragma once
// Fixtures for the PCM source module tests.
//
// PcmModule loads "zelvo_pcm_source.ax" from the program folder the way a client does (by
// absolute path, through its exported DllGetClassObject). With Fresh it loads a private copy of
// the file instead, which is a separate instance of the module with its own module-wide state
// (first-run flag, object count), whatever ran in this process before.
//
// SampleCollector is a renderer of the layer for the tests: its input pin takes each sample the
// source delivers, copies what it needs and keeps the sample, so the source (one buffer) cannot
// fill the next one until the test calls Step. Each Step lets exactly one more sample through.
//
// Threads: the test thread drives; Receive runs on the source's streaming thread.
#include "pcmsource/IPcmPusher.h"
#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CBaseFilter.h"
#include "platform/dshow/CBasePin.h"

#include <QByteArray>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace zvtest {
class TempFolder;
}

class PcmModule {
public:
    enum Copy { Shared, Fresh };
    explicit PcmModule(Copy copy = Shared);
    ~PcmModule();

    static QString BuiltPath(); // <program folder>/zelvo_pcm_source.ax
    QString Path() const { return m_path; }
    bool Loaded() const { return m_handle != nullptr; }

    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** ppv) const;
    HRESULT CanUnloadNow() const;
    HRESULT RegisterServer() const;
    HRESULT UnregisterServer() const;
    // A new filter for IBaseFilter (null on failure).
    ZvComPtr<IBaseFilter> CreateFilter() const;

private:
    std::unique_ptr<zvtest::TempFolder> m_folder;
    QString m_path;
    void* m_handle = nullptr;
};

struct CollectedSample {
    REFERENCE_TIME start = 0;
    REFERENCE_TIME end = 0;
    bool timeValid = false;
    bool syncPoint = false;
    bool preroll = true;
    bool discontinuity = true;
    QByteArray data;
};

class SampleCollector : public CBaseFilter {
public:
    static ZvComPtr<IBaseFilter> Create(SampleCollector** self);
    SampleCollector();
    ~SampleCollector() override;

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override;
    HRESULT Stop() override; // lets go of the held sample

    // Lets the held sample go and waits until the next one arrives (false after timeoutMs).
    bool Step(int timeoutMs = 10000);
    // Waits until `count` samples arrived in all.
    bool WaitForCount(size_t count, int timeoutMs = 10000);
    std::vector<CollectedSample> Samples();
    size_t Count();
    IMemAllocator* Allocator();

    HRESULT Collect(IMediaSample* sample); // streaming thread

private:
    class Pin;
    CCritSec m_lock;
    std::unique_ptr<Pin> m_pin;
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::vector<CollectedSample> m_samples;
    IMediaSample* m_held = nullptr; // with a reference
};

// A graph of the layer with the source and a collector connected.
struct PcmGraph {
    explicit PcmGraph(const PcmModule& module);
    ~PcmGraph();
    ZvComPtr<IFilterGraph2> graph;
    ZvComPtr<IMediaControl> control;
    ZvComPtr<IBaseFilter> source;
    ZvComPtr<IPcmPusher> pusher;
    ZvComPtr<IBaseFilter> sinkFilter;
    SampleCollector* sink = nullptr;
    HRESULT connected = E_FAIL;
};

// `length` bytes counting up from `seed` (so every block is recognisable).
QByteArray Pattern(int length, int seed);
