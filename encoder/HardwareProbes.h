#pragma once
// Start-up tests for the hardware encoders the machine offers: Intel Quick Sync, AMD VCE and
// NVIDIA NVENC. Each reports absent whenever the hardware or its vendor runtime is missing; the
// encoder registry then builds software encoders instead.
//
//  - Graphics adapters come from sysfs: PCI devices of the display class (0x03xxxx) with their
//    vendor ids. Other PCI functions of a vendor (an Intel chipset, say) do not count.
//  - Intel Quick Sync needs an Intel display adapter and the Media SDK dispatcher (libmfx.so.1),
//    loaded at run time, able to open a hardware session.
//  - NVENC needs libcuda.so.1 and libnvidia-encode.so.1, loaded at run time, and a CUDA device 0
//    of compute capability 3.0 or higher.
//  - AMD VCE needs the VCE plug-in in the program's folder (plain variant, else the AMF one)
//    reporting hardware it can use; the plug-in stays loaded when it loaded.
//
// Thread safety: every function may be called from any thread; only the VCE test keeps state
// (the plug-in it loaded, see VcePlugin.h).
#include <QList>
#include <QString>

namespace hwprobe {

// Vendor ids of PCI display-class devices below `sysfsPciDevices` (normally
// /sys/bus/pci/devices), in directory order.
QList<unsigned> DisplayAdapterVendors(const QString& sysfsPciDevices = QString());

constexpr unsigned kIntelVendor = 0x8086;
constexpr unsigned kNvidiaVendor = 0x10de;
constexpr unsigned kAmdVendor = 0x1002;

// A display adapter of vendor 0x8086 exists.
bool HasIntelAdapter(const QString& sysfsPciDevices = QString());
// The Media SDK dispatcher loads and opens a hardware session (closed again at once).
bool HasQuickSyncRuntime();

// The AMD VCE plug-in's hardware test (see VcePlugin.h).
bool HasVceHardware(bool verbose, bool mft);

// The entry points of the CUDA driver that the NVENC test calls, so the test's decisions can be
// checked without the driver. Results are CUDA result codes (0 success).
struct CudaDriverCalls {
    int (*cuInit)(unsigned flags) = nullptr;
    int (*cuDeviceGetCount)(int* count) = nullptr;
    int (*cuDeviceGet)(int* device, int ordinal) = nullptr;
    int (*cuDeviceGetAttribute)(int* value, int attribute, int device) = nullptr;
};
// 0 when device 0 can do NVENC (compute capability ≥ 3.0), -2 when it is older, -1 when a call
// fails or an entry point is missing.
int ProbeNvencWith(const CudaDriverCalls& calls);
// Loads the NVIDIA driver libraries and runs ProbeNvencWith: 0, -1 or -2.
int ProbeNvenc();

} // namespace hwprobe
