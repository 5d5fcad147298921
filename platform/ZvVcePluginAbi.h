/*
 * The AMD VCE encoder plug-in interface: a shared object loaded at run time by absolute path from
 * the program's folder, in one of three variants (MFT, plain, AMF: the file names below). It is a
 * C interface, so a plug-in may be built with any compiler; memory crosses it only as malloc'ed
 * blocks that the receiving side releases with free().
 *
 * Exports (all three are required):
 *   CheckVCEHardwareSupport(log)  true when the machine has VCE hardware the plug-in can use.
 *   InitVCEEncoder(encoder)       initialises an encoder object; called with NULL it is the
 *                                 plug-in's self-test.
 *   CreateVCEEncoder(...)         a new encoder object, NULL when none can be made.
 *
 * An encoder object is used through its operation table:
 *   encode(self, buffer)   submits one NV12 picture of the encode size: the Y plane (height rows
 *                          of width bytes), then the interleaved UV plane (ceil(height/2) rows of
 *                          ceil(width/2) U-and-V pairs); `length` bytes in all, `timestamp` in
 *                          milliseconds, `flag` 0. The plug-in takes the record and its array.
 *                          A NULL buffer ends the stream: every picture the encoder still holds
 *                          is to become output.
 *   get_output(self)       the next encoded picture (one H.264 access unit, Annex B), or NULL
 *                          when none is ready; the caller frees the array and the record. The
 *                          low 32 bits of `timestamp` are the picture's milliseconds; a non-zero
 *                          `flag` marks a key picture. After the end of the stream it waits for
 *                          pictures still being encoded and gives NULL only when none is left.
 *   release(self, flags)   destroys the object (flags 1).
 *
 * Thread safety: the console calls one encoder object from one thread at a time.
 */
#ifndef ZV_VCE_PLUGIN_ABI_H
#define ZV_VCE_PLUGIN_ABI_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZV_VCE_PLUGIN_MFT "zvvce-mft.so"
#define ZV_VCE_PLUGIN_PLAIN "zvvce.so"
#define ZV_VCE_PLUGIN_AMF "zvvce-amf.so"

typedef struct ZvVceBuffer {
    uint8_t* data;      /* malloc'ed */
    int32_t length;
    int64_t timestamp;  /* milliseconds */
    int64_t flag;       /* input: 0; output: non-zero for a key picture */
} ZvVceBuffer;

/* Colour description, as coded in the H.264 video usability information. */
typedef struct ZvVceColour {
    int32_t fullRange;
    int32_t primaries;
    int32_t transfer;
    int32_t matrix;
} ZvVceColour;

typedef struct ZvVceEncoder ZvVceEncoder;

typedef struct ZvVceEncoderOps {
    void (*encode)(ZvVceEncoder* self, ZvVceBuffer* buffer);
    ZvVceBuffer* (*get_output)(ZvVceEncoder* self);
    void (*release)(ZvVceEncoder* self, int32_t flags);
} ZvVceEncoderOps;

struct ZvVceEncoder {
    const ZvVceEncoderOps* ops;
};

typedef bool (*ZvCheckVCEHardwareSupportFn)(bool log);
typedef bool (*ZvInitVCEEncoderFn)(ZvVceEncoder* encoder);
/* Arguments in order: frame rate; width; height; 8; profile text ("baseline", "main", "high");
 * false; colour description; bit rate in kbit/s; the same again; false; NULL; key-frame interval
 * in whole seconds; zero latency; true. */
typedef ZvVceEncoder* (*ZvCreateVCEEncoderFn)(int32_t fps, int32_t width, int32_t height, int32_t depth,
                                              const char* profile, bool flag1, const ZvVceColour* colour,
                                              int32_t kbps, int32_t maxKbps, bool flag2, void* reserved,
                                              int32_t keySeconds, bool zeroLatency, bool flag3);

#ifdef __cplusplus
}
#endif

#endif
