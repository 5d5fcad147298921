#pragma once
// ZVCGLayerParam: what the page's layer factory reads to fill a new layer; the
// caller keeps it. Each kind reads only its own fields: text (2), channel (4),
// image paths and frame rate (1, 3, 7), colour (2, 5, 6, 8).
#include <QColor>
#include <QString>
#include <QStringList>

struct ZVCGLayerParam {
    QString text;
    int channel = 0;
    QStringList imagePaths;
    double frameRate = 0.0; // frames per second
    QColor colour = QColor::fromRgba(0xFFFF0000u);
};
