/*
 * Builds small frames in memory and reads single pixels back, so tests can compare a drawn result
 * with exact colours. Picture allocates a BGRA frame and asks a callback for each pixel; Solid
 * does the same with one constant colour, and PixelAt reads with the tightly packed row layout
 * that Picture writes. SolidI420 fills three planes instead, so PixelAt does not apply to its
 * frames.
 */
#pragma once
// Small BGRA and I420 pictures for the transition and mixer tests.
#include "framework/CFrameHolder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>

namespace mixtest {

struct Bgra {
    // The fields stand in the byte order of the picture data, blue first.
    uint8_t b, g, r, a;
    bool operator==(const Bgra& o) const { return b == o.b && g == o.g && r == o.r && a == o.a; }
    bool operator!=(const Bgra& o) const { return !(*this == o); }
};

// A BGRA picture (kind 4, format 28) whose pixel (x, y) is fill(x, y).
inline ZvFrameHolder Picture(int width, int height, const std::function<Bgra(int, int)>& fill)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->AllocData(width * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Bgra p = fill(x, y);
            uint8_t* d = f->m_pData + (size_t(y) * width + x) * 4;
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
            d[3] = p.a;
        }
    }
    return f;
}

inline ZvFrameHolder Solid(int width, int height, Bgra colour)
{
    return Picture(width, height, [colour](int, int) { return colour; });
}

inline Bgra PixelAt(const ZvFrameHolder& f, int x, int y)
{
    // There is no bounds check: x and y must lie inside the picture.
    const uint8_t* d = f->m_pData + (size_t(y) * f->m_iWidth + x) * 4;
    return Bgra{d[0], d[1], d[2], d[3]};
}

// A solid I420 picture of the given Y, U and V.
inline ZvFrameHolder SolidI420(int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPictureKind = ZV_PICTURE_YUV;
    f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    // For 32 x 16, luma is 512: U starts at 512, V at 640, and the frame ends at 768.
    const int luma = width * height;
    f->AllocData(luma * 3 / 2);
    std::fill(f->m_pData, f->m_pData + luma, y);
    std::fill(f->m_pData + luma, f->m_pData + luma + luma / 4, u);
    std::fill(f->m_pData + luma + luma / 4, f->m_pData + luma * 3 / 2, v);
    return f;
}

} // namespace mixtest
