/*
 * Turns pictures into values a test can compare: RegionColour averages part of a raw picture,
 * MiddleColour calls it for the central fifth each way, and Shows reduces the mean to a letter.
 */
#include "tests/e2e/PictureColour.h"

#include <QColor>

namespace zve2e {

Rgb MiddleColour(const CFrameHolder& p)
{
    return RegionColour(p, 40, 40, 60, 60);
}

Rgb RegionColour(const CFrameHolder& p, int left, int top, int right, int bottom)
{
    Rgb sum;
    int n = 0;
    const int w = p.m_iWidth, h = p.m_iHeight;
    // Every second pixel of every second row is read. For 320 x 180 and 40 to 60 percent, that is
    // rows 72 to 106 and columns 128 to 190.
    for (int y = h * top / 100; y < h * bottom / 100; y += 2) {
        for (int x = w * left / 100; x < w * right / 100; x += 2, ++n) {
            if (p.m_iPixelFormat == ZV_PIXFMT_YUV420P) {
                // The chroma planes follow the luma without row padding, their sizes rounded up
                // for odd pictures.
                const int cw = (w + 1) / 2, ch = (h + 1) / 2;
                const double Y = p.m_pData[y * w + x];
                const double U = p.m_pData[w * h + (y / 2) * cw + x / 2] - 128.0;
                const double V = p.m_pData[w * h + cw * ch + (y / 2) * cw + x / 2] - 128.0;
                sum.r += Y + 1.402 * V;
                sum.g += Y - 0.344 * U - 0.714 * V;
                sum.b += Y + 1.772 * U;
            } else {
                const uint8_t* px = p.m_pData + (size_t(y) * w + x) * 4;
                sum.b += px[0];
                sum.g += px[1];
                sum.r += px[2];
            }
        }
    }
    // A region without pixels gives zeros, which Shows reads as 'K'.
    return n ? Rgb{sum.r / n, sum.g / n, sum.b / n} : Rgb{};
}

char Shows(const Rgb& c)
{
    if (c.r < 40 && c.g < 40 && c.b < 40)
        return 'K';
    // The lead must exceed 100: (220, 30, 30) is 'R', but (220, 130, 30) leads green by only 90
    // and ends as '?'.
    if (c.r > c.g + 100 && c.r > c.b + 100)
        return 'R';
    if (c.b > c.r + 100 && c.b > c.g + 100)
        return 'B';
    if (c.g > c.r + 100 && c.g > c.b + 100)
        return 'G';
    return '?';
}

QStringList SolidColourFiles(zvtest::MediaFixtures& media, int width, int height)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = width;
    params.height = height;
    params.seconds = 60;
    return {media.Video("red.mp4", params.Solid(QColor(220, 30, 30))),
            media.Video("blue.mp4", params.Solid(QColor(30, 30, 220))),
            media.Video("green.mp4", params.Solid(QColor(30, 200, 30)))};
}

double YellowShare(const QImage& picture, const QRect& box)
{
    int yellow = 0;
    // QRect's bottom and right are inside the box, so <= visits exactly width times height pixels.
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            yellow += qRed(p) > 150 && qGreen(p) > 150 && qBlue(p) < 120;
        }
    return double(yellow) / double(box.width() * box.height());
}

} // namespace zve2e
