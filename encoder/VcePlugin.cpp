/*
 * Keeps one VCE plug-in module and its three entry points in a single process-wide state and makes
 * encoder objects through it. The public functions take the state's mutex before they call
 * LoadLocked, which tries the requested file, falls back to the AMF file, and keeps the module
 * only if its symbols resolve and its self-test passes. LoadLocked returns nothing: callers read
 * the outcome from the function pointers, which are null after a failed load.
 */
#include "encoder/VcePlugin.h"

#include "core/ZvIniConfig.h"

#include <dlfcn.h>

#include <cstdio>
#include <mutex>

namespace {

// The handle, path and entry points describe one module: the pointers lead into it, so they are
// cleared together with its dlclose.
struct PluginState {
    std::mutex mutex;
    void* module = nullptr;
    std::string path;
    ZvCheckVCEHardwareSupportFn checkHardware = nullptr;
    ZvCreateVCEEncoderFn createEncoder = nullptr;
    ZvInitVCEEncoderFn initEncoder = nullptr;
    bool mft = false;  // the variant of the last successful load

    void Clear()
    {
        if (module)
            dlclose(module);
        module = nullptr;
        path.clear();
        checkHardware = nullptr;
        createEncoder = nullptr;
        initEncoder = nullptr;
    }
};

// A function-local static is built at first use, and C++ makes that construction thread-safe.
PluginState& State()
{
    static PluginState state;
    return state;
}

// The text is used as a printf format with one argument; a text without %s, such as the two
// Encoder.VCE ones, leaves that argument unused.
void Print(const char* format)
{
    printf(format, ZV_VCE_PLUGIN_AMF);
    printf("\n");
    fflush(stdout);
}

// Plug-ins are looked for in the program's folder only, by absolute path.
std::string PluginPath(const char* file)
{
    return GetExeDirectory() + "/" + file;
}

void LoadLocked(PluginState& s, bool verbose, bool mft)
{
    if (s.module && mft != s.mft)
        s.Clear();

    std::string path = PluginPath(mft ? ZV_VCE_PLUGIN_MFT : ZV_VCE_PLUGIN_PLAIN);
    // RTLD_NOW makes an unresolvable dependency fail here, where the AMF file can still be tried,
    // instead of at a later call.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        path = PluginPath(ZV_VCE_PLUGIN_AMF);
        module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!module) {
        Print("Failed to load %s");
        s.Clear();
        if (verbose)
            Print("%s initialization failed");
        return;
    }
    if (verbose)
        Print("Successfully loaded %s");
    // Loading a module that is loaded already only counted one more reference: keep one.
    if (s.module)
        dlclose(s.module);
    s.module = module;
    s.path = path;
    s.checkHardware = reinterpret_cast<ZvCheckVCEHardwareSupportFn>(dlsym(module, "CheckVCEHardwareSupport"));
    s.createEncoder = reinterpret_cast<ZvCreateVCEEncoderFn>(dlsym(module, "CreateVCEEncoder"));
    s.initEncoder = reinterpret_cast<ZvInitVCEEncoderFn>(dlsym(module, "InitVCEEncoder"));

    const bool complete = s.checkHardware && s.createEncoder && s.initEncoder;
    // A null argument serves as the module's self-test; CreateVceEncoder passes a real object to
    // the same function. Testing complete first keeps a missing symbol from being called.
    if (complete && s.initEncoder(nullptr)) {
        if (verbose)
            Print("%s initialized successfully");
        s.mft = mft;
        return;
    }
    if (!complete && verbose)
        Print("Failed loading all symbols from %s");
    s.Clear();
    if (verbose)
        Print("%s initialization failed");
}

} // namespace

void VceEncoderRelease::operator()(ZvVceEncoder* encoder) const
{
    if (encoder && encoder->ops && encoder->ops->release)
        encoder->ops->release(encoder, 1);
}

void LoadVcePlugin(bool verbose, bool mft)
{
    PluginState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    LoadLocked(s, verbose, mft);
}

bool HasVceHardware(bool verbose, bool mft)
{
    PluginState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (mft)
        Print("VCE encoding with AMF.");
    LoadLocked(s, verbose, mft);
    // After a failed load checkHardware is null, which counts as no hardware.
    return s.checkHardware ? s.checkHardware(verbose) : false;
}

ZvVceEncoder* CreateVceEncoder(int32_t fps, int32_t width, int32_t height, int32_t depth, const std::string& profile,
                               bool flag1, const ZvVceColour* colour, int32_t kbps, int32_t maxKbps, bool flag2,
                               void* /*reserved*/, bool mft, int32_t keySeconds, bool zeroLatency, bool flag3)
{
    PluginState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (mft != s.mft)
        LoadLocked(s, true, mft);
    if (mft)
        Print("VCE encoding with AMF.");
    LoadLocked(s, true, mft);
    if (!s.checkHardware || !s.checkHardware(true)) {
        Print(s.module ? "Encoder.VCE.NoHardwareSupport" : "Encoder.VCE.DllNotFound");
        return nullptr;
    }
    if (!s.createEncoder || !s.initEncoder)
        return nullptr;
    ZvVceEncoder* encoder = s.createEncoder(fps, width, height, depth, profile.c_str(), flag1, colour, kbps, maxKbps,
                                            flag2, nullptr, keySeconds, zeroLatency, flag3);
    if (s.initEncoder(encoder))
        return encoder;
    // The plug-in made the object, so a refused one goes back through its own release operation,
    // not delete.
    VceEncoderRelease()(encoder);
    return nullptr;
}

std::string LoadedVcePlugin()
{
    PluginState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.path;
}
