#pragma once
// The audio codec interface below the encoder filters, and the encoded access unit it produces.
//
// Input is 16-bit interleaved PCM in blocks of any length; every access unit the codec completes
// is appended to the caller's list as an EncodedAudioFrame (AAC-LC with its ADTS header), time
// stamp 0: the filters stamp them afterwards.
//
// Thread safety: an IAudioncoder is used by one thread at a time. An EncodedAudioFrame is not
// changed once it has been appended, except for its time stamp, which the filter that encoded it
// writes before anyone else sees the frame.
#include <cstdint>
#include <list>
#include <memory>

struct EncodedAudioFrame {
    uint8_t* data = nullptr;  // owned (new[])
    int32_t length = 0;
    int64_t timestamp = 0;    // milliseconds
    // Where the unit's sound begins in the PCM fed to the codec since it was opened, in samples
    // per channel (negative for the silence the codec puts in front of the first sample).
    int64_t samplePosition = 0;
    int32_t channels = 0;
    int32_t sampleRate = 0;   // Hz
    int32_t bitsPerSample = 16;

    EncodedAudioFrame() = default;
    ~EncodedAudioFrame() { delete[] data; }
    EncodedAudioFrame(const EncodedAudioFrame&) = delete;
    EncodedAudioFrame& operator=(const EncodedAudioFrame&) = delete;
};

using EncodedAudioFramePtr = std::shared_ptr<EncodedAudioFrame>;
using EncodedAudioFrameList = std::list<EncodedAudioFramePtr>;

class IAudioncoder {
public:
    virtual ~IAudioncoder() = default;
    // Opens the codec (closing an open one first). Bit rate in bit/s.
    virtual bool open(int32_t sampleRate, int32_t channels, int32_t bitRate) = 0;
    // Appends one frame per completed access unit; always 0.
    virtual int32_t encode(const uint8_t* pcm, int32_t length, EncodedAudioFrameList& frames) = 0;
    // The end of the stream: encodes the PCM still staged and appends every access unit the codec
    // still holds. The codec takes no more input afterwards (until it is opened again).
    virtual void flush(EncodedAudioFrameList& frames) { (void)frames; }
    virtual void close() = 0;
};
