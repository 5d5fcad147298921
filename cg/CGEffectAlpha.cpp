/*
 * Load takes the settings from a segment, and Apply then turns each time into a transparency and
 * scales the pixels by the share that remains. No state changes between frames, so times may be
 * applied in any order.
 */
#include "cg/CGEffectAlpha.h"

#include <opencv2/core.hpp>

#include <cmath>

CGEffectAlpha::CGEffectAlpha()
    : CGEffectBase(QStringLiteral("alpha"))
{
}

void CGEffectAlpha::Load(const QJsonObject& segment)
{
    m_begin = segment.value(QStringLiteral("alpha_begin")).toInt();
    m_change = int(segment.value(QStringLiteral("alpha_changevalue")).toDouble());
    m_reflect = segment.value(QStringLiteral("alpha_changesmooth")).toBool();
    m_max = segment.value(QStringLiteral("alpha_max")).toInt();
    m_min = segment.value(QStringLiteral("alpha_min")).toInt();
    m_range = m_max - m_min;
    LoadDuration(segment);
}

double CGEffectAlpha::TransparencyAt(double p) const
{
    if (m_change == 0 || m_range == 0)
        return double(m_begin);
    const double v = double(m_begin) + double(m_change) * p;
    const double span = m_reflect ? 2.0 * double(m_range) : double(m_range);
    // With begin 0, change 200 and range 100, p = 0.6 gives v = 120: wrapping yields 20, while
    // reflecting takes 120 modulo 200 and folds it to 80.
    double c = std::fabs(std::fmod(v, span));
    if (m_reflect && c > double(m_range))
        c = span - c;
    return c;
}

void CGEffectAlpha::ScaleBytes(QImage& image, double factor)
{
    if (image.isNull() || image.depth() != 32)
        return;
    // bits() detaches: the layer's own picture never changes.
    cv::Mat pixels(image.height(), image.width(), CV_8UC4, image.bits(), size_t(image.bytesPerLine()));
    // Size and type stay the same, so convertTo writes into the image's own buffer instead of
    // allocating another.
    pixels.convertTo(pixels, -1, factor, 0.0);
}

ZVCGLayerPicture CGEffectAlpha::Apply(ZVCGLayerPicture picture, int ms)
{
    const double factor = 1.0 - TransparencyAt(Progress(ms)) / 100.0;
    if (factor != 1.0)
        ScaleBytes(picture.image, factor);
    return picture;
}
