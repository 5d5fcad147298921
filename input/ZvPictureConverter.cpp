/*
 * Converts decoded pictures to one fixed target layout with no padding between rows, scaling them
 * when the sizes differ. ConvertInto tries the cheapest way first: a plain row copy when format
 * and size already match, then a one-pass libyuv conversion at the same size, then swscale into
 * the converter's own planes, which are packed into the output afterwards. The swscale context and
 * those planes are kept from picture to picture, so one converter must not be used by two threads
 * at once. Reset drops both, and the next picture that needs scaling builds them again.
 */
#include "input/ZvPictureConverter.h"

#include "input/ZvFFmpegPtr.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <libyuv/convert.h>
#include <libyuv/convert_argb.h>
#include <libyuv/convert_from.h>

#include <cstring>

namespace {

AVPixelFormat TargetFormat(ZvPictureConverter::Target target)
{
    switch (target) {
    case ZvPictureConverter::Target::I420:
        return AV_PIX_FMT_YUV420P;
    case ZvPictureConverter::Target::YUY2:
        return AV_PIX_FMT_YUYV422;
    default:
        return AV_PIX_FMT_BGRA;
    }
}

// Copies row by row because the strides usually differ: a decoder pads its rows, while the output
// rows follow each other directly. Only rowBytes of each row are read, so padding never reaches
// the output.
void CopyRows(uint8_t* dst, int dstStride, const uint8_t* src, int srcStride, int rowBytes, int rows)
{
    for (int y = 0; y < rows; ++y)
        memcpy(dst + static_cast<size_t>(y) * dstStride, src + static_cast<size_t>(y) * srcStride, rowBytes);
}

// Packs planes given as data/linesize arrays into the frame layout.
void PackPlanes(ZvPictureConverter::Target target, uint8_t* const planes[], const int linesizes[], int width,
                int height, uint8_t* out)
{
    if (target == ZvPictureConverter::Target::BGRA) {
        CopyRows(out, width * 4, planes[0], linesizes[0], width * 4, height);
        return;
    }
    if (target == ZvPictureConverter::Target::YUY2) {
        CopyRows(out, width * 2, planes[0], linesizes[0], width * 2, height);
        return;
    }
    // Chroma sizes round down, so an odd width or height loses its last chroma column or row.
    // BufferSize counts on the same rounding.
    const int cw = width / 2;
    const int ch = height / 2;
    uint8_t* u = out + static_cast<size_t>(width) * height;
    uint8_t* v = u + static_cast<size_t>(cw) * ch;
    uint8_t* end = v + static_cast<size_t>(cw) * ch;
    CopyRows(out, width, planes[0], linesizes[0], width, height);
    CopyRows(u, cw, planes[1], linesizes[1], cw, ch);
    CopyRows(v, cw, planes[2], linesizes[2], cw, ch);
    // An odd size leaves bytes behind the V plane. At 5 x 3 the planes take 15 + 2 + 2 = 19 bytes
    // and BufferSize gives 45 / 2 = 22, so 3 bytes are zeroed rather than left uninitialised.
    const size_t used = static_cast<size_t>(end - out);
    const size_t size = static_cast<size_t>(ZvPictureConverter::BufferSize(target, width, height));
    if (size > used)
        memset(end, 0, size - used);
}

// The conversions of the usual camera and decoder formats that libyuv does in one
// pass, at the picture's own (even) size. False when libyuv has none for the pair.
bool FastConvert(ZvPictureConverter::Target target, const AVFrame* p, uint8_t* out)
{
    const int w = p->width;
    const int h = p->height;
    // libyuv rounds odd chroma sizes up while this layout rounds them down: for a width of 5 it
    // would write 3 bytes into chroma rows of 2. Odd sizes are therefore left to swscale and
    // PackPlanes.
    if (w % 2 || h % 2)
        return false;
    const uint8_t* const* d = p->data;
    const int* ls = p->linesize;
    const int cw = w / 2;
    uint8_t* u = out + static_cast<size_t>(w) * h;
    uint8_t* v = u + static_cast<size_t>(cw) * (h / 2);
    switch (target) {
    // libyuv names ARGB after the 32-bit word; on a little-endian machine the bytes lie in memory
    // as B, G, R, A, which is the BGRA target.
    case ZvPictureConverter::Target::BGRA:
        switch (p->format) {
        case AV_PIX_FMT_YUYV422:
            return libyuv::YUY2ToARGB(d[0], ls[0], out, w * 4, w, h) == 0;
        case AV_PIX_FMT_UYVY422:
            return libyuv::UYVYToARGB(d[0], ls[0], out, w * 4, w, h) == 0;
        case AV_PIX_FMT_YUV420P:
            return libyuv::I420ToARGB(d[0], ls[0], d[1], ls[1], d[2], ls[2], out, w * 4, w, h) == 0;
        case AV_PIX_FMT_NV12:
            return libyuv::NV12ToARGB(d[0], ls[0], d[1], ls[1], out, w * 4, w, h) == 0;
        default:
            return false;
        }
    case ZvPictureConverter::Target::I420:
        switch (p->format) {
        case AV_PIX_FMT_YUYV422:
            return libyuv::YUY2ToI420(d[0], ls[0], out, w, u, cw, v, cw, w, h) == 0;
        case AV_PIX_FMT_UYVY422:
            return libyuv::UYVYToI420(d[0], ls[0], out, w, u, cw, v, cw, w, h) == 0;
        case AV_PIX_FMT_NV12:
            return libyuv::NV12ToI420(d[0], ls[0], d[1], ls[1], out, w, u, cw, v, cw, w, h) == 0;
        default:
            return false;
        }
    case ZvPictureConverter::Target::YUY2:
        if (p->format == AV_PIX_FMT_YUV420P)
            return libyuv::I420ToYUY2(d[0], ls[0], d[1], ls[1], d[2], ls[2], out, w * 2, w, h) == 0;
        return false;
    }
    return false;
}

} // namespace

