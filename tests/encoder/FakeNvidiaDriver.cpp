/*
 * Stands in for the CUDA and NVENC entry points and answers them from a FakeNvencState. The CUDA
 * calls reach that state through a global pointer, and its address also serves as the CUDA context
 * and the encoder handle, so the NVENC calls get it back from their first argument. A picture is
 * written into a locked input buffer, copied out without padding by FakeEncodePicture, and turned
 * into bytes that FakeLockBitstream hands back. Counters of live buffers, contexts and encoders
 * let a test check that all was released.
 */
#include "FakeNvidiaDriver.h"

#include <cstring>

namespace enctest {

namespace {

// Set by FakeNvidiaDriver and cleared when that state is destroyed. Several calls below read it
// without a null check, so a state must be installed while they are in use.
FakeNvencState* g_state = nullptr;

// Valid only for the handle that FakeOpenSession gave out, which is the state's own address.
FakeNvencState& State(void* encoder)
{
    return *static_cast<FakeNvencState*>(encoder);
}

// Each CUDA step has a number, and the one equal to failingCall fails. The default of -1 matches
// none.
CUresult Fails(int call)
{
    return g_state && g_state->failingCall == call ? CUDA_ERROR_UNKNOWN : CUDA_SUCCESS;
}

CUresult FakeCuInit(unsigned) { return Fails(0); }
CUresult FakeCuDeviceGetCount(int* count)
{
    *count = 1;
    return Fails(1);
}
CUresult FakeCuDeviceGet(CUdevice* device, int)
{
    *device = 0;
    return Fails(2);
}
// The capability is written even when the call is set to fail, so a caller has to go by the status
// and not by the values.
CUresult FakeCuDeviceComputeCapability(int* major, int* minor, CUdevice)
{
    *major = g_state->major;
    *minor = g_state->minor;
    return Fails(3);
}
CUresult FakeCuCtxCreate(CUcontext* context, unsigned, CUdevice)
{
    // Checked before counting, so contextsCreated holds only contexts really handed out and can be
    // compared with contextsDestroyed.
    if (Fails(4) != CUDA_SUCCESS)
        return CUDA_ERROR_UNKNOWN;
    std::lock_guard<std::mutex> lock(g_state->mutex);
    ++g_state->contextsCreated;
    *context = reinterpret_cast<CUcontext>(g_state);
    return CUDA_SUCCESS;
}
// By this step the context already exists, so failing it (number 5) tests whether the caller
// destroys the context on its way out.
CUresult FakeCuCtxPopCurrent(CUcontext* context)
{
    *context = nullptr;
    return Fails(5);
}
CUresult FakeCuCtxDestroy(CUcontext)
{
    std::lock_guard<std::mutex> lock(g_state->mutex);
    ++g_state->contextsDestroyed;
    return CUDA_SUCCESS;
}

NVENCSTATUS FakeOpenSession(NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS* params, void** encoder)
{
    // The device must be the context from FakeCuCtxCreate, which is the state's address; a null or
    // different one is refused.
    if (!params || params->device != reinterpret_cast<void*>(g_state) || params->deviceType != NV_ENC_DEVICE_TYPE_CUDA)
        return NV_ENC_ERR_INVALID_DEVICE;
    if (g_state->openStatus != NV_ENC_SUCCESS)
        return g_state->openStatus;
    *encoder = g_state;
    return NV_ENC_SUCCESS;
}

// Fills in constant QP and a GOP of 30, so preset values that the encoder fails to replace show up
// in the recorded config.
NVENCSTATUS FakePresetConfig(void*, GUID, GUID, NV_ENC_PRESET_CONFIG* preset)
{
    preset->presetCfg.rcParams.rateControlMode = NV_ENC_PARAMS_RC_CONSTQP;
    preset->presetCfg.gopLength = 30;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeInitialize(void* encoder, NV_ENC_INITIALIZE_PARAMS* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.init = *params;
    // The config is copied by value and the pointer to it then cleared, since it refers to the
    // caller's structure, which need not outlive this call.
    s.config = *params->encodeConfig;
    s.init.encodeConfig = nullptr;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeCreateInput(void* encoder, NV_ENC_CREATE_INPUT_BUFFER* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    if (params->bufferFmt != NV_ENC_BUFFER_FORMAT_NV12)
        return NV_ENC_ERR_INVALID_PARAM;
    FakeNvencState::Input input;
    input.width = params->width;
    input.height = params->height;
    // Rounds the width plus 64 up to a multiple of 256, so each row has at least 64 bytes of
    // padding: 1280 gives 1536 and 320 gives 512. Code that takes the width for the pitch produces
    // a skewed picture.
    input.pitch = (params->width + 64 + 255) & ~255u;
    // NV12 needs half as many chroma rows as luma rows: 1536 x 720 x 3 / 2 = 1658880 bytes.
    input.memory.assign(size_t(input.pitch) * input.height * 3 / 2, 0);
    // The handle is a running number and not an address, so it must not be dereferenced. Inputs
    // and bitstreams share the counter, so their handles never coincide.
    void* handle = reinterpret_cast<void*>(s.nextHandle++);
    s.inputs[handle] = std::move(input);
    ++s.inputsAlive;
    params->inputBuffer = handle;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeDestroyInput(void* encoder, NV_ENC_INPUT_PTR buffer)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.inputs.erase(buffer);
    // Lowered even when the handle is unknown, so destroying a buffer twice leaves the count below
    // zero.
    --s.inputsAlive;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeCreateBitstream(void* encoder, NV_ENC_CREATE_BITSTREAM_BUFFER* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    void* handle = reinterpret_cast<void*>(s.nextHandle++);
    // Indexing the map creates an empty entry. The later lookups with at() then succeed, and
    // locking before anything is encoded gives a size of 0.
    s.outputs[handle];
    ++s.bitstreamsAlive;
    params->bitstreamBuffer = handle;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeDestroyBitstream(void* encoder, NV_ENC_OUTPUT_PTR buffer)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    s.outputs.erase(buffer);
    --s.bitstreamsAlive;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeLockInput(void* encoder, NV_ENC_LOCK_INPUT_BUFFER* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    // An unknown handle makes at() throw. The pointer handed out stays good after the mutex is
    // released, because map entries do not move and this memory is not resized.
    FakeNvencState::Input& input = s.inputs.at(params->inputBuffer);
    params->bufferDataPtr = input.memory.data();
    params->pitch = input.pitch;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeUnlockInput(void*, NV_ENC_INPUT_PTR) { return NV_ENC_SUCCESS; }

NVENCSTATUS FakeEncodePicture(void* encoder, NV_ENC_PIC_PARAMS* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    // The end-of-stream call carries no picture, so it has to return before the input buffer is
    // looked up.
    if (params->encodePicFlags & NV_ENC_PIC_FLAG_EOS) {
        ++s.endsOfStream;
        return NV_ENC_SUCCESS;
    }
    const FakeNvencState::Input& input = s.inputs.at(params->inputBuffer);
    std::vector<uint8_t> picture;
    // Luma and chroma rows share one pitch and lie one after the other, so a single loop copies
    // both: 720 + 360 = 1080 rows.
    const uint32_t rows = input.height + input.height / 2;
    for (uint32_t row = 0; row < rows; ++row) {
        const uint8_t* line = input.memory.data() + size_t(row) * input.pitch;
        picture.insert(picture.end(), line, line + input.width);
    }
    s.nv12.push_back(std::move(picture));
    const int number = s.pictures++;
    std::vector<uint8_t> bytes;
    if (s.bitstream) {
        // The test's function runs with the state's mutex held, so it must not call Pictures() or
        // lock the mutex itself, which would deadlock.
        bytes = s.bitstream(number);
    } else {
        // Type 5 is an IDR slice and type 1 a non-IDR one. With the four bytes of the number
        // added, the default output is 7 + 4 = 11 bytes.
        bytes = NalUnits({number == 0 ? 5 : 1});
        bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(&number),
                     reinterpret_cast<const uint8_t*>(&number) + 4);
    }
    // Replaces whatever the buffer held, so a caller that reuses a bitstream buffer must have read
    // the previous picture first.
    s.outputs.at(params->outputBitstream) = std::move(bytes);
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeLockBitstream(void* encoder, NV_ENC_LOCK_BITSTREAM* params)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<uint8_t>& bytes = s.outputs.at(params->outputBitstream);
    // Points into the stored bytes without copying them, so it holds until the next picture is
    // encoded into this buffer or the buffer is destroyed.
    params->bitstreamBufferPtr = bytes.data();
    params->bitstreamSizeInBytes = uint32_t(bytes.size());
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeUnlockBitstream(void*, NV_ENC_OUTPUT_PTR) { return NV_ENC_SUCCESS; }

NVENCSTATUS FakeDestroyEncoder(void* encoder)
{
    FakeNvencState& s = State(encoder);
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only counted; the state belongs to the test and stays readable after the encoder is gone.
    ++s.encodersDestroyed;
    return NV_ENC_SUCCESS;
}

NVENCSTATUS FakeCreateInstance(NV_ENCODE_API_FUNCTION_LIST* list)
{
    // The real interface also demands that the caller fill in the version first, so forgetting it
    // fails here too.
    if (list->version != NV_ENCODE_API_FUNCTION_LIST_VER)
        return NV_ENC_ERR_INVALID_VERSION;
    list->nvEncOpenEncodeSessionEx = FakeOpenSession;
    list->nvEncGetEncodePresetConfig = FakePresetConfig;
    list->nvEncInitializeEncoder = FakeInitialize;
    list->nvEncCreateInputBuffer = FakeCreateInput;
    list->nvEncDestroyInputBuffer = FakeDestroyInput;
    list->nvEncCreateBitstreamBuffer = FakeCreateBitstream;
    list->nvEncDestroyBitstreamBuffer = FakeDestroyBitstream;
    list->nvEncLockInputBuffer = FakeLockInput;
    list->nvEncUnlockInputBuffer = FakeUnlockInput;
    list->nvEncEncodePicture = FakeEncodePicture;
    list->nvEncLockBitstream = FakeLockBitstream;
    list->nvEncUnlockBitstream = FakeUnlockBitstream;
    list->nvEncDestroyEncoder = FakeDestroyEncoder;
    return NV_ENC_SUCCESS;
}

} // namespace

FakeNvencState::FakeNvencState() = default;

FakeNvencState::~FakeNvencState()
{
    // Another state may have been installed since, and destroying the older one must not uninstall
    // it.
    if (g_state == this)
        g_state = nullptr;
}

// The state is not copied and must outlive every call made through the result. Installing a second
// one redirects the CUDA calls, while encoders already open keep the state in their handle.
platform::NvidiaDriverCalls FakeNvidiaDriver(FakeNvencState& state)
{
    g_state = &state;
    platform::NvidiaDriverCalls calls;
    calls.cuInit = FakeCuInit;
    calls.cuDeviceGetCount = FakeCuDeviceGetCount;
    calls.cuDeviceGet = FakeCuDeviceGet;
    calls.cuDeviceComputeCapability = FakeCuDeviceComputeCapability;
    calls.cuCtxCreate = FakeCuCtxCreate;
    calls.cuCtxPopCurrent = FakeCuCtxPopCurrent;
    calls.cuCtxDestroy = FakeCuCtxDestroy;
    calls.NvEncodeAPICreateInstance = FakeCreateInstance;
    return calls;
}

std::vector<uint8_t> NalUnits(std::initializer_list<int> types, uint8_t payload)
{
    std::vector<uint8_t> bytes;
    for (int type : types) {
        // 0x60 sets the highest reference priority in the NAL header, so type 5 becomes 0x65 and
        // type 1 becomes 0x61. The last byte depends on the type: with the default payload, type 7
        // ends in 0x11, 0x18.
        const uint8_t unit[] = {0, 0, 0, 1, uint8_t(0x60 | type), payload, uint8_t(payload + type)};
        bytes.insert(bytes.end(), std::begin(unit), std::end(unit));
    }
    return bytes;
}

} // namespace enctest
