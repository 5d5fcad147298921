#pragma once
// The colours of the pictures the window tests play and look at: solid red, blue and green
// files, what the middle of a raw picture of the graph shows, and how much of a box of a decoded
// picture a yellow title or subtitle covers.
#include "framework/CFrameHolder.h"
#include "tests/support/MediaFixtures.h"

#include <QImage>
#include <QRect>
#include <QStringList>

namespace zve2e {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// The mean colour of the middle of a BGRA or YUV420P picture.
Rgb MiddleColour(const CFrameHolder& p);
// The mean colour of a part of a picture, its edges given in percent of the width and height.
Rgb RegionColour(const CFrameHolder& p, int left, int top, int right, int bottom);

// What a picture of colour `c` shows: 'R', 'B', 'G' (one channel's colour), 'K' (black) or '?'
// (anything else: a mixture).
char Shows(const Rgb& c);

// Files of a minute of solid red, blue and green (in that order), `width` x `height` at 25 fps.
QStringList SolidColourFiles(zvtest::MediaFixtures& media, int width, int height);

// The share of the box's pixels in the yellow of the titles and subtitles the tests send.
double YellowShare(const QImage& picture, const QRect& box);

} // namespace zve2e