ZvPictureConverter::ZvPictureConverter(Target target, Quality quality) : m_target(target), m_quality(quality) {}

ZvPictureConverter::~ZvPictureConverter()
{
    Reset();
}

int ZvPictureConverter::BufferSize(Target target, int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    if (target == Target::BGRA)
        return width * height * 4;
    if (target == Target::YUY2)
        return width * height * 2;
    // The planes need w*h + 2*(w/2)*(h/2); an odd size leaves a few zeroed bytes at the end.
    return width * height * 3 / 2;
}

ZvFrameHolder ZvPictureConverter::MakeI420Frame(std::unique_ptr<uint8_t[]> data, int width, int height,
                                                int64_t channel, uint32_t timestamp)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    // The frame takes over the buffer. Its length is computed from the size, not measured, so data
    // must hold at least BufferSize bytes for I420 at this width and height.
    frame->m_pData = data.release();
    frame->m_iLength = BufferSize(Target::I420, width, height);
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    frame->m_iPictureKind = ZV_PICTURE_YUV;
    frame->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    frame->m_llChannel = channel;
    frame->m_uiTimestamp = timestamp;
    return frame;
}

void ZvPictureConverter::Reset()
{
    sws_freeContext(m_sws);
    m_sws = nullptr;
    // av_image_alloc makes one block for all planes and puts its start in the first pointer.
    // Freeing that one frees them all; the other pointers only point into it and are just cleared.
    av_freep(&m_planes[0]);
    for (int i = 0; i < 4; ++i) {
        m_planes[i] = nullptr;
        m_linesizes[i] = 0;
    }
    m_width = m_height = 0;
}

bool ZvPictureConverter::PrepareScaler(const AVFrame* picture, int width, int height)
{
    const int flags = m_quality == Quality::Point ? SWS_POINT : SWS_FAST_BILINEAR;
    // Returns the same context while sizes, formats and flags stay the same; otherwise it frees
    // the old one and makes a new one, so the result must replace m_sws even when it is null.
    m_sws = sws_getCachedContext(m_sws, picture->width, picture->height,
                                 static_cast<AVPixelFormat>(picture->format), width, height,
                                 TargetFormat(m_target), flags, nullptr, nullptr, nullptr);
    if (!m_sws)
        return false;
    // The planes depend only on the output size, as the target is fixed at construction. A change
    // in the source size or format renews the context but keeps them.
    if (m_planes[0] && m_width == width && m_height == height)
        return true;
    av_freep(&m_planes[0]);
    // Rows are aligned to 32 bytes, so they can be longer than the picture: an I420 width of 104
    // gets luma rows of 128 bytes and chroma rows of 64. PackPlanes removes that padding.
    if (av_image_alloc(m_planes, m_linesizes, width, height, TargetFormat(m_target), 32) < 0) {
        m_planes[0] = nullptr;
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

std::unique_ptr<uint8_t[]> ZvPictureConverter::Convert(const AVFrame* picture, int width, int height)
{
    const int size = BufferSize(m_target, width, height);
    if (size <= 0)
        return nullptr;
    // The buffer starts uninitialised; each successful path of ConvertInto must fill it to the
    // last byte.
    std::unique_ptr<uint8_t[]> out(new uint8_t[size]);
    if (!ConvertInto(picture, width, height, out.get()))
        return nullptr;
    return out;
}

bool ZvPictureConverter::ConvertInto(const AVFrame* picture, int width, int height, uint8_t* out)
{
    const int size = BufferSize(m_target, width, height);
    if (!picture || !out || size <= 0 || picture->width <= 0 || picture->height <= 0)
        return false;

    const bool direct = picture->format == TargetFormat(m_target) && picture->width == width
                        && picture->height == height;
    if (direct) {
        PackPlanes(m_target, picture->data, picture->linesize, width, height, out);
        return true;
    }
    // A false result only means that libyuv did not do this pair or size; swscale below then
    // writes the whole output.
    if (picture->width == width && picture->height == height && FastConvert(m_target, picture, out))
        return true;

    if (!PrepareScaler(picture, width, height)) {
        // Drops the context and planes together, so that a half-made state is not reused and the
        // next picture starts from nothing.
        Reset();
        return false;
    }
    const int rows = sws_scale(m_sws, picture->data, picture->linesize, 0, picture->height, m_planes, m_linesizes);
    if (rows <= 0) {
        Reset();
        return false;
    }
    PackPlanes(m_target, m_planes, m_linesizes, width, height, out);
    return true;
}
