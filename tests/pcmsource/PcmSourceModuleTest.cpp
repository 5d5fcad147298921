// The module's exports: class objects, unloading, and registration into the layer's store.
#include "tests/pcmsource/PcmModuleFixture.h"

#include "platform/com/ZvComRegistry.h"
#include "platform/dshow/ZvFilterMapper.h"
#include "platform/dshowgraph/ZvDeviceEnumerator.h"
#include "platform/dshowgraph/ZvFilterGraph.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {

// A class the module does not serve, so a refusal over the class can be told apart from a refusal
// over the interface.
const CLSID kOtherClsid{0x12345678, 0x1234, 0x1234, {1, 2, 3, 4, 5, 6, 7, 8}};
const std::string kServerKey = "CLSID\\{DCCF88EC-5A9B-444A-82D0-AE8D794B5438}";
// The filter's instance entry lies under the category's key, not under kServerKey. Deleting one
// tree therefore leaves the other standing, and the failed-removal test depends on that.
const std::string kCategoryEntry =
    "CLSID\\{33D9A762-90C8-11D0-BD43-00A0C911CE86}\\Instance\\{DCCF88EC-5A9B-444A-82D0-AE8D794B5438}";

// Points the store at a private file for the test.
class PrivateStore {
public:
    // m_folder is declared before m_path and so is already constructed when the path is built from
    // it. Swapping the two members would use the folder before it exists.
    PrivateStore() : m_path(m_folder.FilePath(QStringLiteral("registry")).toStdString())
    {
        // The old value is copied into a string because the pointer from getenv may not survive
        // the setenv that follows. m_hadOld tells a variable that was unset from one that was set
        // to an empty text.
        if (const char* old = std::getenv("ZV_COM_REGISTRY")) m_old = old, m_hadOld = true;
        ::setenv("ZV_COM_REGISTRY", m_path.c_str(), 1);
    }
    // The body runs before the members are destroyed, so the variable stops naming the private
    // file before its folder object goes away. A variable that was unset before is unset again,
    // not left empty.
    ~PrivateStore()
    {
        if (m_hadOld) ::setenv("ZV_COM_REGISTRY", m_old.c_str(), 1);
        else ::unsetenv("ZV_COM_REGISTRY");
    }
    const std::string& Path() const { return m_path; }

private:
    zvtest::TempFolder m_folder;
    std::string m_path;
    std::string m_old;
    bool m_hadOld = false;
};

// Turns a failed read into the text "<absent>", so a missing value shows up in a comparison as
// something other than an empty one.
std::string Value(const std::string& key, const std::string& name)
{
    std::string v;
    return SUCCEEDED(ZvComRegistry::GetValue(key, name, &v)) ? v : std::string("<absent>");
}

