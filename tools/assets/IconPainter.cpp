/*
 * Draws small icons as vector shapes and renders them into images with a transparent background.
 * `Paint` supplies the canvas and runs a drawing callback on it, and `Draw` uses it to place one
 * glyph in a centred square. Every glyph function takes a painter, a rectangle and a colour and
 * derives its shape from the rectangle, so the same code serves different sizes. The glyphs do not
 * save or restore the painter, so pen and brush stay as the last one left them, and a new glyph
 * has to set what it needs.
 */
#include "tools/assets/IconPainter.h"

#include <QPainter>
#include <QPainterPath>
#include <QVector>
#include <QtMath>

#include <initializer_list>

namespace IconPainter {

namespace {

// The width is a share of the glyph's width but at least 1.2, so small icons keep visible lines:
// width 10 gives 1.2 instead of 1.0, and width 24 gives 2.4.
QPen Stroke(const QRectF& r, const QColor& c, qreal share = 0.1)
{
    QPen pen(c, qMax<qreal>(1.2, r.width() * share));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Maps fractions to a point in `r`: 0, 0 is the top left corner and 1, 1 the bottom right, with y
// growing downwards. In a square of side 20 at the origin, 0.25, 0.5 is the point 5, 10.
QPointF At(const QRectF& r, qreal fx, qreal fy)
{
    return {r.left() + r.width() * fx, r.top() + r.height() * fy};
}

// The closed outline through `corners`, in order.
QPainterPath Outline(const QVector<QPointF>& corners)
{
    QPainterPath path;
    // The list must hold at least one corner, because the path starts at the first.
    path.moveTo(corners.front());
    for (int i = 1; i < corners.size(); ++i)
        path.lineTo(corners[i]);
    path.closeSubpath();
    return path;
}

// The same, with the corners given as fractions of `r` (see At).
QPainterPath Outline(const QRectF& r, std::initializer_list<QPointF> fractions)
{
    QVector<QPointF> corners;
    for (const QPointF& f : fractions)
        corners << At(r, f.x(), f.y());
    return Outline(corners);
}

} // namespace

QImage Paint(QSize size, const std::function<void(QPainter&)>& paint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new image has undefined pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    // The painter has to let go of the image before it is converted. Painting uses premultiplied
    // alpha, while the caller receives plain ARGB32.
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Centres the square in the image: size 32 x 24 with side 16 puts its corner at 8, 4. A side
// larger than the image gives a negative corner, and the overhang is cut off.
QImage Draw(QSize size, qreal glyphSide, const Glyph& glyph, const QColor& colour)
{
    const QRectF square((size.width() - glyphSide) / 2.0, (size.height() - glyphSide) / 2.0, glyphSide, glyphSide);
    // Capturing by reference is enough here, since `Paint` runs the callback before it returns.
    return Paint(size, [&](QPainter& p) { glyph(p, square, colour); });
}

// The outline has 16 flat arcs of two corners each, alternating between the outer and inner
// radius, which makes eight teeth.
void Gear(QPainter& p, const QRectF& r, const QColor& c)
{
    const QPointF centre = r.center();
    const qreal outer = r.width() * 0.46, inner = r.width() * 0.34;
    QVector<QPointF> corners;
    const int count = 8;
    for (int i = 0; i < count * 2; ++i) {
        const qreal radius = (i % 2 == 0) ? outer : inner;
        for (int k = 0; k < 2; ++k) {
            // Each step is 22.5 degrees, and the offset of 11.25 centres the first tooth on the x
            // axis. Tooth 0 runs from -11.25 to 11.25 degrees, and the gap after it from there to
            // 33.75.
            const qreal angle = (i + k) * M_PI / count - M_PI / (2 * count);
            corners << QPointF(centre.x() + radius * qCos(angle), centre.y() + radius * qSin(angle));
        }
    }
    QPainterPath teeth = Outline(corners);
    teeth.addEllipse(centre, r.width() * 0.14, r.width() * 0.14);
    // With this rule the circle inside the outline counts twice and stays unfilled, which makes
    // the hole in the hub.
    teeth.setFillRule(Qt::OddEvenFill);
    p.fillPath(teeth, c);
}

void Minus(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c));
    p.drawLine(At(r, 0.22, 0.55), At(r, 0.78, 0.55));
}

void Cross(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c));
    p.drawLine(At(r, 0.25, 0.25), At(r, 0.75, 0.75));
    p.drawLine(At(r, 0.75, 0.25), At(r, 0.25, 0.75));
}

