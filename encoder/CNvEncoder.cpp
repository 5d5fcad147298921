/*
 * Encodes I420 pictures through a ring of NVENC input and bitstream buffers on a CUDA context that
 * it creates itself. encode fills the next free buffer and submits it; once the ring is full, it
 * first reads out the oldest picture and gives it to the callback. Time stamps wait in a queue
 * beside the ring and leave in the same order as the pictures. open builds context, session,
 * encoder and buffers in that order, and close drains the ring and takes them down in reverse.
 */
#include "encoder/CNvEncoder.h"

#include <cstdio>
#include <cstring>

namespace {

// The format needs at least one argument after it, because __VA_ARGS__ follows a comma. A message
// without values therefore calls fprintf directly.
#define NV_REPORT(format, ...) fprintf(stderr, "%s line %d: " format "\n", __FILE__, __LINE__, __VA_ARGS__)

// The high-performance preset (the driver's own name for it is on its way out of the headers).
constexpr GUID kHighPerformancePreset = {0x60e4c59f, 0xe846, 0x4484, {0xa5, 0x6d, 0xcd, 0x45, 0xbe, 0x9f, 0xdd, 0xf6}};

// The match is exact and case-sensitive; any other string, the empty one included, selects the
// main profile.
GUID ProfileGuid(const std::string& profile)
{
    if (profile == "high")
        return NV_ENC_H264_PROFILE_HIGH_GUID;
    if (profile == "baseline")
        return NV_ENC_H264_PROFILE_BASELINE_GUID;
    return NV_ENC_H264_PROFILE_MAIN_GUID;
}

} // namespace

CNvEncoder::CNvEncoder(const platform::NvidiaDriverCalls& driver)
    : m_driver(driver)
    , m_pHW(std::make_unique<CNvHWEncoder>(driver))
{
}

CNvEncoder::~CNvEncoder()
{
    // Pictures still in the ring reach the callback from here, so its context must outlive this
    // object.
    close();
}

void CNvEncoder::SetOutputCallback(OutputCallback callback, void* context)
{
    m_callback = callback;
    m_callbackContext = context;
}

int CNvEncoder::BufferCountFor(int32_t width, int32_t height)
{
    // Sizes are rounded up to whole 16x16 macroblocks. 1920x1080 gives 120 * 68 = 8160 and so 16
    // buffers, 1280x720 gives 80 * 45 = 3600 and 32, 3840x2160 gives 240 * 135 = 32400 and 8.
    const int64_t macroblocks = int64_t((height + 15) / 16) * ((width + 15) / 16);
    if (macroblocks >= 32768)
        return 4;
    if (macroblocks >= 16384)
        return 8;
    if (macroblocks >= 8160)
        return 16;
    return 32;
}

bool CNvEncoder::open(int32_t width, int32_t height, int32_t fps, int32_t bitRate, int32_t keyFrameIntervalMs,
                      std::string profile, bool /*zeroLatency*/, bool /*qualityLimits*/)
{
    // A stream that is still open is ended first, and its remaining pictures go to the callback
    // before the new settings replace the old.
    close();
    m_config = NvEncodeConfig{};
    m_config.width = m_config.maxWidth = width;
    m_config.height = m_config.maxHeight = height;
    m_config.fps = fps;
    m_config.bitrate = m_config.vbvMaxBitrate = bitRate;
    m_config.rcMode = NV_ENC_PARAMS_RC_CBR;
    // The interval is taken in whole seconds before it is multiplied: 30 fps and 2000 ms make a
    // key frame every 60 pictures.
    m_config.gopLength = fps * (keyFrameIntervalMs / 1000);
    m_config.presetGUID = kHighPerformancePreset;
    m_config.codec = 0;
    m_config.deviceType = NV_ENC_DEVICE_TYPE_CUDA;
    m_config.deviceID = 0;
    m_config.endFrameIdx = 2147483647;
    m_config.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    m_config.profileGUID = ProfileGuid(profile);

    if (!SetUpCuda())
        return false;
    if (m_pHW->Initialize(m_cudaContext, NV_ENC_DEVICE_TYPE_CUDA) != NV_ENC_SUCCESS) {
        close();
        return false;
    }
    if (m_pHW->CreateEncoder(m_config) != NV_ENC_SUCCESS) {
        close();
        return false;
    }
    // Set before the buffers are allocated; close flushes only when this is set and pictures are
    // in flight, so a failed allocation leads straight to the release.
    m_bEncoderCreated = true;
    if (!AllocateBuffers()) {
        close();
        return false;
    }
    return true;
}

