/*
 * Draws the stages of a picture transition as small images, all computed from one progress value t
 * between 0 and 1. Frames derives t from the frame index, and Frame splits the effect name at its
 * first slash and hands the pictures to a drawing helper. The helpers paint on a copy of the lower
 * picture and return it, so no image is shared between calls. A name that Frame cannot match comes
 * back as a null image, which Frames turns into an empty list.
 */
#include "tools/assets/TransitionFrames.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>

namespace TransitionFrames {

namespace {

const QColor kColourA(0x33, 0x66, 0x99);
const QColor kColourB(0xff, 0x66, 0x33);

QImage Blank(const QColor& colour = Qt::black)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Direction of an effect name's last part: right, left, down, up and the four diagonals.
QPointF Direction(const QString& name)
{
    // Each axis is set on its own by substring, so a name holding both "right" and "down" gives
    // (1, 1).
    qreal dx = 0, dy = 0;
    if (name.contains(QLatin1String("right")))
        dx = 1;
    if (name.contains(QLatin1String("left")))
        dx = -1;
    if (name.contains(QLatin1String("down")))
        dy = 1;
    if (name.contains(QLatin1String("up")))
        dy = -1;
    return {dx, dy};
}

// B shown where the position along the direction, from 0 at the start edge to 1 at the far
// edge, is below t.
QImage Wipe(qreal t, QPointF dir)
{
    QImage out = PictureA();
    const QImage b = PictureB();
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            // Distance from the edge where the wipe starts: x itself when moving right, mirrored
            // to 59 - x when moving left, and 0 when this axis takes no part.
            const qreal fx = dir.x() > 0 ? x : (dir.x() < 0 ? kSide - 1 - x : 0);
            const qreal fy = dir.y() > 0 ? y : (dir.y() < 0 ? kSide - 1 - y : 0);
            // The largest value fx + fy can reach: 59 along one axis, 118 on a diagonal.
            const qreal span = (dir.x() != 0 ? kSide - 1 : 0) + (dir.y() != 0 ? kSide - 1 : 0);
            // At t = 6/11 a wipe to the right shows B up to column 32 (32/59 = 0.542) and A from
            // column 33 (0.559). The far edge has position exactly 1, which is never below t, so
            // the last frame needs the separate t >= 1 test.
            if ((fx + fy) / span < t || t >= 1)
                out.setPixel(x, y, b.pixel(x, y));
        }
    }
    return out;
}

// A stays still while B moves in over it from the side opposite to the direction. For "right", B
// starts at x = -60, outside the picture, and reaches 0 at t = 1.
QImage Slide(qreal t, QPointF dir)
{
    QImage out = PictureA();
    QPainter p(&out);
    p.drawImage(QPointF(-dir.x() * (1 - t) * kSide, -dir.y() * (1 - t) * kSide), PictureB());
    return out;
}

// Both pictures are opaque, so painting `to` with opacity t mixes them as from * (1 - t) + to * t.
QImage Blend(const QImage& from, const QImage& to, qreal t)
{
    QImage out = from;
    QPainter p(&out);
    p.setOpacity(t);
    p.drawImage(0, 0, to);
    return out;
}

// `top` drawn into `area` (scaled) over `bottom`.
QImage Place(const QImage& bottom, const QImage& top, const QRectF& area)
{
    QImage out = bottom;
    QPainter p(&out);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // At the ends of a stretch the area shrinks to nothing; below one pixel either way the bottom
    // picture is left as it is.
    if (area.width() >= 1 && area.height() >= 1)
        p.drawImage(area, top);
    return out;
}

// `top` shows only inside a centred shape: a circle of the given radius, or, for a nonzero angle,
// a square whose half side is the radius.
QImage Circle(const QImage& bottom, const QImage& top, qreal radius, qreal degrees = 0)
{
    QImage out = bottom;
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // rotation_shrink passes an angle of 0 at t = 0 and so takes the circle here; at radius 45
    // both shapes cover the whole picture, so the switch does not show.
    if (degrees == 0) {
        clip.addEllipse(QPointF(kSide / 2.0, kSide / 2.0), radius, radius);
    } else {
        // A square turning while it shrinks.
        QTransform turn;
        // Qt applies the last added step first: the square is turned about its own centre at the
        // origin, then moved to the middle of the picture.
        turn.translate(kSide / 2.0, kSide / 2.0);
        turn.rotate(degrees);
        clip = turn.map([&] {
            QPainterPath square;
            square.addRect(QRectF(-radius, -radius, 2 * radius, 2 * radius));
            return square;
        }());
    }
    p.setClipPath(clip);
    p.drawImage(0, 0, top);
    return out;
}

