/* A stand-in for the AMD VCE encoder plug-in: see FakeVcePlugin.h. */
#include "tests/support/plugins/FakeVcePlugin.h"

#include <stdlib.h>
#include <string.h>

/* Keeps the symbol visible to dlsym even when the module is built with hidden visibility. */
#define EXPORT __attribute__((visibility("default")))

/* Shared by every encoder of the loaded module. Fields not named here start at zero, so the
   counters begin at 0 and lastPicture at NULL. */
static FakeVceControl g_control = {
    .hasHardware = true, .selfTestPasses = true, .acceptsEncoder = true, .latency = 2, .keyEvery = 5,
};

EXPORT FakeVceControl* zv_fake_vce_control(void)
{
    return &g_control;
}

/* base must stay the first member: the functions below cast the ZvVceEncoder pointer back to
   FakeEncoder. held is a queue with the oldest picture at index 0 and count entries in use. */
typedef struct FakeEncoder {
    ZvVceEncoder base;
    ZvVceBuffer* held[256];
    int32_t count;
    int32_t number;
    bool endOfStream;
} FakeEncoder;

/* Takes over the input: the buffer and its data are freed here once copied, so the caller must not
   touch them again. A NULL input marks the end of the stream. */
static void FakeEncode(ZvVceEncoder* self, ZvVceBuffer* input)
{
    FakeEncoder* e = (FakeEncoder*)self;
    if (!input) {
        e->endOfStream = true;
        ++g_control.endOfStream;
        return;
    }
    ++g_control.submitted;
    free(g_control.lastPicture);
    g_control.lastPicture = (uint8_t*)malloc((size_t)input->length);
    memcpy(g_control.lastPicture, input->data, (size_t)input->length);
    g_control.lastLength = input->length;

    /* Numbers start at 0 for each encoder, so keyEvery 5 makes 0, 5 and 10 key pictures. Zero or
       less gives none, and testing that first avoids a division by zero. */
    const int32_t number = e->number++;
    const bool key = g_control.keyEvery > 0 && number % g_control.keyEvery == 0;
    ZvVceBuffer* out = (ZvVceBuffer*)malloc(sizeof(ZvVceBuffer));
    /* Four bytes of start code, one header byte and four bytes of picture number in the machine's
       own byte order. */
    out->length = 9;
    out->data = (uint8_t*)malloc(9);
    const uint8_t header[5] = {0, 0, 0, 1, (uint8_t)(key ? 0x65 : 0x41)};
    memcpy(out->data, header, 5);
    memcpy(out->data + 5, &number, 4);
    out->timestamp = input->timestamp;
    out->flag = key ? 1 : 0;
    free(input->data);
    free(input);
    if (e->count < 256)
        e->held[e->count++] = out;
}

static ZvVceBuffer* FakeGetOutput(ZvVceEncoder* self)
{
    FakeEncoder* e = (FakeEncoder*)self;
    /* With latency 2, two held pictures yield NULL; the third submission makes count 3 and
       releases number 0. The end of the stream lifts the limit. */
    if (e->count == 0 || (!e->endOfStream && e->count <= g_control.latency))
        return NULL;
    ZvVceBuffer* out = e->held[0];
    memmove(e->held, e->held + 1, sizeof(e->held[0]) * (size_t)(e->count - 1));
    --e->count;
    return out;
}

/* Frees what is still queued; buffers already handed out by FakeGetOutput are no longer tracked
   here. */
static void FakeRelease(ZvVceEncoder* self, int32_t flags)
{
    (void)flags;
    FakeEncoder* e = (FakeEncoder*)self;
    for (int32_t i = 0; i < e->count; ++i) {
        free(e->held[i]->data);
        free(e->held[i]);
    }
    free(e);
    ++g_control.released;
}

static const ZvVceEncoderOps g_ops = {FakeEncode, FakeGetOutput, FakeRelease};

EXPORT bool CheckVCEHardwareSupport(bool log)
{
    (void)log;
    ++g_control.hardwareChecks;
    return g_control.hasHardware;
}

EXPORT ZvVceEncoder* CreateVCEEncoder(int32_t fps, int32_t width, int32_t height, int32_t depth, const char* profile,
                                      bool flag1, const ZvVceColour* colour, int32_t kbps, int32_t maxKbps, bool flag2,
                                      void* reserved, int32_t keySeconds, bool zeroLatency, bool flag3)
{
    ++g_control.created;
    g_control.fps = fps;
    g_control.width = width;
    g_control.height = height;
    g_control.depth = depth;
    /* Copies at most 31 characters; the last byte of the static record is not written here and
       stays zero. */
    strncpy(g_control.profile, profile ? profile : "", sizeof(g_control.profile) - 1);
    g_control.flag1 = flag1;
    /* Minus one in each field tells a test that no colour was passed. */
    g_control.colour = colour ? *colour : (ZvVceColour){-1, -1, -1, -1};
    g_control.kbps = kbps;
    g_control.maxKbps = maxKbps;
    g_control.flag2 = flag2;
    g_control.reserved = reserved;
    g_control.keySeconds = keySeconds;
    g_control.zeroLatency = zeroLatency;
    g_control.flag3 = flag3;
    FakeEncoder* e = (FakeEncoder*)calloc(1, sizeof(FakeEncoder));
    e->base.ops = &g_ops;
    return &e->base;
}

#ifndef ZV_FAKE_VCE_WITHOUT_INIT
EXPORT bool InitVCEEncoder(ZvVceEncoder* encoder)
{
    /* One export answers two questions: NULL asks for the self-test, an encoder asks whether it is
       accepted. */
    return encoder ? g_control.acceptsEncoder : g_control.selfTestPasses;
}
#endif
