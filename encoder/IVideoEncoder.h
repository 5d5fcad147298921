#pragma once
// The video codec interface below the encoder filters, and the two records that cross it.
//
// A filter describes one I420 picture as a ZvVideoPicture (plane pointers and strides; the codec
// reads the planes exactly as described, first row first) and gets back at most one encoded
// picture per call in a ZvEncodedVideo.
//
// Thread safety: an IVideoEncoder is used by one thread at a time (the filter's video worker,
// or the thread that opens and closes it while the worker is stopped).
#include <cstdint>
#include <string>

struct ZvVideoPicture {
    uint8_t* planes[4] = {nullptr, nullptr, nullptr, nullptr};  // Y, U, V; the fourth is null
    int32_t strides[4] = {0, 0, 0, 0};  // bytes from one row to the next; negative walks upwards
    int32_t planeCount = 3;
    int64_t pts = 0;  // milliseconds: the raw frame's time stamp
};

// One encoded picture. `data` is owned by the record (new[]); a codec that fills a record frees
// what it held before. The record frees it on destruction.
struct ZvEncodedVideo {
    bool key = false;          // IDR picture
    uint8_t* data = nullptr;   // Annex B NAL units
    int32_t length = 0;
    int64_t pts = 0;           // milliseconds; may belong to an earlier input when the codec delays

    ZvEncodedVideo() = default;
    ~ZvEncodedVideo() { delete[] data; }
    ZvEncodedVideo(const ZvEncodedVideo&) = delete;
    ZvEncodedVideo& operator=(const ZvEncodedVideo&) = delete;
};

class IVideoEncoder {
public:
    virtual ~IVideoEncoder() = default;
    // Opens the codec (closing an open one first). Bit rate in bit/s, key-frame interval in ms.
    // qualityLimits false adds extra rate-control limits; every encoder the program builds passes true.
    virtual bool open(int32_t width, int32_t height, int32_t fps, int32_t bitRate,
                      int32_t keyFrameIntervalMs, std::string profile, bool zeroLatency,
                      bool qualityLimits) = 0;
    // 0 when an encoded picture was written into `out`; -1 when none came out (buffered or failed).
    virtual int32_t encode(const ZvVideoPicture& picture, ZvEncodedVideo& out) = 0;
    // The end of the stream: writes the next picture the codec still holds back into `out` (0),
    // or returns -1 when none is left. The codec takes no more pictures afterwards (until it is
    // opened again).
    virtual int32_t flush(ZvEncodedVideo& out) { (void)out; return -1; }
    // Pictures given to encode that have not come out yet.
    virtual int32_t DelayedPictures() const { return 0; }
    virtual void close() = 0;
};
