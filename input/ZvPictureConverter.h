#pragma once
// Turns a decoded FFmpeg picture into the packed bytes that travel in a frame.
//
// I420: the Y plane (width x height), then U and V, each (width / 2) x (height / 2),
// rows packed without padding: width * height * 3 / 2 bytes. Every FFmpeg input
// hands its pictures on in this form.
// BGRA: width x height x 4 bytes, rows packed without padding.
// YUY2: packed 4:2:2 in the byte order Y U Y V, width x height x 2 bytes (capture devices).
//
// A picture that is already in the target form and size is copied plane by plane;
// the usual camera and decoder formats at the target size are converted by libyuv
// in one pass; any other is scaled and converted by swscale. The scaler and its
// intermediate picture are made on first need and kept while the source picture
// keeps its size and format.
//
// Thread safety: none of its own; one converter belongs to one decoding thread.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <memory>

struct AVFrame;
struct SwsContext;

class ZvPictureConverter {
public:
    enum class Target { I420, BGRA, YUY2 };
    enum class Quality { Point, FastBilinear };

    ZvPictureConverter(Target target, Quality quality);
    ~ZvPictureConverter();
    ZvPictureConverter(const ZvPictureConverter&) = delete;
    ZvPictureConverter& operator=(const ZvPictureConverter&) = delete;

    // Bytes of a packed picture of this size in the target form.
    static int BufferSize(Target target, int width, int height);

    // Converts the picture to width x height in the target form, into a new buffer of
    // BufferSize bytes (allocated with new[], so a frame may own it). Null when the
    // sizes are not positive, no scaler can be made or the scaling fails; after a
    // failed scaling the scaler is dropped and made again for the next picture.
    std::unique_ptr<uint8_t[]> Convert(const AVFrame* picture, int width, int height);
    // The same into `out`, BufferSize bytes the caller owns (a frame's pooled array); false where
    // Convert gives null, and `out` may then hold part of a picture.
    bool ConvertInto(const AVFrame* picture, int width, int height, uint8_t* out);

    // The graph's video frame for an I420 buffer made by Convert; the frame takes the buffer.
    static ZvFrameHolder MakeI420Frame(std::unique_ptr<uint8_t[]> data, int width, int height, int64_t channel,
                                       uint32_t timestamp);

    // Drops the scaler and the intermediate picture.
    void Reset();

private:
    bool PrepareScaler(const AVFrame* picture, int width, int height);

    const Target m_target;
    const Quality m_quality;
    SwsContext* m_sws = nullptr;
    uint8_t* m_planes[4] = {nullptr, nullptr, nullptr, nullptr};
    int m_linesizes[4] = {0, 0, 0, 0};
    int m_width = 0;
    int m_height = 0;
};