void Handset(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.moveTo(At(r, 0.1, 0.62));
    // The upper edge peaks at (0.62 + 3 * 0.3 + 3 * 0.3 + 0.62) / 8 = 0.38 of the height. The
    // lower curve, drawn back from right to left, peaks at about 0.52, which leaves the arch about
    // 0.14 thick in the middle.
    path.cubicTo(At(r, 0.3, 0.3), At(r, 0.7, 0.3), At(r, 0.9, 0.62));
    path.lineTo(At(r, 0.72, 0.72));
    path.lineTo(At(r, 0.66, 0.56));
    path.cubicTo(At(r, 0.55, 0.5), At(r, 0.45, 0.5), At(r, 0.34, 0.56));
    path.lineTo(At(r, 0.28, 0.72));
    path.closeSubpath();
    p.fillPath(path, c);
}

void Sparkle(QPainter& p, const QRectF& r, const QColor& c)
{
    auto star = [&](QPointF centre, qreal radius) {
        QVector<QPointF> corners;
        for (int i = 0; i < 8; ++i) {
            // Eight corners at steps of 45 degrees, starting straight up. Every second one is
            // pulled in to 0.28 of the radius, which leaves four long points.
            const qreal angle = i * M_PI / 4 - M_PI / 2;
            const qreal len = (i % 2 == 0) ? radius : radius * 0.28;
            corners << QPointF(centre.x() + len * qCos(angle), centre.y() + len * qSin(angle));
        }
        p.fillPath(Outline(corners), c);
    };
    star(At(r, 0.42, 0.56), r.width() * 0.36);
    star(At(r, 0.78, 0.24), r.width() * 0.16);
}

void Bubble(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(At(r, 0.12, 0.18), At(r, 0.88, 0.68)), r.width() * 0.12, r.width() * 0.12);
    // The tail starts at 0.64, inside the body that ends at 0.68. Uniting the two paths makes the
    // overlap part of one shape, whatever the fill rule.
    const QPainterPath tail = Outline(r, {{0.3, 0.64}, {0.26, 0.86}, {0.5, 0.64}});
    p.fillPath(path.united(tail), c);
    p.setPen(Qt::NoPen);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (qreal fx : {0.32, 0.5, 0.68})
        p.drawEllipse(At(r, fx, 0.43), r.width() * 0.05, r.width() * 0.05);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void LevelBars(QPainter& p, const QRectF& r, const QColor& c)
{
    const qreal heights[] = {0.35, 0.6, 0.85, 0.5};
    const qreal w = r.width() * 0.14;
    for (int i = 0; i < 4; ++i) {
        const qreal x = r.left() + r.width() * (0.14 + i * 0.2);
        const qreal h = r.height() * heights[i];
        p.fillRect(QRectF(x, r.bottom() - r.height() * 0.08 - h, w, h), c);
    }
}

void Speaker(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.12, 0.38}, {0.3, 0.38}, {0.52, 0.18}, {0.52, 0.82}, {0.3, 0.62}, {0.12, 0.62}}), c);
    p.setPen(Stroke(r, c, 0.07));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
    // Starting at -50 and spanning 100 gives an arc that opens evenly around the right side.
    p.drawArc(QRectF(At(r, 0.42, 0.32), At(r, 0.72, 0.68)), -50 * 16, 100 * 16);
    p.drawArc(QRectF(At(r, 0.4, 0.16), At(r, 0.9, 0.84)), -50 * 16, 100 * 16);
}

void Connector(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.1, 0.34}, {0.9, 0.34}, {0.9, 0.54}, {0.76, 0.7}, {0.24, 0.7}, {0.1, 0.54}}), c);
    // Clear mode turns the covered pixels transparent, so the slot is a real hole and the black
    // passed to `fillRect` has no effect. Anything drawn earlier under the slot is erased too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(At(r, 0.22, 0.44), At(r, 0.78, 0.52)), Qt::black);
    // The mode stays on the painter, so without this line later drawing would erase instead of
    // paint.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void GraphicsCard(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.07));
    // A brush left by an earlier glyph would fill the frame and the circle below. The `fillRect`
    // calls bring their own colour and ignore pen and brush.
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(At(r, 0.1, 0.26), At(r, 0.9, 0.68)));
    p.drawEllipse(At(r, 0.62, 0.47), r.width() * 0.12, r.width() * 0.12);
    p.fillRect(QRectF(At(r, 0.2, 0.68), At(r, 0.6, 0.8)), c);
    p.fillRect(QRectF(At(r, 0.2, 0.38), At(r, 0.38, 0.56)), c);
}

