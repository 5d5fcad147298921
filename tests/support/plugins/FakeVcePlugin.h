/*
 * A stand-in for the AMD VCE encoder plug-in, built by the tests as a shared object (a variant
 * built with ZV_FAKE_VCE_WITHOUT_INIT lacks the InitVCEEncoder export). It answers as the tests
 * set it up through the control record and records what the console passed it.
 *
 * Its encoder holds `latency` pictures back; a held picture comes out as a small access unit
 * (start code, an IDR or non-IDR slice header byte, then the picture's number in 4 bytes) with the
 * input's time stamp; every `keyEvery`-th picture (from the first) is a key picture. After the end
 * of the stream every held picture comes out.
 *
 * The control record belongs to the loaded module: a test reaches it with dlopen of the module's
 * own path and dlsym of "zv_fake_vce_control".
 */
#ifndef ZV_FAKE_VCE_PLUGIN_H
#define ZV_FAKE_VCE_PLUGIN_H

#include "platform/ZvVcePluginAbi.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FakeVceControl {
    /* answers */
    bool hasHardware;
    bool selfTestPasses;
    bool acceptsEncoder;
    int32_t latency;
    int32_t keyEvery;
    /* what was asked */
    int32_t hardwareChecks;
    int32_t created;
    int32_t released;
    int32_t fps, width, height, depth;
    char profile[32];
    bool flag1, flag2, flag3, zeroLatency;
    ZvVceColour colour;
    int32_t kbps, maxKbps, keySeconds;
    void* reserved;
    /* pictures */
    int32_t submitted;
    int32_t endOfStream;
    int32_t lastLength;
    uint8_t* lastPicture; /* copy of the last NV12 picture submitted */
} FakeVceControl;

typedef FakeVceControl* (*FakeVceControlFn)(void);

#ifdef __cplusplus
}
#endif

#endif
