#pragma once
// CNvEncoder: the IVideoEncoder that encodes H.264 on an NVIDIA card with NVENC, on a CUDA
// context of device 0. Constant bit rate, the high-performance preset, no B pictures.
//
// Pictures go into a ring of encode buffers (4 to 32, fewer for larger pictures); an encoded
// picture is read out only when the ring is full and its buffer is needed again, so the output
// trails the input by the ring's size. Encoded pictures leave through the output callback,
// synchronously inside encode, oldest first, each with the time stamp of its own input picture;
// encode itself never fills the record it is given. close ends the stream and hands out every
// picture still in the ring before it releases the encoder.
//
// Failures of the CUDA set-up are written to standard error (source file, line, status).
//
// Thread safety: none needed: open, encode and close run on one thread at a time, and the
// callback runs on the thread that called encode or close. The CUDA context is current on no
// thread between calls.
#include "encoder/CNvHWEncoder.h"
#include "encoder/IVideoEncoder.h"

#include <deque>
#include <memory>
#include <vector>

class CNvEncoder : public IVideoEncoder {
public:
    // Called once per encoded picture with a new[] array of `length` bytes that the callee owns
    // (null and 0 when the picture could not be read), the picture's pts and the context.
    using OutputCallback = int (*)(uint8_t* data, int32_t length, int64_t pts, void* context);

    explicit CNvEncoder(const platform::NvidiaDriverCalls& driver);
    ~CNvEncoder() override;
    CNvEncoder(const CNvEncoder&) = delete;
    CNvEncoder& operator=(const CNvEncoder&) = delete;

    // Bit rate in bit/s, key-frame interval in ms; zero latency and the quality-limits flag are
    // not used by this encoder.
    bool open(int32_t width, int32_t height, int32_t fps, int32_t bitRate, int32_t keyFrameIntervalMs,
              std::string profile, bool zeroLatency, bool qualityLimits) override;
    // Always 0; `out` stays untouched (pictures leave through the callback).
    int32_t encode(const ZvVideoPicture& picture, ZvEncodedVideo& out) override;
    void close() override;

    void SetOutputCallback(OutputCallback callback, void* context);

    const NvEncodeConfig& Config() const { return m_config; }
    int BufferCount() const { return int(m_buffers.size()); }
    // Buffers in the ring for a picture of this size.
    static int BufferCountFor(int32_t width, int32_t height);

private:
    struct EncodeBuffer {
        NV_ENC_INPUT_PTR input = nullptr;
        uint32_t width = 0;
        uint32_t height = 0;
        NV_ENC_OUTPUT_PTR bitstream = nullptr;
    };

    bool SetUpCuda();
    bool AllocateBuffers();
    void ReleaseBuffers();
    // Reads the oldest picture in flight out and hands it to the callback.
    void CompleteOldest();

    const platform::NvidiaDriverCalls m_driver;
    NvEncodeConfig m_config;
    OutputCallback m_callback = nullptr;
    void* m_callbackContext = nullptr;
    std::deque<int64_t> m_ptsFifo;
    std::unique_ptr<CNvHWEncoder> m_pHW;
    CUcontext m_cudaContext = nullptr;
    bool m_bEncoderCreated = false;
    std::vector<EncodeBuffer> m_buffers;
    size_t m_inFlight = 0;
    size_t m_nextFree = 0;
    size_t m_oldest = 0;
};
