/*
 * Loads the CUDA and NVENC libraries once per process and copies their entry points into the
 * caller's table. The outcome stays in a function-local static, so a failed first load is
 * remembered and later calls return false without trying again.
 */
#include "platform/NvidiaDriver.h"

#include <mutex>

// The loader reports a missing library on stderr by default; it is no error here (a machine
// without an NVIDIA card), so it stays quiet.
#define FFNV_LOG_FUNC(logctx, msg, ...) ((void)(logctx))
#define FFNV_DEBUG_LOG_FUNC(logctx, msg, ...) ((void)(logctx))
#include <ffnvcodec/dynlink_loader.h>

namespace platform {

namespace {

struct LoadedDriver {
    CudaFunctions* cuda = nullptr;
    NvencFunctions* nvenc = nullptr;
    bool ok = false;
};

const LoadedDriver& Driver()
{
    static LoadedDriver driver;
    static std::once_flag once;
    std::call_once(once, [] {
        if (cuda_load_functions(&driver.cuda, nullptr) != 0 || nvenc_load_functions(&driver.nvenc, nullptr) != 0) {
            // CUDA may already be loaded when NVENC turns out to be missing, so both tables are
            // released.
            cuda_free_functions(&driver.cuda);
            nvenc_free_functions(&driver.nvenc);
            return;
        }
        driver.ok = true;
    });
    return driver;
}

} // namespace

bool LoadNvidiaDriver(NvidiaDriverCalls& calls)
{
    const LoadedDriver& driver = Driver();
    if (!driver.ok)
        return false;
    calls.cuInit = driver.cuda->cuInit;
    calls.cuDeviceGetCount = driver.cuda->cuDeviceGetCount;
    calls.cuDeviceGet = driver.cuda->cuDeviceGet;
    calls.cuDeviceComputeCapability = driver.cuda->cuDeviceComputeCapability;
    calls.cuCtxCreate = driver.cuda->cuCtxCreate;
    calls.cuCtxPopCurrent = driver.cuda->cuCtxPopCurrent;
    calls.cuCtxDestroy = driver.cuda->cuCtxDestroy;
    calls.NvEncodeAPICreateInstance = driver.nvenc->NvEncodeAPICreateInstance;
    // Tests each copied pointer; when this returns false the table may be partly filled, whereas
    // the early return above leaves it untouched.
    return calls.Complete();
}

} // namespace platform
