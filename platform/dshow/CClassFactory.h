#pragma once
// The in-process server side of a component module: its table of creatable classes
// (CFactoryTemplate), the class factory handed out for a table entry, and the helpers behind a
// module's exports (DllGetClassObject, DllCanUnloadNow, the server keys of DllRegisterServer and
// DllUnregisterServer) and its load and unload hooks.
//
// Threads: any thread. The lock count and the object count are atomic.
#include "platform/dshow/CUnknown.h"
#include "platform/dshow/ZvDShow.h"

class CUnknown;

struct CFactoryTemplate {
    const wchar_t* m_Name;
    const CLSID* m_ClsID;
    CUnknown* (*m_lpfnNew)(IUnknown* outer, HRESULT* result);
    void (*m_lpfnInit)(BOOL loading, const CLSID* clsid);
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter;
};

class CClassFactory : public IClassFactory, public CBaseObject {
public:
    explicit CClassFactory(const CFactoryTemplate* entry);

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    // Creates the entry's object and asks its non-delegating query for `riid`; with an outer
    // object only IUnknown may be asked for (E_NOINTERFACE otherwise).
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

    static bool IsLocked() { return s_locked.load() > 0; }

private:
    const CFactoryTemplate* const m_pTemplate;
    std::atomic<long> m_cRef{0};
    static std::atomic<long> s_locked;
};

// The body of a module's DllGetClassObject over its table.
HRESULT ZvModuleGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv);
// The body of DllCanUnloadNow: S_FALSE while an object of this binary lives or a factory is locked.
HRESULT ZvModuleCanUnloadNow();
// The module's load (true) and unload (false) hook: records the module's path and runs the
// table's initialisation routines.
void ZvModuleEntry(bool loading, const CFactoryTemplate* templates, int count, const void* addressInModule);
// The absolute path of the module recorded at load, empty when unknown.
const std::string& ZvModulePath();

// Writes the COM server keys of a class: CLSID\{clsid} (default value the description) and
// CLSID\{clsid}\<serverType> (default value the module path, "ThreadingModel" its model).
HRESULT AMovieSetupRegisterServer(REFCLSID clsid, const wchar_t* description, const wchar_t* fileName,
                                  const wchar_t* threadingModel = L"Both",
                                  const wchar_t* serverType = L"InprocServer32");
// Removes CLSID\{clsid} with everything below it.
HRESULT AMovieSetupUnregisterServer(REFCLSID clsid);
