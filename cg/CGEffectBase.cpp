/*
 * Turns the time within a segment into eased progress: Fraction divides by the duration and Ease
 * applies the chosen curve. LoadSegment sets the curve parameters first and then calls the virtual
 * Load, from which a segment reads its duration through LoadDuration. Until a duration is loaded,
 * Progress stays 0.
 */
#include "cg/CGEffectBase.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The period OutElastic takes when the segment gives none: Qt's own default.
constexpr double kFallbackElasticPeriod = 0.3;

} // namespace

CGEffectBase::CGEffectBase(const QString& name)
    : m_name(name)
{
}

CGEffectBase::~CGEffectBase() = default;

double CGEffectBase::OutElastic(double t, double amplitude, double period)
{
    if (t == 0.0)
        return 0.0;
    // The decaying sine can still be 2^-10 away from 1 here, so the end is pinned.
    if (t == 1.0)
        return 1.0;
    if (!(period != 0.0))
        period = kFallbackElasticPeriod;
    double s;
    // asin needs 1/amplitude to be at most 1, so smaller amplitudes are raised to 1, where the
    // shift is a quarter period. The shift makes the curve start at 0.
    if (amplitude < 1.0) {
        amplitude = 1.0;
        s = period / 4.0;
    } else {
        s = period / (2.0 * kPi) * std::asin(1.0 / amplitude);
    }
    return amplitude * std::pow(2.0, -10.0 * t) * std::sin((t - s) * (2.0 * kPi) / period) + 1.0;
}

double CGEffectBase::OutBounce(double t, double amplitude)
{
    if (t == 1.0)
        return 1.0;
    if (t < 4.0 / 11.0)
        return 7.5625 * t * t;
    if (t < 8.0 / 11.0) {
        t -= 6.0 / 11.0;
        // The amplitude scales the dip below 1: at t = 6/11, amplitude 1 gives 0.75 and 0.5 gives
        // 0.875. With 0, the curve stays at 1 from 4/11 on.
        return 1.0 - amplitude * (1.0 - (7.5625 * t * t + 0.75));
    }
    if (t < 10.0 / 11.0) {
        t -= 9.0 / 11.0;
        return 1.0 - amplitude * (1.0 - (7.5625 * t * t + 0.9375));
    }
    t -= 21.0 / 22.0;
    return 1.0 - amplitude * (1.0 - (7.5625 * t * t + 0.984375));
}

double CGEffectBase::EaseCurve(int curve, double amplitude, double period, double x)
{
    switch (curve) {
    case 1: return x * x;
    case 30: return OutElastic(x, amplitude, period);
    case 38: return OutBounce(x, amplitude);
    default: return x;
    }
}

double CGEffectBase::Ease(double x) const
{
    return EaseCurve(m_curve, m_amplitude, m_period, x);
}

double CGEffectBase::Fraction(int ms) const
{
    return m_thisDur == 0 ? 0.0 : double(ms) / double(m_thisDur);
}

double CGEffectBase::Progress(int ms) const
{
    return Ease(Fraction(ms));
}

void CGEffectBase::LoadDuration(const QJsonObject& segment)
{
    // Going through double truncates 40.7 to 40, where toInt would give 0.
    m_thisDur = int(segment.value(QStringLiteral("this_dur")).toDouble());
}

void CGEffectBase::KeepCentre(ZVCGLayerPicture& picture, const QSizeF& oldSize)
{
    const QSizeF newSize(picture.image.size());
    const QRectF& cur = picture.curRect;
    // For x = 10, an old width of 100 and a new one of 140, x becomes 10 + 50 - 70 = -10, and the
    // centre stays at 60.
    picture.curRect = QRectF(cur.x() + oldSize.width() / 2.0 - newSize.width() / 2.0,
                             cur.y() + oldSize.height() / 2.0 - newSize.height() / 2.0, newSize.width(),
                             newSize.height());
}

void LoadSegment(CGEffectBase* effect, const QJsonObject& segment)
{
    if (!effect)
        return;
    effect->SetCurve(segment.value(QStringLiteral("effect_curve")).toInt());
    effect->SetAmplitude(segment.value(QStringLiteral("effect_amplitude")).toDouble());
    effect->SetPeriod(segment.value(QStringLiteral("effect_period")).toDouble());
    effect->Load(segment);
}