TEST(PcmSourceModule, ExportsExactlyTheEntryPoints)
{
    PcmModule module;
    ASSERT_TRUE(module.Loaded());
    // RTLD_NOLOAD yields a handle only if the library is already in the process, so the symbols
    // are looked up in the copy the fixture loaded. The handle still counts as a reference, hence
    // the dlclose at the end.
    void* handle = ::dlopen(module.Path().toUtf8().constData(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(handle);
    for (const char* name : {"DllGetClassObject", "DllCanUnloadNow", "DllRegisterServer", "DllUnregisterServer",
                             "_ZN5DadizaSERKS_"})
        EXPECT_TRUE(::dlsym(handle, name)) << name;
    // The layer inside the module is its own, not visible to the program.
    EXPECT_FALSE(::dlsym(handle, "CoCreateInstance"));
    ::dlclose(handle);
}

// The last case fixes the order of the checks: class and interface are both wrong there, and the
// answer is E_NOINTERFACE, so the interface is judged before the class. With the factory interface
// the same class gives CLASS_E_CLASSNOTAVAILABLE.
TEST(PcmSourceModule, ClassObjectOnlyForTheFiltersClassAndTheFactoryInterfaces)
{
    PcmModule module;
    struct Case {
        const char* name;
        CLSID clsid;
        IID iid;
        HRESULT expected;
    };
    const Case cases[] = {
        {"filter, IClassFactory", CLSID_ZelvoPcmSource, IID_IClassFactory, S_OK},
        {"filter, IUnknown", CLSID_ZelvoPcmSource, IID_IUnknown, S_OK},
        {"filter, IBaseFilter", CLSID_ZelvoPcmSource, IID_IBaseFilter, E_NOINTERFACE},
        {"other class, IClassFactory", kOtherClsid, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
        {"other class, IPcmPusher", kOtherClsid, IID_IPcmPusher, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null value, because a pointer that began as null could not show whether
        // the call clears it on failure.
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(module.GetClassObject(c.clsid, c.iid, &out), c.expected);
        if (c.expected == S_OK) {
            ASSERT_TRUE(out);
            // A successful call hands over one reference. Releasing through IUnknown works for
            // both interfaces asked for, since every COM interface begins with the IUnknown
            // methods.
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(out, nullptr) << "the out pointer is cleared on failure";
        }
    }
}

TEST(PcmSourceModule, FactoryMakesTheFilterForItsOwnInterfacesOnly)
{
    PcmModule module;
    ZvComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_ZelvoPcmSource, IID_IClassFactory, factory.PutVoid()), S_OK);

    ZvComPtr<IBaseFilter> filter;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IBaseFilter, filter.PutVoid()), S_OK);
    CLSID clsid{};
    EXPECT_EQ(filter->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_ZelvoPcmSource);
    ZvComPtr<IEnumPins> pins;
    ASSERT_EQ(filter->EnumPins(pins.Put()), S_OK);
    // Room for two pins is offered although one is expected: with room for one, a second pin would
    // go unnoticed. Each pin handed out carries a reference that the loop below releases.
    IPin* p[2] = {nullptr, nullptr};
    ULONG fetched = 0;
    pins->Next(2, p, &fetched);
    EXPECT_EQ(fetched, 1u) << "exactly one pin";
    for (ULONG i = 0; i < fetched; ++i) p[i]->Release();

    ZvComPtr<IUnknown> unknown;
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, unknown.PutVoid()), S_OK);
    ZvComPtr<IPcmPusher> pusher;
    // The class object refuses IPcmPusher, yet the finished filter gives it through
    // QueryInterface. A caller has to create the filter as IBaseFilter or IUnknown first and ask
    // for the pusher afterwards.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPcmPusher, pusher.PutVoid()), E_NOINTERFACE);
    EXPECT_FALSE(pusher);
    EXPECT_EQ(filter->QueryInterface(IID_IPcmPusher, pusher.PutVoid()), S_OK);
    // With an outer object only IUnknown may be asked for.
    ZvComPtr<IBaseFilter> aggregated;
    // The outer object here is simply the filter made above. The call is refused because of the
    // interface asked for, before any aggregated object is handed out.
    EXPECT_EQ(factory->CreateInstance(unknown.Get(), IID_IBaseFilter, aggregated.PutVoid()), E_NOINTERFACE);
}

