#pragma once
// Writes an animated GIF (GIF89a, looping forever) from equally sized frames. Qt reads GIFs but
// cannot write them, so the asset generator carries this small encoder.
//
// Every frame is mapped to one fixed 256-colour palette: the 216 colours of the 6 x 6 x 6 cube
// (levels 0, 51, 102, ..., 255) and 40 greys. Colours on the cube (for example #ff6633, #336699)
// come out exact; anything else goes to the nearest palette colour. Frames are opaque.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

class GifWriter
{
public:
    // delayCs: time each frame stays, in hundredths of a second.
    static QByteArray Encode(const QVector<QImage>& frames, int delayCs);
    static bool Write(const QString& path, const QVector<QImage>& frames, int delayCs);

    // Palette index of a colour (exposed for the generator's own checks).
    static int PaletteIndex(QRgb colour);
    static QRgb PaletteColour(int index);
};
