#pragma once
// Simple pictograms for the console's buttons, drawn with QPainter into transparent images.
// Each glyph fills the square it is given, in one colour, with strokes that scale with it.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

#include <functional>

class QPainter;

using Glyph = std::function<void(QPainter&, const QRectF&, const QColor&)>;

namespace IconPainter {

// A transparent image of `size` that `paint` draws on with antialiasing.
QImage Paint(QSize size, const std::function<void(QPainter&)>& paint);

// A transparent image of `size` with the glyph drawn in the centred square of side `glyphSide`.
QImage Draw(QSize size, qreal glyphSide, const Glyph& glyph, const QColor& colour);

void Gear(QPainter& p, const QRectF& r, const QColor& c);
void Minus(QPainter& p, const QRectF& r, const QColor& c);
void Cross(QPainter& p, const QRectF& r, const QColor& c);
void Handset(QPainter& p, const QRectF& r, const QColor& c);
void Sparkle(QPainter& p, const QRectF& r, const QColor& c);
void Bubble(QPainter& p, const QRectF& r, const QColor& c);
void LevelBars(QPainter& p, const QRectF& r, const QColor& c);
void Speaker(QPainter& p, const QRectF& r, const QColor& c);
void Connector(QPainter& p, const QRectF& r, const QColor& c);
void GraphicsCard(QPainter& p, const QRectF& r, const QColor& c);
void TwoScreens(QPainter& p, const QRectF& r, const QColor& c);
void Person(QPainter& p, const QRectF& r, const QColor& c);
void Bell(QPainter& p, const QRectF& r, const QColor& c);
void Play(QPainter& p, const QRectF& r, const QColor& c);
void StopSquare(QPainter& p, const QRectF& r, const QColor& c);
void ListLines(QPainter& p, const QRectF& r, const QColor& c);
void Clock(QPainter& p, const QRectF& r, const QColor& c);
void Bolt(QPainter& p, const QRectF& r, const QColor& c);
void Restore(QPainter& p, const QRectF& r, const QColor& c);
void Plus(QPainter& p, const QRectF& r, const QColor& c);
void Refresh(QPainter& p, const QRectF& r, const QColor& c);
void Notice(QPainter& p, const QRectF& r, const QColor& c);
void Folder(QPainter& p, const QRectF& r, const QColor& c);
void Padlock(QPainter& p, const QRectF& r, const QColor& c);
void BoxEmpty(QPainter& p, const QRectF& r, const QColor& c);
void BoxTicked(QPainter& p, const QRectF& r, const QColor& c);
// Solid triangles pointing up, down, left or right.
void ArrowUp(QPainter& p, const QRectF& r, const QColor& c);
void ArrowDown(QPainter& p, const QRectF& r, const QColor& c);
void ArrowLeft(QPainter& p, const QRectF& r, const QColor& c);
void ArrowRight(QPainter& p, const QRectF& r, const QColor& c);

} // namespace IconPainter