TEST(PcmSourceModule, CanUnloadOnlyWhenNoObjectLivesAndNoLockIsHeld)
{
    PcmModule module(PcmModule::Fresh);
    ASSERT_TRUE(module.Loaded());
    // The baseline: nothing has been created or locked yet, so a later S_FALSE must come from this
    // test's own steps.
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    {
        // The inner block ends the filter's life before the next check, which must find the module
        // free again.
        ZvComPtr<IBaseFilter> filter = module.CreateFilter();
        ASSERT_TRUE(filter);
        EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
    ZvComPtr<IClassFactory> factory;
    ASSERT_EQ(module.GetClassObject(CLSID_ZelvoPcmSource, IID_IClassFactory, factory.PutVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(1), S_OK);
    // The class object is let go while the lock stands, so the S_FALSE that follows can come only
    // from LockServer. The lock thus belongs to the module and not to the class object that took
    // it.
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_FALSE);
    ASSERT_EQ(module.GetClassObject(CLSID_ZelvoPcmSource, IID_IClassFactory, factory.PutVoid()), S_OK);
    // The lock is undone through a second class object, which works because the count is shared by
    // the whole module.
    factory->LockServer(0);
    factory.Reset();
    EXPECT_EQ(module.CanUnloadNow(), S_OK);
}

TEST(PcmSourceModule, RegistersAsAudioCaptureSourceAndUnregistersAgain)
{
    // Made before the module, so registration already writes to the private file. Locals are
    // destroyed in reverse order, so the variable is restored only after the module object is
    // gone.
    PrivateStore store;
    PcmModule module(PcmModule::Fresh);
    ASSERT_EQ(module.RegisterServer(), S_OK);

    // The registered path is compared in canonical form, absolute and with links resolved, because
    // the layer loads modules by absolute path only.
    const std::string path = QFileInfo(module.Path()).canonicalFilePath().toStdString();
    EXPECT_EQ(Value(kServerKey, ""), "zelvo pcm source");
    EXPECT_EQ(Value(kServerKey + "\\InprocServer32", ""), path);
    EXPECT_EQ(Value(kServerKey + "\\InprocServer32", "ThreadingModel"), "Both");
    struct stat st{};
    ASSERT_EQ(::stat(store.Path().c_str(), &st), 0);
    // The mask 0777 strips the file type bits from st_mode and leaves the permissions to compare.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the store names code to load: owner only";

    const auto entries = ZvCategoryEntries(CLSID_AudioInputDeviceCategory);
    // Exactly one entry can be demanded because the store is private to this test and holds only
    // what RegisterServer wrote.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].friendlyName, "zelvo pcm source");
    EXPECT_TRUE(entries[0].clsid == CLSID_ZelvoPcmSource);
    EXPECT_EQ(entries[0].merit, 0x00200000u);
    EXPECT_EQ(entries[0].filterData, "Output;rendered=0;output=1;zero=0;many=0;types="
                                     "{73647561-0000-0010-8000-00AA00389B71}/{00000000-0000-0000-0000-000000000000}");

    // Another program finds it among the audio capture devices and creates it through COM.
    const auto devices = ZvEnumerateDevices(CLSID_AudioInputDeviceCategory);
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].friendlyName, L"zelvo pcm source");
    ZvComPtr<IBaseFilter> filter;
    // Unlike module.CreateFilter(), this path depends on the stored registration: the device list
    // comes from the category entry, and binding creates the class it names.
    ASSERT_EQ(devices[0].bindToObject(IID_IBaseFilter, filter.PutVoid()), S_OK);
    ZvComPtr<IPcmPusher> pusher;
    EXPECT_EQ(filter->QueryInterface(IID_IPcmPusher, pusher.PutVoid()), S_OK);
    pusher.Reset();

    // The filter's own setup interface enters the same setup data among the filters.
    ZvComPtr<IAMovieSetup> setup;
    ASSERT_EQ(filter->QueryInterface(IID_IAMovieSetup, setup.PutVoid()), S_OK);
    ASSERT_EQ(setup->Register(), S_OK);
    // A different category from the one RegisterServer filled, so its single entry comes from
    // setup->Register() alone. Unregister() below empties it again without touching the audio
    // capture entry.
    const auto filters = ZvCategoryEntries(CLSID_LegacyAmFilterCategory);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].friendlyName, "zelvo pcm source");
    EXPECT_EQ(filters[0].merit, 0x00200000u);
    EXPECT_EQ(setup->Unregister(), S_OK);
    EXPECT_TRUE(ZvCategoryEntries(CLSID_LegacyAmFilterCategory).empty());
    // The last references to the filter are dropped before the module is unregistered; the pusher
    // was let go above.
    setup.Reset();
    filter.Reset();

    ASSERT_EQ(module.UnregisterServer(), S_OK);
    EXPECT_FALSE(ZvComRegistry::KeyExists(kServerKey));
    EXPECT_TRUE(ZvCategoryEntries(CLSID_AudioInputDeviceCategory).empty());
    EXPECT_TRUE(ZvEnumerateDevices(CLSID_AudioInputDeviceCategory).empty());
}

// UnregisterServer stops at a category entry it cannot remove and returns that error, leaving the
// server keys in place. A half-removed registration therefore still names the module's file.
TEST(PcmSourceModule, FailedCategoryRemovalKeepsTheServerKeys)
{
    PrivateStore store;
    PcmModule module(PcmModule::Fresh);
    ASSERT_EQ(module.RegisterServer(), S_OK);
    ASSERT_EQ(ZvComRegistry::DeleteKeyTree(kCategoryEntry), S_OK); // someone removed the entry

    // The same code that DeleteKeyTree gives for a key that is not there: Win32 error 2 wrapped as
    // 0x80070002.
    EXPECT_EQ(module.UnregisterServer(), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_TRUE(ZvComRegistry::KeyExists(kServerKey + "\\InprocServer32"));
}

// The file's mode decides, not its contents: with 0666 neither reading for creation nor writing
// for registration goes ahead.
TEST(PcmSourceModule, AStoreOthersMayWriteIsNotTrusted)
{
    PrivateStore store;
    PcmModule module(PcmModule::Fresh);
    // Registering first creates the file that chmod needs and fills in valid keys, so the failures
    // below come from the mode and not from missing entries.
    ASSERT_EQ(module.RegisterServer(), S_OK);
    ASSERT_EQ(::chmod(store.Path().c_str(), 0666), 0);

    ZvComPtr<IBaseFilter> filter;
    // Creation reports the class as not registered although its keys are in the file. Registration
    // below names the real cause, access denied.
    EXPECT_EQ(CoCreateInstance(CLSID_ZelvoPcmSource, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                               filter.PutVoid()),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(module.RegisterServer(), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
}

} // namespace
