#pragma once
// ZVCGBorderSetting: the guide rectangle of the CG editing canvas, kept in
// "config.ini" (group "config") and read directly by the canvas.
//
// LeftWidth is the inset from the left and from the right edge, TopWidth from
// the top and from the bottom edge. BackColour is stored with the others and
// drawn by nothing. Plain value, GUI thread.
#include <QColor>

struct ZVCGBorderSetting {
    bool isLine = true;
    int LeftWidth = 10;
    int TopWidth = 10;
    int LineWidth = 2;
    QColor BackColour = QColor(QStringLiteral("#000000"));
    QColor LineColour = QColor(QStringLiteral("#ff0000"));
};
