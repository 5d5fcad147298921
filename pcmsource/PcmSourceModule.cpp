// The module's entry points: the class-factory table, the exports a client looks up by name, the
// registration routine and the load and unload hooks.
#include "pcmsource/CVCam.h"
#include "pcmsource/Dadiz.h"
#include "pcmsource/IPcmPusher.h"
#include "pcmsource/PcmSourceSetup.h"
#include "platform/com/ZvComPtr.h"
#include "platform/dshow/CClassFactory.h"

#include <string>

namespace {

const CFactoryTemplate g_Templates[] = {
    {PcmSourceSetup::kFriendlyName, &CLSID_ZelvoPcmSource, &CVCam::NewInstance, nullptr, &PcmSourceSetup::Filter()},
};
constexpr int g_cTemplates = int(sizeof(g_Templates) / sizeof(g_Templates[0]));

// The longest module path the registration accepts (the original's buffer, terminator excluded).
constexpr size_t kMaxModulePath = 259;

// Writes (register true) or removes the server keys and the audio capture category entry.
HRESULT SetFilterRegistration(bool registering)
{
    const std::string& path = ZvModulePath();
    if (path.empty()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    // A longer path would be cut short; refuse it rather than register a wrong one.
    if (path.size() > kMaxModulePath) return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    const std::wstring widePath = ZvUtf8ToWide(path);

    const HRESULT initialised = CoInitialize(nullptr);
    HRESULT hr = initialised;
    if (registering)
        hr = AMovieSetupRegisterServer(CLSID_ZelvoPcmSource, PcmSourceSetup::kFriendlyName, widePath.c_str(), L"Both",
                                       L"InprocServer32");
    if (SUCCEEDED(hr)) {
        ZvComPtr<IFilterMapper2> mapper;
        hr = CoCreateInstance(CLSID_FilterMapper2, nullptr, CLSCTX_INPROC_SERVER, IID_IFilterMapper2, mapper.PutVoid());
        if (SUCCEEDED(hr)) {
            if (registering)
                hr = mapper->RegisterFilter(CLSID_ZelvoPcmSource, PcmSourceSetup::kFriendlyName, nullptr,
                                            &CLSID_AudioInputDeviceCategory, nullptr, &PcmSourceSetup::CategoryRecord());
            else
                hr = mapper->UnregisterFilter(&CLSID_AudioInputDeviceCategory, nullptr, CLSID_ZelvoPcmSource);
        }
    }
    if (!registering && SUCCEEDED(hr)) hr = AMovieSetupUnregisterServer(CLSID_ZelvoPcmSource);

    CoFreeUnusedLibraries();
    if (SUCCEEDED(initialised)) CoUninitialize();
    return hr;
}

__attribute__((constructor)) void OnModuleLoad()
{
    ZvModuleEntry(true, g_Templates, g_cTemplates, reinterpret_cast<const void*>(&OnModuleLoad));
}

__attribute__((destructor)) void OnModuleUnload()
{
    ZvModuleEntry(false, g_Templates, g_cTemplates, reinterpret_cast<const void*>(&OnModuleUnload));
}

} // namespace

extern "C" ZV_MODULE_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return ZvModuleGetClassObject(g_Templates, g_cTemplates, clsid, riid, ppv);
}

extern "C" ZV_MODULE_EXPORT HRESULT DllCanUnloadNow()
{
    return ZvModuleCanUnloadNow();
}

extern "C" ZV_MODULE_EXPORT HRESULT DllRegisterServer()
{
    return SetFilterRegistration(true);
}

extern "C" ZV_MODULE_EXPORT HRESULT DllUnregisterServer()
{
    return SetFilterRegistration(false);
}

Dadiz& Dadiz::operator=(const Dadiz&)
{
    return *this;
}