bool CNvEncoder::SetUpCuda()
{
    if (!m_driver.Complete()) {
        fprintf(stderr, "%s line %d: the NVIDIA driver is not available\n", __FILE__, __LINE__);
        return false;
    }
    CUresult sts = m_driver.cuInit(0);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuInit error:0x%x", unsigned(sts));
        return false;
    }
    int count = 0;
    sts = m_driver.cuDeviceGetCount(&count);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuDeviceGetCount error:0x%x", unsigned(sts));
        return false;
    }
    CUdevice device = 0;
    sts = m_driver.cuDeviceGet(&device, 0);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuDeviceGet error:0x%x", unsigned(sts));
        return false;
    }
    int major = 0, minor = 0;
    sts = m_driver.cuDeviceComputeCapability(&major, &minor, device);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuDeviceComputeCapability error:0x%x", unsigned(sts));
        return false;
    }
    // Major and minor version are packed into one number, so capability 3.0 becomes 0x30 and
    // passes, while 2.1 becomes 0x21 and is refused.
    if (((major << 4) + minor) < 0x30) {
        NV_REPORT("GPU %d does not have NVENC capabilities exiting", 0);
        return false;
    }
    CUcontext context = nullptr;
    sts = m_driver.cuCtxCreate(&context, 0, device);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuCtxCreate error:0x%x", unsigned(sts));
        return false;
    }
    // Stored before the pop, so that close can destroy the context if the pop fails.
    m_cudaContext = context;
    CUcontext popped = nullptr;
    // cuCtxCreate leaves the new context current on this thread. Popping it detaches it, so later
    // calls are not tied to the thread that opened the encoder.
    sts = m_driver.cuCtxPopCurrent(&popped);
    if (sts != CUDA_SUCCESS) {
        NV_REPORT("cuCtxPopCurrent error:0x%x", unsigned(sts));
        close();
        return false;
    }
    return true;
}

bool CNvEncoder::AllocateBuffers()
{
    // Every entry starts with null handles. If creation fails halfway, ReleaseBuffers can walk the
    // whole ring, since destroying a null handle does nothing.
    m_buffers.assign(size_t(BufferCountFor(m_config.width, m_config.height)), EncodeBuffer{});
    for (EncodeBuffer& buffer : m_buffers) {
        buffer.width = uint32_t(m_config.width);
        buffer.height = uint32_t(m_config.height);
        if (m_pHW->CreateInputBuffer(buffer.width, buffer.height, NV_ENC_BUFFER_FORMAT_NV12, &buffer.input) !=
                NV_ENC_SUCCESS ||
            m_pHW->CreateBitstreamBuffer(&buffer.bitstream) != NV_ENC_SUCCESS)
            return false;
    }
    m_inFlight = m_nextFree = m_oldest = 0;
    m_ptsFifo.clear();
    return true;
}

void CNvEncoder::ReleaseBuffers()
{
    for (EncodeBuffer& buffer : m_buffers) {
        m_pHW->DestroyInputBuffer(buffer.input);
        m_pHW->DestroyBitstreamBuffer(buffer.bitstream);
    }
    m_buffers.clear();
    m_inFlight = m_nextFree = m_oldest = 0;
    m_ptsFifo.clear();
}

