/*
 * Keeps the segment's values in one QJsonObject: getters look the key up on each call and setters
 * overwrite it, so no cached copy can go stale. Default construction starts from the base's
 * percent entry, to which the kinds add their type and start values; wrapping an object adds
 * nothing and at most checks its type key. A key that is missing or of the wrong JSON type reads
 * as 0, false or an empty string, so the typed getters cannot tell absent from zero.
 */
#include "cg/CGEffectLoader.h"

// QStringLiteral builds the string at compile time, so k has to be a string literal, not a
// variable.
#define KEY(k) QStringLiteral(k)

CGEffectLoader::CGEffectLoader()
{
    // The base constructor runs before the derived bodies, so each newly started segment holds
    // percent before its own keys are added.
    SetPercent(1.0);
}

// QJsonObject shares its data until written to, so later setters change this loader's object and
// leave the caller's alone. No percent is added here.
CGEffectLoader::CGEffectLoader(const QJsonObject& segment)
    : m_json(segment)
{
}

CGEffectLoader::~CGEffectLoader() = default;

void CGEffectLoader::CheckType(const QString& key, std::initializer_list<const char*> accepted)
{
    // A missing key or a value that is no string gives an empty string, which matches none of the
    // type names the loaders pass, so such an object becomes invalid.
    const QString type = m_json.value(key).toString();
    for (const char* value : accepted)
        if (type == QLatin1String(value))
            return;
    // The flag is only ever cleared. SetJson, SetValue and the typed setters do not evaluate it
    // again, so it describes the object given at construction.
    m_valid = false;
}

double CGEffectLoader::Double(const char* key) const
{
    return m_json.value(QLatin1String(key)).toDouble();
}

bool CGEffectLoader::Bool(const char* key) const
{
    return m_json.value(QLatin1String(key)).toBool();
}

void CGEffectLoader::SetPercent(double percent) { m_json.insert(KEY("percent"), percent); }
// A missing or fractional curve reads as 0, which CGEffectBase::EaseCurve treats as linear.
int CGEffectLoader::GetCurve() const { return m_json.value(KEY("effect_curve")).toInt(); }
void CGEffectLoader::SetCurve(int curve) { m_json.insert(KEY("effect_curve"), curve); }
// Reads 0 when unset; CGEffectBase::OutElastic raises that to 1, while OutBounce takes it as no
// bounce.
double CGEffectLoader::GetAmplitude() const { return Double("effect_amplitude"); }
void CGEffectLoader::SetAmplitude(double amplitude) { m_json.insert(KEY("effect_amplitude"), amplitude); }
double CGEffectLoader::GetPeriod() const { return Double("effect_period"); }
void CGEffectLoader::SetPeriod(double period) { m_json.insert(KEY("effect_period"), period); }

// Alpha.
CGEffectAlphaLoader::CGEffectAlphaLoader()
{
    // alpha_changevalue gets no entry, so it reads as 0, and CGEffectAlpha holds the transparency
    // at begin until SetAlphaChangeValue is called.
    m_json.insert(KEY("alpha_type"), KEY("alpha_0"));
    m_json.insert(KEY("alpha_changesmooth"), true);
    m_json.insert(KEY("alpha_begin"), 0.0);
    // CGEffectAlpha works with the difference of max and min, here 100, as the range in which it
    // wraps or bounces.
    m_json.insert(KEY("alpha_max"), 100.0);
    m_json.insert(KEY("alpha_min"), 0.0);
}
CGEffectAlphaLoader::CGEffectAlphaLoader(const QJsonObject& segment)
    : CGEffectLoader(segment)
{
    // The base constructor has already stored the object, which the check reads.
    CheckType(KEY("alpha_type"), {"alpha_0"});
}
double CGEffectAlphaLoader::GetAlphaBegin() const { return Double("alpha_begin"); }
void CGEffectAlphaLoader::SetAlphaBegin(double value) { m_json.insert(KEY("alpha_begin"), value); }
double CGEffectAlphaLoader::GetAlphaChangeValue() const { return Double("alpha_changevalue"); }
// CGEffectAlpha truncates this value towards zero, so -12.5 acts as -12. It reads begin, max and
// min with toInt, which turns a fractional number into 0 instead.
void CGEffectAlphaLoader::SetAlphaChangeValue(double value) { m_json.insert(KEY("alpha_changevalue"), value); }
bool CGEffectAlphaLoader::GetAlphaChangeSmooth() const { return Bool("alpha_changesmooth"); }
void CGEffectAlphaLoader::SetAlphaChangeSmooth(bool value) { m_json.insert(KEY("alpha_changesmooth"), value); }
double CGEffectAlphaLoader::GetAlphaMax() const { return Double("alpha_max"); }
void CGEffectAlphaLoader::SetAlphaMax(double value) { m_json.insert(KEY("alpha_max"), value); }
double CGEffectAlphaLoader::GetAlphaMin() const { return Double("alpha_min"); }
void CGEffectAlphaLoader::SetAlphaMin(double value) { m_json.insert(KEY("alpha_min"), value); }

