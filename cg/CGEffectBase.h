#pragma once
// CGEffectBase: one timed step of an animation (an effect segment). A segment is
// loaded once from its segment object of the effect arguments and then applied
// once per frame with the time since the segment began; it returns the changed
// layer picture. Moves rewrite only the current rectangle; alpha, rotation and
// morph change the pixels (and, except alpha, the picture's size).
//
// Progress: ms / segment duration, mapped through the segment's curve (1 InQuad,
// 30 OutElastic, 38 OutBounce, anything else linear). A segment of zero duration
// shows progress 0, and OutElastic with a period of 0 uses 0.3, so no curve ever
// yields NaN.
//
// Threads: no lock; one animation applies its segments on one thread at a time.
#include "cg/ZVCGLayerPicture.h"

#include <QJsonObject>
#include <QString>

class CGEffectBase {
public:
    explicit CGEffectBase(const QString& name);
    virtual ~CGEffectBase();
    CGEffectBase(const CGEffectBase&) = delete;
    CGEffectBase& operator=(const CGEffectBase&) = delete;

    // The picture `ms` after the segment began (0 .. duration).
    virtual ZVCGLayerPicture Apply(ZVCGLayerPicture picture, int ms) = 0;
    // Reads the class's own keys and "this_dur".
    virtual void Load(const QJsonObject& segment) = 0;

    // Maps a linear progress through the segment's curve.
    double Ease(double x) const;
    // The same mapping for any curve and parameters.
    static double EaseCurve(int curve, double amplitude, double period, double x);
    static double OutElastic(double t, double amplitude, double period);
    static double OutBounce(double t, double amplitude);

    int GetDuration() const { return m_thisDur; }
    QString GetName() const { return m_name; }
    int GetCurve() const { return m_curve; }
    void SetCurve(int curve) { m_curve = curve; }
    void SetAmplitude(double amplitude) { m_amplitude = amplitude; }
    void SetPeriod(double period) { m_period = period; }

protected:
    // ms / duration as a plain fraction; 0 for a segment without duration.
    double Fraction(int ms) const;
    // Ease(Fraction(ms)).
    double Progress(int ms) const;
    void LoadDuration(const QJsonObject& segment);
    // Keeps the current rectangle's centre while it takes the image's new size.
    static void KeepCentre(ZVCGLayerPicture& picture, const QSizeF& oldSize);

    int m_thisDur = 0;
    QString m_name;
    int m_curve = 0;
    double m_amplitude = 0.0;
    double m_period = 0.0;
};

// Reads the curve, its amplitude and period, then lets the segment load itself.
void LoadSegment(CGEffectBase* effect, const QJsonObject& segment);
