#pragma once
// NvidiaDriver: the entry points of the NVIDIA driver that the NVENC encoder calls — the CUDA
// driver API for its device context and the NVENC API's instance function — loaded at run time
// from libcuda.so.1 and libnvidia-encode.so.1 (never linked: the console runs without them).
//
// A table of plain function pointers, so tests can give the encoder a driver of their own.
//
// Thread safety: LoadNvidiaDriver may be called from any thread; the libraries are loaded once
// per process and stay loaded; the table it fills is then read-only.
#include <ffnvcodec/dynlink_cuda.h>
#include <ffnvcodec/nvEncodeAPI.h>

namespace platform {

struct NvidiaDriverCalls {
    tcuInit* cuInit = nullptr;
    tcuDeviceGetCount* cuDeviceGetCount = nullptr;
    tcuDeviceGet* cuDeviceGet = nullptr;
    tcuDeviceComputeCapability* cuDeviceComputeCapability = nullptr;
    tcuCtxCreate_v2* cuCtxCreate = nullptr;
    tcuCtxPopCurrent_v2* cuCtxPopCurrent = nullptr;
    tcuCtxDestroy_v2* cuCtxDestroy = nullptr;
    // Fills the NVENC function list of the API version the headers describe.
    NVENCSTATUS (*NvEncodeAPICreateInstance)(NV_ENCODE_API_FUNCTION_LIST* functionList) = nullptr;

    bool Complete() const
    {
        return cuInit && cuDeviceGetCount && cuDeviceGet && cuDeviceComputeCapability && cuCtxCreate &&
               cuCtxPopCurrent && cuCtxDestroy && NvEncodeAPICreateInstance;
    }
};

// Loads the driver libraries (first call) and fills `calls`; false when either library or one of
// the entry points is missing.
bool LoadNvidiaDriver(NvidiaDriverCalls& calls);

} // namespace platform
