/*
 * Wraps the NVENC function table and one encode session, turning each operation into a filled
 * parameter structure and a driver call. Initialize loads the table and opens the session,
 * CreateEncoder configures it, and then buffers can be created, locked, encoded and read. Buffers
 * must be destroyed before Deinitialize, because their calls need the session handle. Driver
 * statuses are returned unchanged, and the caller decides what to do about them.
 */
#include "encoder/CNvHWEncoder.h"

CNvHWEncoder::CNvHWEncoder(const platform::NvidiaDriverCalls& driver)
    : m_driver(driver)
{
}

CNvHWEncoder::~CNvHWEncoder()
{
    Deinitialize();
}

NVENCSTATUS CNvHWEncoder::Initialize(void* device, NV_ENC_DEVICE_TYPE deviceType)
{
    if (!m_driver.NvEncodeAPICreateInstance)
        return NV_ENC_ERR_NO_ENCODE_DEVICE;
    m_api = NV_ENCODE_API_FUNCTION_LIST{};
    // NVENC checks the version field of the structures it is given and rejects a call when it does
    // not match, so each one is zeroed and then stamped before use.
    m_api.version = NV_ENCODE_API_FUNCTION_LIST_VER;
    NVENCSTATUS sts = m_driver.NvEncodeAPICreateInstance(&m_api);
    if (sts != NV_ENC_SUCCESS)
        return sts;
    if (!m_api.nvEncOpenEncodeSessionEx)
        return NV_ENC_ERR_INVALID_PTR;
    NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS params{};
    params.version = NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS_VER;
    params.device = device;
    params.deviceType = deviceType;
    params.apiVersion = NVENCAPI_VERSION;
    void* encoder = nullptr;
    sts = m_api.nvEncOpenEncodeSessionEx(&params, &encoder);
    if (sts != NV_ENC_SUCCESS)
        return sts;
    // Stored only once the session is open; until then m_encoder keeps CreateEncoder from running
    // and gives Deinitialize nothing to destroy.
    m_encoder = encoder;
    m_frameCounter = 0;
    return NV_ENC_SUCCESS;
}

