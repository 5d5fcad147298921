#pragma once
// Event-bus payloads about titles, logos, clocks and fonts. Plain value records
// (see InputEvents.h for the conventions). AddClockFilter and DeleteClockFilter
// are not registered for queued delivery.
#include <QColor>
#include <QString>

namespace FlySceneEvents {

struct AddTitleFilter {
    QString strBusName;
    QString strName;
    QString strText;
    QString strFontName;
    int nFontSize = 0;
    int nPosX = 0;
    int nPosY = 0;
    QColor color;             // invalid until set
    QString strBackground;
    double dPosX = 0.0;
    double dPosY = 0.0;
    double dSpeed = 0.0;
    bool bRoll = false;
};

struct DeleteTitleFilter {
    QString strBusName;
    QString strName;
};

struct AddLogoFilter {
    QString strBusName;
    QString strName;
    QString strPicPath;
    int nPosX = 0;
    int nPosY = 0;
    int nWidth = 0;
    int nHeight = 0;
};

struct DeleteLogoFilter {
    QString strBusName;
    QString strName;
};

// Font of the on-air clock.
struct CFontInfo {
    QString strFontName = QStringLiteral("Consolas");
    bool bBold = true;
    bool bItalic = false;
    int nFontSize = 12;
    QString strFontColor = QStringLiteral("#FF0000");  // #rrggbb
};

// Not registered for queued delivery; nothing emits or receives them.
struct AddClockFilter {};
struct DeleteClockFilter {};

}  // namespace FlySceneEvents
