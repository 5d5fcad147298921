/*
 * Serves a module's table of creatable classes: a class ID is looked up in the table, a factory is
 * wrapped around the matching entry, and the factory calls that entry's creation routine.
 * Unloading is refused while the shared lock count is above zero or counted objects live. The load
 * hook records the module's path before running the table's initialisation routines, and two
 * helpers write and remove a class's server keys in the registry store.
 */
#include "platform/dshow/CClassFactory.h"

#include "platform/com/ZvComModule.h"
#include "platform/com/ZvComRegistry.h"
#include "platform/dshow/ZvFilterMapper.h"

#include <new>

std::atomic<long> CClassFactory::s_locked{0};

CClassFactory::CClassFactory(const CFactoryTemplate* entry) : m_pTemplate(entry) {}

HRESULT CClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) return GetInterface(this, ppv);
    return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef()
{
    return ULONG(++m_cRef);
}

ULONG CClassFactory::Release()
{
    // The new count is kept in a local because the object's members are gone after the delete.
    const long count = --m_cRef;
    if (count == 0) delete this;
    return ULONG(count);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // An aggregated object must first hand its outer object the non-delegating IUnknown, so any
    // other interface is refused before anything is created.
    if (outer && riid != IID_IUnknown) return E_NOINTERFACE;
    HRESULT hr = S_OK;
    CUnknown* object = m_pTemplate->m_lpfnNew(outer, &hr);
    // A creation routine that returns null without setting a failure code is reported as out of
    // memory.
    if (!object) return FAILED(hr) ? hr : E_OUTOFMEMORY;
    if (FAILED(hr)) {
        delete object;
        return hr;
    }
    // The query adds the first reference; a failed query leaves none, so the object goes.
    object->NonDelegatingAddRef();
    hr = object->NonDelegatingQueryInterface(riid, ppv);
    // Drops the temporary reference whether or not the query succeeded; on success the caller's
    // own reference keeps the object alive.
    object->NonDelegatingRelease();
    return hr;
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    if (lock) ++s_locked;
    else --s_locked;
    return S_OK;
}

HRESULT ZvModuleGetClassObject(const CFactoryTemplate* templates, int count, REFCLSID clsid, REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory) return E_NOINTERFACE;
    for (int i = 0; i < count; ++i) {
        // Entries without a class ID are skipped, and the first match wins if an ID appears twice.
        if (!templates[i].m_ClsID || *templates[i].m_ClsID != clsid) continue;
        auto* factory = new (std::nothrow) CClassFactory(&templates[i]);
        if (!factory) return E_OUTOFMEMORY;
        // The count starts at 0, so this makes the one reference the caller receives.
        factory->AddRef();
        *ppv = static_cast<IClassFactory*>(factory);
        return S_OK;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ZvModuleCanUnloadNow()
{
    return CClassFactory::IsLocked() || CBaseObject::ObjectsActive() > 0 ? S_FALSE : S_OK;
}

namespace {
std::string& ModulePath()
{
    // A function-local static is constructed on first use, so the load hook can write it whatever
    // the order of static initialisation.
    static std::string path;
    return path;
}
} // namespace

const std::string& ZvModulePath()
{
    return ModulePath();
}

void ZvModuleEntry(bool loading, const CFactoryTemplate* templates, int count, const void* addressInModule)
{
    if (loading) {
        ZvComModule::PathOf(addressInModule, &ModulePath());
        ZvRegisterFilterMapperClass();
    }
    for (int i = 0; i < count; ++i)
        if (templates[i].m_lpfnInit) templates[i].m_lpfnInit(loading ? 1 : 0, templates[i].m_ClsID);
}

HRESULT AMovieSetupRegisterServer(REFCLSID clsid, const wchar_t* description, const wchar_t* fileName,
                                  const wchar_t* threadingModel, const wchar_t* serverType)
{
    const std::string path = ZvWideToUtf8(fileName);
    if (path.empty() || path[0] != '/') return E_INVALIDARG; // the store names absolute paths only
    const std::string key = "CLSID\\" + ZvGuidToString(clsid);
    HRESULT hr = ZvComRegistry::SetValue(key, "", ZvWideToUtf8(description));
    if (FAILED(hr)) return hr;
    // With the default server type this gives CLSID\{clsid}\InprocServer32. The writes stop at the
    // first failure, whose code is returned.
    const std::string serverKey = key + "\\" + ZvWideToUtf8(serverType);
    hr = ZvComRegistry::SetValue(serverKey, "", path);
    if (FAILED(hr)) return hr;
    return ZvComRegistry::SetValue(serverKey, "ThreadingModel", ZvWideToUtf8(threadingModel));
}

HRESULT AMovieSetupUnregisterServer(REFCLSID clsid)
{
    const HRESULT hr = ZvComRegistry::DeleteKeyTree("CLSID\\" + ZvGuidToString(clsid));
    // An absent key is nothing to remove.
    return hr == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ? S_OK : hr;
}