// Starts from the driver's preset and overrides only what the configuration decides, so all other
// tuning stays as the preset has it. Needs the session from Initialize.
NVENCSTATUS CNvHWEncoder::CreateEncoder(const NvEncodeConfig& config)
{
    if (!m_encoder)
        return NV_ENC_ERR_NO_ENCODE_DEVICE;
    NV_ENC_PRESET_CONFIG preset{};
    preset.version = NV_ENC_PRESET_CONFIG_VER;
    // The nested configuration carries a version of its own, which the driver checks as well as
    // the outer one.
    preset.presetCfg.version = NV_ENC_CONFIG_VER;
    NVENCSTATUS sts = m_api.nvEncGetEncodePresetConfig(m_encoder, NV_ENC_CODEC_H264_GUID, config.presetGUID, &preset);
    if (sts != NV_ENC_SUCCESS)
        return sts;

    NV_ENC_CONFIG encodeConfig = preset.presetCfg;
    encodeConfig.version = NV_ENC_CONFIG_VER;
    encodeConfig.profileGUID = config.profileGUID;
    encodeConfig.gopLength = uint32_t(config.gopLength);
    // Without B pictures the output order equals the input order, which the caller's queue of time
    // stamps relies on.
    encodeConfig.frameIntervalP = 1;  // no B pictures
    encodeConfig.frameFieldMode = NV_ENC_PARAMS_FRAME_FIELD_MODE_FRAME;
    encodeConfig.mvPrecision = NV_ENC_MV_PRECISION_QUARTER_PEL;
    encodeConfig.rcParams.rateControlMode = NV_ENC_PARAMS_RC_MODE(config.rcMode);
    encodeConfig.rcParams.averageBitRate = uint32_t(config.bitrate);
    encodeConfig.rcParams.maxBitRate = uint32_t(config.vbvMaxBitrate);
    encodeConfig.rcParams.vbvBufferSize = uint32_t(config.vbvSize);
    // The initial delay equals the buffer size, so the rate-control model starts with a full
    // buffer.
    encodeConfig.rcParams.vbvInitialDelay = uint32_t(config.vbvSize);
    // With the IDR period equal to the GOP length, every GOP opens with an IDR picture, where a
    // decoder can start.
    encodeConfig.encodeCodecConfig.h264Config.idrPeriod = uint32_t(config.gopLength);
    // 1 is the H.264 code for 4:2:0 chroma, the sampling of the NV12 input.
    encodeConfig.encodeCodecConfig.h264Config.chromaFormatIDC = 1;

    NV_ENC_INITIALIZE_PARAMS init{};
    init.version = NV_ENC_INITIALIZE_PARAMS_VER;
    init.encodeGUID = NV_ENC_CODEC_H264_GUID;
    init.presetGUID = config.presetGUID;
    init.encodeWidth = uint32_t(config.width);
    init.encodeHeight = uint32_t(config.height);
    init.darWidth = uint32_t(config.width);
    init.darHeight = uint32_t(config.height);
    init.maxEncodeWidth = uint32_t(config.maxWidth);
    init.maxEncodeHeight = uint32_t(config.maxHeight);
    init.frameRateNum = uint32_t(config.fps);
    // The rate is a fraction, here always a whole number of frames per second: 30 is passed as
    // 30/1.
    init.frameRateDen = 1;
    // The driver picks the picture types itself, so EncodeFrame sets none and passes pictures in
    // display order.
    init.enablePTD = 1;
    // Synchronous mode: there are no completion events, and LockBitstream does the waiting.
    init.enableEncodeAsync = 0;
    // Points at a local variable, which is enough because the driver reads it during the call
    // below.
    init.encodeConfig = &encodeConfig;
    return m_api.nvEncInitializeEncoder(m_encoder, &init);
}

// On failure the handle is set to null, which DestroyInputBuffer accepts; a partly built ring can
// thus be released like a full one.
NVENCSTATUS CNvHWEncoder::CreateInputBuffer(uint32_t width, uint32_t height, NV_ENC_BUFFER_FORMAT format,
                                            NV_ENC_INPUT_PTR* buffer)
{
    NV_ENC_CREATE_INPUT_BUFFER params{};
    params.version = NV_ENC_CREATE_INPUT_BUFFER_VER;
    params.width = width;
    params.height = height;
    params.bufferFmt = format;
    const NVENCSTATUS sts = m_api.nvEncCreateInputBuffer(m_encoder, &params);
    *buffer = sts == NV_ENC_SUCCESS ? params.inputBuffer : nullptr;
    return sts;
}

NVENCSTATUS CNvHWEncoder::DestroyInputBuffer(NV_ENC_INPUT_PTR buffer)
{
    return buffer ? m_api.nvEncDestroyInputBuffer(m_encoder, buffer) : NV_ENC_SUCCESS;
}

NVENCSTATUS CNvHWEncoder::CreateBitstreamBuffer(NV_ENC_OUTPUT_PTR* buffer)
{
    NV_ENC_CREATE_BITSTREAM_BUFFER params{};
    params.version = NV_ENC_CREATE_BITSTREAM_BUFFER_VER;
    const NVENCSTATUS sts = m_api.nvEncCreateBitstreamBuffer(m_encoder, &params);
    *buffer = sts == NV_ENC_SUCCESS ? params.bitstreamBuffer : nullptr;
    return sts;
}

NVENCSTATUS CNvHWEncoder::DestroyBitstreamBuffer(NV_ENC_OUTPUT_PTR buffer)
{
    return buffer ? m_api.nvEncDestroyBitstreamBuffer(m_encoder, buffer) : NV_ENC_SUCCESS;
}

