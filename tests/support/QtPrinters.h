#pragma once
// Readable gtest messages for Qt values: include this in a test that compares QRect, QPoint,
// QSize, QString, QColor or QVariant, and failures print "QRect(100, 100 300x200)" instead of
// raw bytes. (gtest finds these by argument-dependent lookup: Qt's types live in the global
// namespace.)
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <ostream>

void PrintTo(const QRect& r, std::ostream* os);
void PrintTo(const QPoint& p, std::ostream* os);
void PrintTo(const QSize& s, std::ostream* os);
void PrintTo(const QString& s, std::ostream* os);
void PrintTo(const QColor& c, std::ostream* os);
void PrintTo(const QVariant& v, std::ostream* os);