// Needs at least one picture in flight. The callback runs even when the bitstream could not be
// read, with null and 0, so that each submitted picture yields one call and the time stamps stay
// in step.
void CNvEncoder::CompleteOldest()
{
    EncodeBuffer& buffer = m_buffers[m_oldest];
    uint8_t* data = nullptr;
    int32_t length = 0;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
    if (m_pHW->LockBitstream(buffer.bitstream, &bytes, &size) == NV_ENC_SUCCESS) {
        if (bytes && size > 0) {
            // The locked memory belongs to the encoder and is valid only until the unlock, hence
            // the copy that the callback takes over.
            data = new uint8_t[size];
            memcpy(data, bytes, size);
            length = int32_t(size);
        }
        m_pHW->UnlockBitstream(buffer.bitstream);
    }
    const int64_t pts = m_ptsFifo.empty() ? 0 : m_ptsFifo.front();
    if (!m_ptsFifo.empty())
        m_ptsFifo.pop_front();
    // The ring is brought up to date before the callback runs, so the slot already counts as free
    // by then.
    m_oldest = (m_oldest + 1) % m_buffers.size();
    --m_inFlight;
    if (m_callback)
        m_callback(data, length, pts, m_callbackContext);
    else
        delete[] data;
}

int32_t CNvEncoder::encode(const ZvVideoPicture& picture, ZvEncodedVideo& /*out*/)
{
    if (!m_bEncoderCreated || m_buffers.empty())
        return 0;
    // m_nextFree equals m_oldest when the ring is full, so completing the oldest picture frees
    // exactly the buffer taken next.
    if (m_inFlight == m_buffers.size())
        CompleteOldest();
    EncodeBuffer& buffer = m_buffers[m_nextFree];

    void* surface = nullptr;
    uint32_t pitch = 0;
    if (m_pHW->LockInputBuffer(buffer.input, &surface, &pitch) != NV_ENC_SUCCESS || !surface)
        return 0;  // the picture is lost
    // Packed I420 in, NV12 out: the luma rows, then U and V interleaved row by row.
    const uint32_t w = buffer.width, h = buffer.height;
    uint8_t* luma = static_cast<uint8_t*>(surface);
    // Copied row by row because the surface's pitch may exceed the width and the source has a
    // stride of its own.
    for (uint32_t row = 0; row < h; ++row)
        memcpy(luma + size_t(row) * pitch, picture.planes[0] + ptrdiff_t(row) * picture.strides[0], w);
    // The chroma plane follows the luma rows at the surface's pitch, not at the picture width:
    // pitch 2048 and height 1080 put it at byte 2211840.
    uint8_t* chroma = luma + size_t(pitch) * h;
    const uint32_t chromaWidth = (w + 1) / 2;
    for (uint32_t row = 0; row < h / 2; ++row) {
        const uint8_t* u = picture.planes[1] + ptrdiff_t(row) * picture.strides[1];
        const uint8_t* v = picture.planes[2] + ptrdiff_t(row) * picture.strides[2];
        uint8_t* dst = chroma + size_t(row) * pitch;
        for (uint32_t k = 0; k < chromaWidth; ++k) {
            dst[2 * k] = u[k];
            dst[2 * k + 1] = v[k];
        }
    }
    m_pHW->UnlockInputBuffer(buffer.input);

    const NVENCSTATUS sts = m_pHW->EncodeFrame(buffer.input, buffer.bitstream, w, h);
    // NEED_MORE_INPUT means that the encoder took the picture but has no output yet, so it counts
    // as submitted. Only submitted pictures get a time stamp and advance the ring.
    if (sts != NV_ENC_SUCCESS && sts != NV_ENC_ERR_NEED_MORE_INPUT)
        return 0;  // not submitted: the picture is lost, the buffer stays free
    m_ptsFifo.push_back(picture.pts);
    m_nextFree = (m_nextFree + 1) % m_buffers.size();
    ++m_inFlight;
    return 0;
}

void CNvEncoder::close()
{
    if (m_bEncoderCreated && m_inFlight > 0) {
        // The end of the stream: every picture in the ring is handed out before the encoder goes.
        m_pHW->FlushEncoder();
        while (m_inFlight > 0)
            CompleteOldest();
    }
    // Buffers belong to the encode session and the session to the CUDA context, so they are
    // released in that order. After a failed open or a second close the steps find nothing left to
    // release.
    ReleaseBuffers();
    m_pHW->Deinitialize();
    m_bEncoderCreated = false;
    if (m_cudaContext) {
        const CUresult sts = m_driver.cuCtxDestroy(m_cudaContext);
        if (sts != CUDA_SUCCESS)
            NV_REPORT("cuCtxDestroy error:0x%x", unsigned(sts));
        m_cudaContext = nullptr;
    }
}
