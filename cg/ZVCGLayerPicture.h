#pragma once
// ZVCGLayerPicture: the picture record that layers, animations and pages hand
// each other.
//
// - image: the picture, 32 bits per pixel with alpha.
// - baseRect: for a layer picture, the layer's own area on the canvas; for a
//   target picture handed to a page, the visible area that drawing is clipped
//   to, (0, 0, width, height).
// - curRect: where and at what size the image is drawn now (after animation
//   effects have moved or resized it).
//
// A plain value: QImage shares its pixels implicitly, so copies are cheap and a
// writer detaches. No locking of its own.
#include <QImage>
#include <QRectF>

struct ZVCGLayerPicture {
    QImage image;
    QRectF baseRect;
    QRectF curRect;
};
