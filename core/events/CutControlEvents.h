#pragma once
// Event-bus payloads for cuts, transitions and the programme delay. Plain value
// records (see InputEvents.h for the conventions).
#include <QString>
#include <QtGlobal>

namespace CutControlEvents {

// A bus change made by a channel strip. Fields a sender does not need stay 0.
struct HardCut {
    qint64 nBusIndex = 0;     // 0 programme, 5 preview
    QString strBusName;       // "PGM" or "PVM"
    int nChannel = 0;         // the channel now on that bus
    int nPrePgmChannel = 0;   // programme channel before the change
    int nPrePvmChannel = 0;   // preview channel before the change
};

// Starts a timed transition, moves a manual (T-bar) one, or shows / takes down the
// picture-in-picture. Fields a sender does not name stay 0.
struct AutoCutStart {
    int nTBarPos = 0;         // T-bar position in percent, 0..100 (with bTBar)
    bool bTBar = false;       // true: a T-bar step; false: a timed transition
    int nDuration = 0;        // timed transition length in ms
    int nEffectType = 0;      // 0 picture-in-picture, 1 stretch, 2 slide, 3 wipe, 4 dissolve
    int nEffectIndex = 0;     // the effect's variant; for picture-in-picture the layout
    float fPipX = 0.0f;       // picture-in-picture position and size, fractions of
    float fPipY = 0.0f;       // the programme picture
    float fPipSize = 0.0f;
    bool bStart = false;      // effect type 0: true shows, false takes it down
};

// Drops the running transition's effect.
struct AutoCutStop {};

struct DelayOpen {
    qint64 llDelay = 0;
};

struct DelayClose {
    int nIndex = 0;
};

struct FrontDelay {
    int nIndex = 0;
    int nDelay = 0;
    int nMode = 0;
    QString strName;
};

}  // namespace CutControlEvents
