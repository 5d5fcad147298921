#pragma once
// What a decoded stream shows over time, told by runs: each run of consecutive pictures that
// look the same (by the caller's measure) and is at least `minLength` long gives its look once,
// in order. Short runs (a transition's mixed pictures, a picture or two of a switch) are left out.
#include <QImage>
#include <QStringList>
#include <QVector>

#include <functional>

namespace zvtest {

QStringList LongRuns(const QVector<QImage>& pictures, const std::function<QString(const QImage&)>& look,
                     int minLength = 10);

} // namespace zvtest
