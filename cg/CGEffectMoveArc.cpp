/*
 * Builds a circular path while loading and looks up one point on it for each frame. Load reads the
 * numbers and calls BuildPath, which gets two centres from CircleCentres, lists four arcs and
 * keeps the first that Fits accepts. Place scales the eased fraction by m_share and takes that
 * position on the stored path.
 */
#include "cg/CGEffectMoveArc.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Counter-clockwise angle of p seen from c on a y-up plane (the convention of
// QPainterPath arcs), in 0..360.
double ArcAngle(const QPointF& p, const QPointF& c)
{
    // Screen y grows downwards, so the y difference is reversed: a point straight above the centre
    // gives 90, one straight below gives -90 and then 270.
    double angle = std::atan2(c.y() - p.y(), p.x() - c.x()) * 180.0 / kPi;
    if (angle < 0.0)
        angle += 360.0;
    return angle;
}

double Sign(double d)
{
    return d >= 0.0 ? 1.0 : -1.0;
}

// A sweep of exactly 180 counts as both long and short, so for half circles the order of the
// candidates decides.
bool Fits(int raised, const CGEffectMoveArc::ArcCandidate& arc)
{
    const double sweep = std::fabs(arc.sweep);
    switch (raised) {
    case 0: return sweep >= 180.0 && arc.flag;
    case 1: return sweep >= 180.0 && !arc.flag;
    case 2: return sweep <= 180.0 && !arc.flag;
    case 3: return sweep <= 180.0 && arc.flag;
    default: return false;
    }
}

} // namespace

CGEffectMoveArc::CGEffectMoveArc()
    : CGEffectMove(QStringLiteral("move_arc"))
{
}

void CGEffectMoveArc::Load(const QJsonObject& segment)
{
    CGEffectMove::Load(segment);
    m_radius = segment.value(QStringLiteral("move_arc_radius")).toDouble();
    m_raised = segment.value(QStringLiteral("move_arc_raised")).toInt();
    // Must come last: the path depends on the end points, the radius, the raised value and
    // m_curve.
    BuildPath();
}

bool CGEffectMoveArc::CircleCentres(const QPointF& b, const QPointF& e, double radius, QPointF* c1, QPointF* c2)
{
    const QPointF mid = (b + e) / 2.0;
    const double dx = e.x() - b.x();
    const double dy = e.y() - b.y();
    const double half = std::sqrt(dx * dx + dy * dy) / 2.0;
    const double under = radius * radius - half * half;
    // Written as a negation so that NaN is rejected too.
    if (!(under >= 0.0))
        return false;
    // Distance from the chord's middle to either centre: points (0, 0) and (80, 0) with radius 50
    // give h = 30 and centres (40, 30) and (40, -30).
    const double h = std::sqrt(under);
    // Also catches coinciding points, which would make the length below 0 and the division
    // invalid.
    if (e.x() == b.x()) {
        *c1 = QPointF(b.x() + h, mid.y());
        *c2 = QPointF(e.x() - h, mid.y());
    } else if (e.y() == b.y()) {
        *c1 = QPointF(mid.x(), b.y() + h);
        *c2 = QPointF(mid.x(), e.y() - h);
    } else {
        const double length = 2.0 * half;
        const QPointF normal(-dy / length, dx / length);
        const QPointF a = mid + normal * h;
        const QPointF z = mid - normal * h;
        *c1 = a.x() >= z.x() ? a : z;
        *c2 = a.x() >= z.x() ? z : a;
    }
    return true;
}

void CGEffectMoveArc::BuildPath()
{
    m_path = QPainterPath();
    m_share = 1.0;
    const QPointF b(m_bx, m_by);
    const QPointF e(m_ex, m_ey);
    if (!CircleCentres(b, e, m_radius, &m_centre1, &m_centre2))
        return; // no circle: the path stays empty

    const double a1 = ArcAngle(b, m_centre1);
    double a2 = ArcAngle(e, m_centre1);
    const double a3 = ArcAngle(b, m_centre2);
    double a4 = ArcAngle(e, m_centre2);
    // An end at 0 counts as 360, so a begin at 270 sweeps +90; the way round by -270 is still
    // offered as the second candidate.
    if (a2 == 0.0)
        a2 = 360.0;
    if (a4 == 0.0)
        a4 = 360.0;
    const double c1x = m_centre1.x();
    const double c1y = m_centre1.y();
    const bool flag = (m_bx - c1x) * (m_ey - c1y) - (m_by - c1y) * (m_ex - c1x) >= 0.0;

    const QRectF square1(m_centre1.x() - m_radius, m_centre1.y() - m_radius, 2 * m_radius, 2 * m_radius);
    const QRectF square2(m_centre2.x() - m_radius, m_centre2.y() - m_radius, 2 * m_radius, 2 * m_radius);
    const double d1 = a2 - a1;
    const double d2 = a4 - a3;
    // Each circle offers the direct sweep and its complement in the other direction. For (0, 0) to
    // (80, 0) with radius 50, flag is true and d1 is about -106, so raised 2 takes that sweep on
    // the first circle and raised 1 takes +254.
    const ArcCandidate candidates[4] = {
        {a1, d1, square1, !flag},
        {a1, -Sign(d1) * (360.0 - std::fabs(d1)), square1, !flag},
        {a3, -Sign(d2) * (360.0 - std::fabs(d2)), square2, flag},
        {a3, d2, square2, flag},
    };
    const ArcCandidate* chosen = nullptr;
    for (const ArcCandidate& candidate : candidates) {
        if (Fits(m_raised, candidate)) {
            chosen = &candidate;
            break;
        }
    }
    // A raised value outside 0 to 3 ends here with an empty path.
    if (!chosen)
        return;

    double sweep = chosen->sweep;
    // The sweep is doubled and m_share marks where the end point lies on the longer path. A sweep
    // of 90 becomes 180 with share 0.5; one of 270 would pass a full turn, so it becomes 360 with
    // share 0.75.
    if (m_curve == 30) {
        m_share = 0.5;
        if (std::fabs(sweep) > 180.0) {
            m_share = std::fabs(sweep) / 360.0;
            sweep = sweep < 0.0 ? -180.0 : 180.0;
        }
        sweep *= 2.0;
    }
    m_path.arcMoveTo(chosen->square, chosen->start);
    m_path.arcTo(chosen->square, chosen->start, sweep);
}

ZVCGLayerPicture CGEffectMoveArc::Place(ZVCGLayerPicture picture, double f)
{
    // An overshoot may leave 0..1; on a full circle the wrap lands on the same spot, as 1.1
    // becomes 0.1.
    double c = Ease(f) * m_share;
    if (c > 1.0)
        c -= 1.0;
    else if (c < 0.0)
        c += 1.0;
    QPointF point;
    if (!m_path.isEmpty() && c >= 0.0 && c <= 1.0)
        point = m_path.pointAtPercent(c);
    CentreOn(picture, point);
    return picture;
}