QImage Frame(const QString& effect, qreal t)
{
    const QString group = effect.section(QLatin1Char('/'), 0, 0);
    const QString name = effect.section(QLatin1Char('/'), 1);
    const QImage a = PictureA(), b = PictureB(), black = Blank();
    // The corners lie 30 * sqrt(2), about 42.4, from the centre, and this is 45.
    const qreal full = kSide * 0.75;  // radius that covers the corners
    const qreal s = kSide;

    if (group == QLatin1String("erase"))
        return Wipe(t, Direction(name));
    if (group == QLatin1String("slide"))
        return Slide(t, Direction(name));
    if (group == QLatin1String("dissolve")) {
        if (name == QLatin1String("input"))
            return Blend(black, b, t);
        if (name == QLatin1String("output"))
            return Blend(a, black, t);
        // Two fades joined at black. The first frame, at t = 6/11, is already in the second one,
        // with B at an opacity of only 1/11.
        if (name == QLatin1String("input_output"))
            return t < 0.5 ? Blend(a, black, t * 2) : Blend(black, b, t * 2 - 1);
        // Compared letter for letter with the spelling given in the header; changing it here alone
        // would make the effect unknown.
        if (name == QLatin1String("switch_input_outpu"))
            return Blend(a, b, t);
        if (name == QLatin1String("extension"))
            return Circle(a, b, t * full);
        if (name == QLatin1String("shrink"))
            return Circle(b, a, (1 - t) * full);
        if (name == QLatin1String("rotation_shrink"))
            return Circle(b, a, (1 - t) * full, t * 180);
        // B widens from the vertical centre line while it fades in, and is fully opaque from t =
        // 2/3 on.
        if (name == QLatin1String("horizontal_stretch"))
            return Blend(a, Place(a, b, QRectF(s * (1 - t) / 2, 0, s * t, s)), qMin<qreal>(1, t * 1.5));
    }
    if (group == QLatin1String("stretch")) {
        // In the four "switch" effects the two sizes add up to 60, so A is squeezed against one
        // edge as B grows from the other. At t = 6/11 B is about 32.7 wide and A 27.3.
        if (name == QLatin1String("right_switch_stretch"))
            return Place(Place(black, a, QRectF(s * t, 0, s * (1 - t), s)), b, QRectF(0, 0, s * t, s));
        if (name == QLatin1String("left_switch_extension"))
            return Place(Place(black, a, QRectF(0, 0, s * (1 - t), s)), b, QRectF(s * (1 - t), 0, s * t, s));
        if (name == QLatin1String("down_switch_stretch"))
            return Place(Place(black, a, QRectF(0, s * t, s, s * (1 - t))), b, QRectF(0, 0, s, s * t));
        if (name == QLatin1String("up_switch_stretch"))
            return Place(Place(black, a, QRectF(0, 0, s, s * (1 - t))), b, QRectF(0, s * (1 - t), s, s * t));
        if (name == QLatin1String("stretch"))
            return Place(a, b, QRectF(s * (1 - t) / 2, s * (1 - t) / 2, s * t, s * t));
        if (name == QLatin1String("extension"))
            return Place(b, a, QRectF(s * t / 2, s * t / 2, s * (1 - t), s * (1 - t)));
        if (name == QLatin1String("horizontal_extension"))
            return Place(a, b, QRectF(s * (1 - t) / 2, 0, s * t, s));
        if (name == QLatin1String("vertical_extension"))
            return Place(a, b, QRectF(0, s * (1 - t) / 2, s, s * t));
    }
    return QImage();
}

} // namespace

QImage PictureA()
{
    QImage image = Blank(kColourA);
    QPainter p(&image);
    p.setPen(QPen(Qt::white, 4));
    // The 4 pixel pen straddles the outline, and with no brush set the inside of the square keeps
    // the background colour.
    p.drawRect(QRectF(18, 18, 24, 24));
    return image;
}

QImage PictureB()
{
    QImage image = Blank(kColourB);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(30, 30), 12, 12);
    return image;
}

QVector<QImage> Frames(const QString& effect)
{
    QVector<QImage> frames;
    for (int i = 0; i < kFrameCount; ++i) {
        // Start half-way, run to the end, then from the start back to half-way.
        const int step = (i + kFrameCount / 2) % kFrameCount;
        // i = 0 to 5 give steps 6 to 11, and i = 6 to 11 give steps 0 to 5. Dividing by 11 rather
        // than 12 makes t reach exactly 1.
        const QImage frame = Frame(effect, qreal(step) / (kFrameCount - 1));
        if (frame.isNull())
            return {};
        frames << frame;
    }
    return frames;
}

QImage PipCorner(const QString& corner)
{
    QImage image = PictureA();
    const qreal side = kSide * 0.4, margin = 4;
    // The inset is 24 pixels wide, so it starts at 4 or at 60 - 4 - 24 = 32. Names that do not
    // start with "left" go right, and those that do not end with "up" go down.
    const qreal x = corner.startsWith(QLatin1String("left")) ? margin : kSide - margin - side;
    const qreal y = corner.endsWith(QLatin1String("up")) ? margin : kSide - margin - side;
    QPainter p(&image);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(x, y, side, side), PictureB());
    p.setPen(QPen(Qt::white, 1));
    // A one pixel outline reaches one pixel past the rectangle's size, so 23 keeps it on the 24
    // pixel inset.
    p.drawRect(QRectF(x, y, side - 1, side - 1));
    return image;
}

} // namespace TransitionFrames