void TwoScreens(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(At(r, 0.08, 0.2), At(r, 0.56, 0.56)));
    p.drawRect(QRectF(At(r, 0.44, 0.4), At(r, 0.92, 0.76)));
    // The short stand line is centred at 0.68, the middle of the right screen, which runs from
    // 0.44 to 0.92.
    p.drawLine(At(r, 0.6, 0.88), At(r, 0.76, 0.88));
}

void Person(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(At(r, 0.5, 0.3), r.width() * 0.2, r.width() * 0.2);
    QPainterPath body;
    body.moveTo(At(r, 0.1, 0.95));
    // The shoulders peak at about 0.61 of the height and the head ends at 0.5, so a gap stays
    // between the two shapes.
    body.cubicTo(At(r, 0.12, 0.5), At(r, 0.88, 0.5), At(r, 0.9, 0.95));
    body.closeSubpath();
    p.fillPath(body, c);
}

void Bell(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.moveTo(At(r, 0.14, 0.74));
    // This curve and its mirror image meet at the top centre. Their control points next to that
    // point share its height, so the outline passes over the top without a corner.
    path.cubicTo(At(r, 0.28, 0.6), At(r, 0.2, 0.16), At(r, 0.5, 0.16));
    path.cubicTo(At(r, 0.8, 0.16), At(r, 0.72, 0.6), At(r, 0.86, 0.74));
    path.closeSubpath();
    p.fillPath(path, c);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The clapper's top lies at 0.84 - 0.09 = 0.75, just below the rim at 0.74.
    p.drawEllipse(At(r, 0.5, 0.84), r.width() * 0.09, r.width() * 0.09);
}

void Play(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.26, 0.16}, {0.86, 0.5}, {0.26, 0.84}}), c);
}

void StopSquare(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(At(r, 0.2, 0.2), At(r, 0.8, 0.8)), r.width() * 0.08, r.width() * 0.08);
    p.fillPath(path, c);
}

void ListLines(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.09));
    for (qreal fy : {0.28, 0.5, 0.72}) {
        // A point is drawn as a dot as wide as the pen, and the round cap from `Stroke` makes it
        // circular.
        p.drawPoint(At(r, 0.16, fy));
        p.drawLine(At(r, 0.34, fy), At(r, 0.86, fy));
    }
}

void Clock(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.08));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.center(), r.width() * 0.38, r.width() * 0.38);
    // Two hands from the centre: the longer one points straight up, the shorter one to the right
    // and slightly down.
    p.drawLine(r.center(), At(r, 0.5, 0.26));
    p.drawLine(r.center(), At(r, 0.68, 0.58));
}

void Bolt(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.58, 0.06}, {0.22, 0.56}, {0.46, 0.56}, {0.38, 0.94}, {0.78, 0.42}, {0.54, 0.42}}), c);
}

void Restore(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.09));
    p.setBrush(Qt::NoBrush);
    // The arc runs counterclockwise from 100 to 370 degrees, leaving a quarter open at the upper
    // right. Its start, near 0.44, 0.18, lies under the arrowhead drawn next.
    p.drawArc(QRectF(At(r, 0.18, 0.18), At(r, 0.82, 0.82)), 100 * 16, 270 * 16);
    p.fillPath(Outline(r, {{0.22, 0.08}, {0.5, 0.2}, {0.24, 0.4}}), c);
}

void Plus(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.1));
    p.drawLine(At(r, 0.5, 0.2), At(r, 0.5, 0.8));
    p.drawLine(At(r, 0.2, 0.5), At(r, 0.8, 0.5));
}

