#pragma once
// The effect loaders: each wraps one segment object of the effect arguments and
// offers typed getters and setters for its keys. A new loader starts a segment
// of its kind with the kind's defaults and "percent" 1; wrapping an object
// clears the valid flag when the type key does not name the loader's kind (the
// getters and setters still work on the object).
//
// The loaders are thin views over one QJsonObject, kept together in one file.
// Setters write doubles also for keys the effects read as whole numbers, so
// only whole values reach an effect unchanged.
//
// Threads: plain values, no locks.
#include <QJsonObject>
#include <initializer_list>
#include <QJsonValue>
#include <QPointF>
#include <QString>

class CGEffectLoader {
public:
    CGEffectLoader();
    explicit CGEffectLoader(const QJsonObject& segment);
    virtual ~CGEffectLoader();

    bool IsValid() const { return m_valid; }
    void SetPercent(double percent);
    int GetCurve() const;
    void SetCurve(int curve);
    double GetAmplitude() const;
    void SetAmplitude(double amplitude);
    double GetPeriod() const;
    void SetPeriod(double period);
    QJsonValue Value(const QString& key) const { return m_json.value(key); }
    void SetValue(const QString& key, const QJsonValue& value) { m_json.insert(key, value); }
    QJsonObject GetJson() const { return m_json; }
    void SetJson(const QJsonObject& json) { m_json = json; }

protected:
    // Clears the valid flag unless `key` holds one of the accepted type values.
    void CheckType(const QString& key, std::initializer_list<const char*> accepted);
    double Double(const char* key) const;
    bool Bool(const char* key) const;

    bool m_valid = true;
    QJsonObject m_json;
};

class CGEffectAlphaLoader : public CGEffectLoader {
public:
    CGEffectAlphaLoader();
    explicit CGEffectAlphaLoader(const QJsonObject& segment);
    double GetAlphaBegin() const;
    void SetAlphaBegin(double value);
    double GetAlphaChangeValue() const;
    void SetAlphaChangeValue(double value);
    bool GetAlphaChangeSmooth() const;
    void SetAlphaChangeSmooth(bool value);
    double GetAlphaMax() const;
    void SetAlphaMax(double value);
    double GetAlphaMin() const;
    void SetAlphaMin(double value);
};

class CGEffectRotationLoader : public CGEffectLoader {
public:
    CGEffectRotationLoader();
    explicit CGEffectRotationLoader(const QJsonObject& segment);
    double GetRotationBegin() const;
    void SetRotationBegin(double value);
    double GetRotationChangeValue() const;
    void SetRotationChangeValue(double value);
    bool GetRotationChangeSmooth() const;
    void SetRotationChangeSmooth(bool value);
};

class CGEffectMorphSizeLoader : public CGEffectLoader {
public:
    CGEffectMorphSizeLoader();
    explicit CGEffectMorphSizeLoader(const QJsonObject& segment);
    double GetSizeBegin() const;
    void SetSizeBegin(double value);
    double GetOtherEnd() const;
    void SetOtherEnd(double value);
};

class CGEffectMorphShakeLoader : public CGEffectLoader {
public:
    CGEffectMorphShakeLoader();
    explicit CGEffectMorphShakeLoader(const QJsonObject& segment);
};

class CGEffectMoveLoader : public CGEffectLoader {
public:
    CGEffectMoveLoader();
    explicit CGEffectMoveLoader(const QJsonObject& segment);
    QPointF GetBeginPos() const;
    void SetBeginPos(const QPointF& pos);
    QPointF GetEndPos() const;
    void SetEndPos(const QPointF& pos);
    QString GetMoveType() const;
    void SetMoveType(const QString& type);
};

class CGEffectMoveDirectLoader : public CGEffectMoveLoader {
public:
    CGEffectMoveDirectLoader();
    explicit CGEffectMoveDirectLoader(const QJsonObject& segment);
    int GetYCurve() const;
    void SetYCurve(int curve);
    double GetYAmplitude() const;
    void SetYAmplitude(double value);
    double GetYPeriod() const;
    void SetYPeriod(double value);
};

class CGEffectMoveArcLoader : public CGEffectMoveLoader {
public:
    CGEffectMoveArcLoader();
    explicit CGEffectMoveArcLoader(const QJsonObject& segment);
    double GetArcRadius() const;
    void SetArcRadius(double value);
    int GetArcRaised() const;
    void SetArcRaised(int value);
};
