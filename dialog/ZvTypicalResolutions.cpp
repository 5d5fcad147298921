/*
 * Offers a fixed list of picture sizes as a menu and turns such a text back into a size. The menu
 * actions carry nothing but their text, so the wording of the entries and the pattern in Parse
 * must stay in step.
 */
#include "dialog/ZvTypicalResolutions.h"

#include <QRegularExpression>

ZvTypicalResolutions::ZvTypicalResolutions(QWidget* parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("ZvTypicalResolutions"));
    for (const QString& entry : Entries())
        addAction(entry);
}

QStringList ZvTypicalResolutions::Entries()
{
    // The sizes rise by width, then height, with the three upright phone sizes at the end. The
    // ratio is the size in lowest terms: 1024 x 600 divided by 8 gives 128:75. Parse ignores the
    // bracket.
    return {QStringLiteral("160 x 120 (4:3)"),     QStringLiteral("160 x 144 (10:9)"),
            QStringLiteral("320 x 180 (16:9)"),    QStringLiteral("320 x 240 (4:3)"),
            QStringLiteral("320 x 288 (10:9)"),    QStringLiteral("352 x 240 (22:15)"),
            QStringLiteral("352 x 288 (11:9)"),    QStringLiteral("640 x 360 (16:9)"),
            QStringLiteral("640 x 384 (5:3)"),     QStringLiteral("640 x 400 (8:5)"),
            QStringLiteral("640 x 480 (4:3)"),     QStringLiteral("720 x 240 (3:1)"),
            QStringLiteral("720 x 288 (5:2)"),     QStringLiteral("720 x 480 (3:2)"),
            QStringLiteral("720 x 576 (5:4)"),     QStringLiteral("768 x 480 (8:5)"),
            QStringLiteral("768 x 576 (4:3)"),     QStringLiteral("800 x 600 (4:3)"),
            QStringLiteral("864 x 486 (16:9)"),    QStringLiteral("960 x 540 (16:9)"),
            QStringLiteral("1024 x 576 (16:9)"),   QStringLiteral("1024 x 600 (128:75)"),
            QStringLiteral("1024 x 768 (4:3)"),    QStringLiteral("1064 x 600 (133:75)"),
            QStringLiteral("1152 x 864 (4:3)"),    QStringLiteral("1280 x 720 (16:9)"),
            QStringLiteral("1280 x 768 (5:3)"),    QStringLiteral("1280 x 800 (8:5)"),
            QStringLiteral("1280 x 960 (4:3)"),    QStringLiteral("1280 x 1024 (5:4)"),
            QStringLiteral("1360 x 768 (85:48)"),  QStringLiteral("1400 x 1050 (4:3)"),
            QStringLiteral("1440 x 900 (8:5)"),    QStringLiteral("1440 x 1080 (4:3)"),
            QStringLiteral("1680 x 1050 (8:5)"),   QStringLiteral("1920 x 1080 (16:9)"),
            QStringLiteral("640 x 1136 (iPhone5)"), QStringLiteral("750 x 1334 (iPhone6)"),
            QStringLiteral("1242 x 2208 (iPhone6p)")};
}

QSize ZvTypicalResolutions::Parse(const QString& entry)
{
    // Leading blanks, a number, blanks, "x", blanks, a number: what "%d x %d" reads.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)\\s*x\\s*(\\d+)"));
    // The pattern is tied to the start only, so "1280 x 720 (16:9)" gives 1280 and 720 and the
    // rest is ignored. A sign or a capital X does not match.
    const QRegularExpressionMatch m = pattern.match(entry);
    if (!m.hasMatch())
        return QSize();
    bool okWidth = false;
    bool okHeight = false;
    const int width = m.captured(1).toInt(&okWidth);
    const int height = m.captured(2).toInt(&okHeight);
    // A number too large for an int, such as 3000000000, fails in toInt(). Zero needs its own
    // test, because QSize(0, 480) counts as valid in Qt, while the QSize() returned here does not.
    if (!okWidth || !okHeight || width <= 0 || height <= 0)
        return QSize();
    return QSize(width, height);
}