// Rotation.
CGEffectRotationLoader::CGEffectRotationLoader()
{
    // Begin and change value are left out and read as 0 until they are set.
    m_json.insert(KEY("rotation_type"), KEY("rotation_0"));
    m_json.insert(KEY("rotation_changesmooth"), true);
}
CGEffectRotationLoader::CGEffectRotationLoader(const QJsonObject& segment)
    : CGEffectLoader(segment)
{
    CheckType(KEY("rotation_type"), {"rotation_0"});
}
double CGEffectRotationLoader::GetRotationBegin() const { return Double("rotation_begin"); }
void CGEffectRotationLoader::SetRotationBegin(double value) { m_json.insert(KEY("rotation_begin"), value); }
double CGEffectRotationLoader::GetRotationChangeValue() const { return Double("rotation_changevalue"); }
void CGEffectRotationLoader::SetRotationChangeValue(double value)
{
    m_json.insert(KEY("rotation_changevalue"), value);
}
bool CGEffectRotationLoader::GetRotationChangeSmooth() const { return Bool("rotation_changesmooth"); }
void CGEffectRotationLoader::SetRotationChangeSmooth(bool value)
{
    m_json.insert(KEY("rotation_changesmooth"), value);
}

// Morph.
CGEffectMorphSizeLoader::CGEffectMorphSizeLoader()
{
    m_json.insert(KEY("morph_type"), KEY("morph_size"));
    // Only the beginning gets a start value; morph_other_end reads as 0 until SetOtherEnd is
    // called.
    m_json.insert(KEY("morph_size_begin"), 100.0);
}
CGEffectMorphSizeLoader::CGEffectMorphSizeLoader(const QJsonObject& segment)
    : CGEffectLoader(segment)
{
    CheckType(KEY("morph_type"), {"morph_size"});
}
double CGEffectMorphSizeLoader::GetSizeBegin() const { return Double("morph_size_begin"); }
void CGEffectMorphSizeLoader::SetSizeBegin(double value) { m_json.insert(KEY("morph_size_begin"), value); }
double CGEffectMorphSizeLoader::GetOtherEnd() const { return Double("morph_other_end"); }
void CGEffectMorphSizeLoader::SetOtherEnd(double value) { m_json.insert(KEY("morph_other_end"), value); }

CGEffectMorphShakeLoader::CGEffectMorphShakeLoader()
{
    // Besides this type, a new shake segment holds just the base's percent; curve, amplitude and
    // period come from the shared setters.
    m_json.insert(KEY("morph_type"), KEY("morph_shake"));
}
CGEffectMorphShakeLoader::CGEffectMorphShakeLoader(const QJsonObject& segment)
    : CGEffectLoader(segment)
{
    // Both morph kinds use the key morph_type, so a morph_size segment wrapped here is marked
    // invalid.
    CheckType(KEY("morph_type"), {"morph_shake"});
}

