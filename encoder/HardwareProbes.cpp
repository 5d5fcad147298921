/*
 * Finds out which hardware encoders can be used by reading sysfs and by loading vendor libraries
 * at run time, so the program needs none of them to start. The Intel side is split into an adapter
 * test and a runtime test, which the caller combines. The NVIDIA side loads the libraries and
 * looks up the entry points first, then leaves the decision to a function that sees only those
 * pointers.
 */
#include "encoder/HardwareProbes.h"

#include "encoder/VcePlugin.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace hwprobe {

namespace {

const char kDefaultPciDevices[] = "/sys/bus/pci/devices";

bool ReadHexFile(const QString& path, unsigned& value)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    // The file ends in a newline, which trimmed removes; base 16 accepts the 0x prefix.
    value = QString::fromLatin1(f.readAll()).trimmed().toUInt(&ok, 16);  // "0x8086"
    return ok;
}

// A library handle that is closed when it goes out of scope.
struct Library {
    // RTLD_NOW resolves the library's symbols while loading, so an unresolved function makes the
    // load fail here and not in a later call.
    explicit Library(const char* name) : handle(dlopen(name, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library()
    {
        if (handle)
            dlclose(handle);
    }
    // A copy would close the same handle a second time.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    template <typename F> F Symbol(const char* name) const
    {
        return handle ? reinterpret_cast<F>(dlsym(handle, name)) : nullptr;
    }
    void* handle;
};

// Media SDK dispatcher ABI: mfxStatus MFXInit(mfxIMPL, mfxVersion*, mfxSession*); MFXClose(mfxSession).
using MfxInitFn = int (*)(int impl, uint32_t* version, void** session);
using MfxCloseFn = int (*)(void* session);
constexpr int kMfxImplHardwareAny = 4;
constexpr uint32_t kMfxVersion1_0 = 1u << 16;  // {Minor 0, Major 1}

constexpr int kCuAttrComputeCapabilityMajor = 75;
constexpr int kCuAttrComputeCapabilityMinor = 76;

} // namespace

QList<unsigned> DisplayAdapterVendors(const QString& sysfsPciDevices)
{
    QList<unsigned> vendors;
    QDir dir(sysfsPciDevices.isEmpty() ? QString::fromLatin1(kDefaultPciDevices) : sysfsPciDevices);
    const QStringList devices = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& device : devices) {
        unsigned pciClass = 0, vendor = 0;
        // A device with an unreadable class or vendor is passed over and the scan goes on. A
        // missing directory simply gives an empty list.
        if (!ReadHexFile(dir.filePath(device + "/class"), pciClass) ||
            !ReadHexFile(dir.filePath(device + "/vendor"), vendor))
            continue;
        // The top byte of the 24-bit class is the base class: 0x030000 gives 0x03 and counts,
        // 0x060000 gives 0x06 and does not.
        if ((pciClass >> 16) == 0x03)  // display controller
            vendors.append(vendor);
    }
    return vendors;
}

bool HasIntelAdapter(const QString& sysfsPciDevices)
{
    return DisplayAdapterVendors(sysfsPciDevices).contains(kIntelVendor);
}

bool HasQuickSyncRuntime()
{
    Library mfx("libmfx.so.1");
    auto init = mfx.Symbol<MfxInitFn>("MFXInit");
    auto closeSession = mfx.Symbol<MfxCloseFn>("MFXClose");
    if (!init || !closeSession)
        return false;
    uint32_t version = kMfxVersion1_0;
    void* session = nullptr;
    if (init(kMfxImplHardwareAny, &version, &session) != 0 || !session)
        return false;
    // The session must be closed before the return, because mfx unloads the library on leaving the
    // scope.
    closeSession(session);
    return true;
}

bool HasVceHardware(bool verbose, bool mft)
{
    // The leading colons select the global function; without them this one would call itself
    // without end.
    return ::HasVceHardware(verbose, mft);
}

int ProbeNvencWith(const CudaDriverCalls& calls)
{
    if (!calls.cuInit || !calls.cuDeviceGetCount || !calls.cuDeviceGet || !calls.cuDeviceGetAttribute)
        return -1;
    int count = 0, device = 0, major = 0, minor = 0;
    // The order matters: cuInit must come before other driver calls, and the device handle must be
    // known before its attributes are read. The first failure skips the rest. With no device
    // present, asking for device 0 fails and gives -1.
    if (calls.cuInit(0) != 0 || calls.cuDeviceGetCount(&count) != 0 || calls.cuDeviceGet(&device, 0) != 0 ||
        calls.cuDeviceGetAttribute(&major, kCuAttrComputeCapabilityMajor, device) != 0 ||
        calls.cuDeviceGetAttribute(&minor, kCuAttrComputeCapabilityMinor, device) != 0)
        return -1;
    // Major and minor are packed into one number for the comparison: 2.1 becomes 0x21 and is
    // refused, 3.0 becomes 0x30 and passes.
    if (((major << 4) + minor) < 0x30)
        return -2;
    return 0;
}

int ProbeNvenc()
{
    // The driver stays loaded once initialised: the NVENC back-end uses it next.
    void* cuda = dlopen("libcuda.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!cuda)
        return -1;
    // Loaded only to show that it is present; it is closed again on return.
    Library encode("libnvidia-encode.so.1");
    if (!encode.handle)
        return -1;
    CudaDriverCalls calls;
    // A symbol that is not found leaves a null pointer, which ProbeNvencWith answers with -1.
    calls.cuInit = reinterpret_cast<decltype(calls.cuInit)>(dlsym(cuda, "cuInit"));
    calls.cuDeviceGetCount = reinterpret_cast<decltype(calls.cuDeviceGetCount)>(dlsym(cuda, "cuDeviceGetCount"));
    calls.cuDeviceGet = reinterpret_cast<decltype(calls.cuDeviceGet)>(dlsym(cuda, "cuDeviceGet"));
    calls.cuDeviceGetAttribute =
        reinterpret_cast<decltype(calls.cuDeviceGetAttribute)>(dlsym(cuda, "cuDeviceGetAttribute"));
    return ProbeNvencWith(calls);
}

} // namespace hwprobe