void Refresh(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.08));
    p.setBrush(Qt::NoBrush);
    const QRectF ring(At(r, 0.2, 0.2), At(r, 0.8, 0.8));
    // The arcs cover 20 to 160 and 200 to 340 degrees, leaving 40 degrees open on the right and
    // left for the arrowheads. The second arrowhead is the first turned by half a circle: 0.86,
    // 0.3 becomes 0.14, 0.7.
    p.drawArc(ring, 20 * 16, 140 * 16);
    p.drawArc(ring, 200 * 16, 140 * 16);
    p.fillPath(Outline(r, {{0.86, 0.3}, {0.86, 0.52}, {0.66, 0.44}}), c);
    p.fillPath(Outline(r, {{0.14, 0.7}, {0.14, 0.48}, {0.34, 0.56}}), c);
}

void Notice(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(r.center(), r.width() * 0.46, r.width() * 0.46);
    // The mark is white whatever `c` is, so a very light colour would hide it. The brush set here
    // fills the dot, while `fillPath` is given its colour directly.
    p.setBrush(Qt::white);
    QPainterPath mark;
    mark.addRoundedRect(QRectF(At(r, 0.45, 0.2), At(r, 0.55, 0.62)), r.width() * 0.04, r.width() * 0.04);
    p.fillPath(mark, Qt::white);
    p.drawEllipse(At(r, 0.5, 0.76), r.width() * 0.06, r.width() * 0.06);
}

void Folder(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.05, 0.2}, {0.4, 0.2}, {0.5, 0.32}, {0.95, 0.32}, {0.95, 0.85}, {0.05, 0.85}}), c);
    // The fold line is a darker shade derived from `c`, so it follows the folder's colour, and it
    // is at least one unit wide.
    p.setPen(QPen(c.darker(140), qMax<qreal>(1.0, r.width() * 0.06)));
    p.drawLine(At(r, 0.05, 0.42), At(r, 0.95, 0.42));
}

void Padlock(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Stroke(r, c, 0.1));
    p.setBrush(Qt::NoBrush);
    // The upper half of an ellipse whose ends lie at (0.08 + 0.55) / 2, about 0.32. The two legs
    // start there and run to 0.48, into the body that begins at 0.45.
    p.drawArc(QRectF(At(r, 0.28, 0.08), At(r, 0.72, 0.55)), 0, 180 * 16);
    p.drawLine(At(r, 0.28, 0.32), At(r, 0.28, 0.48));
    p.drawLine(At(r, 0.72, 0.32), At(r, 0.72, 0.48));
    QPainterPath body;
    body.addRoundedRect(QRectF(At(r, 0.15, 0.45), At(r, 0.85, 0.95)), r.width() * 0.08, r.width() * 0.08);
    p.fillPath(body, c);
}

void BoxEmpty(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(QPen(c, qMax<qreal>(1.0, r.width() * 0.08)));
    p.setBrush(Qt::NoBrush);
    // The inset of 1 keeps the outline inside `r`, as half the pen lies outside the path: at width
    // 20 the pen is 1.6 wide and reaches out 0.8. Above a width of 25 it would pass the edge.
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.width() * 0.12, r.width() * 0.12);
}

void BoxTicked(QPainter& p, const QRectF& r, const QColor& c)
{
    QPainterPath box;
    // Same rectangle and corner radius as in `BoxEmpty`, so the box keeps its place when one image
    // replaces the other. Change both together.
    box.addRoundedRect(r.adjusted(1, 1, -1, -1), r.width() * 0.12, r.width() * 0.12);
    p.fillPath(box, c);
    p.setPen(Stroke(r, Qt::white, 0.12));
    p.drawPolyline(QPolygonF({At(r, 0.25, 0.52), At(r, 0.44, 0.7), At(r, 0.76, 0.3)}));
}

void ArrowUp(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.5, 0.25}, {0.85, 0.72}, {0.15, 0.72}}), c);
}

// Mirrors `ArrowUp` top to bottom: the tip moves from 0.25 to 0.75 and the base from 0.72 to 0.28.
void ArrowDown(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.15, 0.28}, {0.85, 0.28}, {0.5, 0.75}}), c);
}

// `ArrowUp` with x and y exchanged, and `ArrowRight` is its mirror image. A change to one arrow's
// proportions has to be carried over to the other three.
void ArrowLeft(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.25, 0.5}, {0.72, 0.15}, {0.72, 0.85}}), c);
}

void ArrowRight(QPainter& p, const QRectF& r, const QColor& c)
{
    p.fillPath(Outline(r, {{0.28, 0.15}, {0.75, 0.5}, {0.28, 0.85}}), c);
}

} // namespace IconPainter