// Moves.
CGEffectMoveLoader::CGEffectMoveLoader() = default;
// No type is checked at this level, so the loader stays valid whatever move_type holds, and
// GetMoveType can be used to tell the kind.
CGEffectMoveLoader::CGEffectMoveLoader(const QJsonObject& segment)
    : CGEffectLoader(segment)
{
}
// The coordinates are looked up separately: with only the x key present, the point is (x, 0).
QPointF CGEffectMoveLoader::GetBeginPos() const { return {Double("move_b_pos_x"), Double("move_b_pos_y")}; }
void CGEffectMoveLoader::SetBeginPos(const QPointF& pos)
{
    m_json.insert(KEY("move_b_pos_x"), pos.x());
    m_json.insert(KEY("move_b_pos_y"), pos.y());
}
QPointF CGEffectMoveLoader::GetEndPos() const { return {Double("move_e_pos_x"), Double("move_e_pos_y")}; }
void CGEffectMoveLoader::SetEndPos(const QPointF& pos)
{
    m_json.insert(KEY("move_e_pos_x"), pos.x());
    m_json.insert(KEY("move_e_pos_y"), pos.y());
}
QString CGEffectMoveLoader::GetMoveType() const { return m_json.value(KEY("move_type")).toString(); }
// Changes the key alone: keys belonging to another kind of move stay in the object, and the valid
// flag is not touched.
void CGEffectMoveLoader::SetMoveType(const QString& type) { m_json.insert(KEY("move_type"), type); }

CGEffectMoveDirectLoader::CGEffectMoveDirectLoader()
{
    // The move base writes no type of its own, so the concrete kind has to name itself here.
    m_json.insert(KEY("move_type"), KEY("move_direct"));
}
CGEffectMoveDirectLoader::CGEffectMoveDirectLoader(const QJsonObject& segment)
    : CGEffectMoveLoader(segment)
{
    CheckType(KEY("move_type"), {"move_direct"});
}
// Stored apart from effect_curve, so setting either one leaves the other as it was. Unset, it
// reads as 0.
int CGEffectMoveDirectLoader::GetYCurve() const { return m_json.value(KEY("move_y_curve")).toInt(); }
void CGEffectMoveDirectLoader::SetYCurve(int curve) { m_json.insert(KEY("move_y_curve"), curve); }
double CGEffectMoveDirectLoader::GetYAmplitude() const { return Double("move_y_amplitude"); }
void CGEffectMoveDirectLoader::SetYAmplitude(double value) { m_json.insert(KEY("move_y_amplitude"), value); }
double CGEffectMoveDirectLoader::GetYPeriod() const { return Double("move_y_period"); }
void CGEffectMoveDirectLoader::SetYPeriod(double value) { m_json.insert(KEY("move_y_period"), value); }

CGEffectMoveArcLoader::CGEffectMoveArcLoader()
{
    m_json.insert(KEY("move_type"), KEY("move_arc"));
}
CGEffectMoveArcLoader::CGEffectMoveArcLoader(const QJsonObject& segment)
    : CGEffectMoveLoader(segment)
{
    CheckType(KEY("move_type"), {"move_arc"});
}
// A new arc segment gets no radius, so this reads as 0 until SetArcRadius is called.
double CGEffectMoveArcLoader::GetArcRadius() const { return Double("move_arc_radius"); }
void CGEffectMoveArcLoader::SetArcRadius(double value) { m_json.insert(KEY("move_arc_radius"), value); }
// toInt accepts whole numbers only: a stored 1.5 reads as 0, not 1. Values written by SetArcRaised
// are whole and come back unchanged.
int CGEffectMoveArcLoader::GetArcRaised() const { return m_json.value(KEY("move_arc_raised")).toInt(); }
void CGEffectMoveArcLoader::SetArcRaised(int value) { m_json.insert(KEY("move_arc_raised"), value); }