// The pitch is chosen by the driver and can be larger than the width, so callers must step rows by
// it. Each successful lock needs an UnlockInputBuffer before the buffer is encoded.
NVENCSTATUS CNvHWEncoder::LockInputBuffer(NV_ENC_INPUT_PTR buffer, void** data, uint32_t* pitch)
{
    NV_ENC_LOCK_INPUT_BUFFER params{};
    params.version = NV_ENC_LOCK_INPUT_BUFFER_VER;
    params.inputBuffer = buffer;
    const NVENCSTATUS sts = m_api.nvEncLockInputBuffer(m_encoder, &params);
    *data = sts == NV_ENC_SUCCESS ? params.bufferDataPtr : nullptr;
    *pitch = sts == NV_ENC_SUCCESS ? params.pitch : 0;
    return sts;
}

NVENCSTATUS CNvHWEncoder::UnlockInputBuffer(NV_ENC_INPUT_PTR buffer)
{
    return m_api.nvEncUnlockInputBuffer(m_encoder, buffer);
}

NVENCSTATUS CNvHWEncoder::LockBitstream(NV_ENC_OUTPUT_PTR buffer, const uint8_t** data, uint32_t* length)
{
    NV_ENC_LOCK_BITSTREAM params{};
    params.version = NV_ENC_LOCK_BITSTREAM_VER;
    params.outputBitstream = buffer;
    // 0 makes the lock block until the picture is encoded, so the caller needs no polling. The
    // data stays valid until UnlockBitstream.
    params.doNotWait = 0;
    const NVENCSTATUS sts = m_api.nvEncLockBitstream(m_encoder, &params);
    *data = sts == NV_ENC_SUCCESS ? static_cast<const uint8_t*>(params.bitstreamBufferPtr) : nullptr;
    *length = sts == NV_ENC_SUCCESS ? params.bitstreamSizeInBytes : 0;
    return sts;
}

NVENCSTATUS CNvHWEncoder::UnlockBitstream(NV_ENC_OUTPUT_PTR buffer)
{
    return m_api.nvEncUnlockBitstream(m_encoder, buffer);
}

NVENCSTATUS CNvHWEncoder::EncodeFrame(NV_ENC_INPUT_PTR input, NV_ENC_OUTPUT_PTR output, uint32_t width,
                                      uint32_t height)
{
    NV_ENC_PIC_PARAMS params{};
    params.version = NV_ENC_PIC_PARAMS_VER;
    params.inputBuffer = input;
    params.bufferFmt = NV_ENC_BUFFER_FORMAT_NV12;
    params.inputWidth = width;
    params.inputHeight = height;
    params.outputBitstream = output;
    params.pictureStruct = NV_ENC_PIC_STRUCT_FRAME;
    // A running picture number serves as the time stamp for the encoder; the real one is kept by
    // the caller. The number advances even when the submission fails, so it never repeats within a
    // session.
    params.inputTimeStamp = m_frameCounter++;
    return m_api.nvEncEncodePicture(m_encoder, &params);
}

// Submits an end-of-stream marker with neither input nor output buffer. It produces no access unit
// of its own; pictures submitted earlier are still read through LockBitstream.
NVENCSTATUS CNvHWEncoder::FlushEncoder()
{
    NV_ENC_PIC_PARAMS params{};
    params.version = NV_ENC_PIC_PARAMS_VER;
    params.encodePicFlags = NV_ENC_PIC_FLAG_EOS;
    return m_api.nvEncEncodePicture(m_encoder, &params);
}

NVENCSTATUS CNvHWEncoder::Deinitialize()
{
    if (!m_encoder)
        return NV_ENC_SUCCESS;
    const NVENCSTATUS sts = m_api.nvEncDestroyEncoder(m_encoder);
    // Cleared even when the destroy call fails, so a second call, such as the destructor's,
    // returns success without touching the old handle.
    m_encoder = nullptr;
    return sts;
}
