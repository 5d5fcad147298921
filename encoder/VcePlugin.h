#pragma once
// The AMD VCE encoder plug-in: loading it from the program's folder, asking it for hardware, and
// creating encoder objects through it (see platform/ZvVcePluginAbi.h for the interface).
//
// The plug-in comes in three variants: the MFT one (asked for by the encoder filter), the plain
// one (asked for by the start-up probe) and the AMF one, tried whenever the asked-for file does
// not load. One module is loaded per process at a time; asking for the other variant unloads it
// and loads that one. A module that loaded and passed its self-test stays loaded; a failed load
// leaves nothing loaded, so the next call tries again. The loader writes its progress to standard
// output (each message names the AMF file, whichever file was tried).
//
// Thread safety: every function may be called from any thread; the loader state is guarded by
// one mutex. Encoder objects are used by one thread at a time.
#include "platform/ZvVcePluginAbi.h"

#include <memory>
#include <string>

// Releases an encoder object through its own release operation.
struct VceEncoderRelease {
    void operator()(ZvVceEncoder* encoder) const;
};
using VceEncoderPtr = std::unique_ptr<ZvVceEncoder, VceEncoderRelease>;

// (Re)loads the plug-in variant; the loader state tells the result.
void LoadVcePlugin(bool verbose, bool mft);

// The plug-in loads and reports VCE hardware.
bool HasVceHardware(bool verbose, bool mft);

// A new, initialised encoder object, or null (no plug-in, no hardware, or the plug-in refused the
// object). `reserved` is not passed on: the plug-in receives null there.
ZvVceEncoder* CreateVceEncoder(int32_t fps, int32_t width, int32_t height, int32_t depth, const std::string& profile,
                               bool flag1, const ZvVceColour* colour, int32_t kbps, int32_t maxKbps, bool flag2,
                               void* reserved, bool mft, int32_t keySeconds, bool zeroLatency, bool flag3);

// Path of the loaded module, empty when none is loaded (diagnostics and tests).
std::string LoadedVcePlugin();
