#pragma once
// CNvHWEncoder: a thin layer over the NVENC API's function list — one encode session on a CUDA
// context, its encoder and its input and bitstream buffers. CNvEncoder drives it.
//
// This platform's driver offers no completion events: the session runs synchronously, and
// locking a bitstream waits until its picture is encoded.
//
// Thread safety: none; used by one thread at a time (see CNvEncoder).
#include "platform/NvidiaDriver.h"

#include <cstdint>

// What CNvEncoder::open sets up; everything else stays zero.
struct NvEncodeConfig {
    int32_t width = 0;
    int32_t height = 0;
    int32_t maxWidth = 0;
    int32_t maxHeight = 0;
    int32_t fps = 0;
    int32_t bitrate = 0;         // bit/s
    int32_t vbvMaxBitrate = 0;   // bit/s
    int32_t vbvSize = 0;
    int32_t rcMode = 0;          // NV_ENC_PARAMS_RC_CBR
    GUID presetGUID{};
    int32_t codec = 0;           // 0 H.264
    int32_t deviceType = 0;      // NV_ENC_DEVICE_TYPE_CUDA
    int32_t endFrameIdx = 0;
    int32_t gopLength = 0;
    int32_t numB = 0;
    int32_t pictureStruct = 0;   // NV_ENC_PIC_STRUCT_FRAME
    int32_t deviceID = 0;
    int32_t isYuv444 = 0;
    GUID profileGUID{};
};

class CNvHWEncoder {
public:
    explicit CNvHWEncoder(const platform::NvidiaDriverCalls& driver);
    ~CNvHWEncoder();
    CNvHWEncoder(const CNvHWEncoder&) = delete;
    CNvHWEncoder& operator=(const CNvHWEncoder&) = delete;

    // Takes the API function list and opens an encode session on `device` (a CUDA context).
    NVENCSTATUS Initialize(void* device, NV_ENC_DEVICE_TYPE deviceType);
    // Initialises the encoder from the preset's configuration and `config`.
    NVENCSTATUS CreateEncoder(const NvEncodeConfig& config);
    NVENCSTATUS CreateInputBuffer(uint32_t width, uint32_t height, NV_ENC_BUFFER_FORMAT format,
                                  NV_ENC_INPUT_PTR* buffer);
    NVENCSTATUS DestroyInputBuffer(NV_ENC_INPUT_PTR buffer);
    NVENCSTATUS CreateBitstreamBuffer(NV_ENC_OUTPUT_PTR* buffer);
    NVENCSTATUS DestroyBitstreamBuffer(NV_ENC_OUTPUT_PTR buffer);
    NVENCSTATUS LockInputBuffer(NV_ENC_INPUT_PTR buffer, void** data, uint32_t* pitch);
    NVENCSTATUS UnlockInputBuffer(NV_ENC_INPUT_PTR buffer);
    // Waits for the picture of `buffer` and maps its bytes.
    NVENCSTATUS LockBitstream(NV_ENC_OUTPUT_PTR buffer, const uint8_t** data, uint32_t* length);
    NVENCSTATUS UnlockBitstream(NV_ENC_OUTPUT_PTR buffer);
    // Submits one NV12 picture; its input time stamp is the session's own frame counter.
    NVENCSTATUS EncodeFrame(NV_ENC_INPUT_PTR input, NV_ENC_OUTPUT_PTR output, uint32_t width, uint32_t height);
    // Ends the stream: every picture submitted becomes ready.
    NVENCSTATUS FlushEncoder();
    // Destroys the encoder and closes the session: the release's status.
    NVENCSTATUS Deinitialize();

    bool IsOpen() const { return m_encoder != nullptr; }

private:
    const platform::NvidiaDriverCalls m_driver;
    NV_ENCODE_API_FUNCTION_LIST m_api{};
    void* m_encoder = nullptr;
    uint64_t m_frameCounter = 0;
};
