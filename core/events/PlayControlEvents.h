#pragma once
// Event-bus payloads of the clip player. Plain value records (see InputEvents.h
// for the conventions).
#include <QList>
#include <QString>
#include <QtGlobal>

namespace PlayControlEvents {

struct GetControlType {
    QString strName;
    int nType = 0;
};

// A channel strip announces the source it has just opened; every sender fills all
// three fields.
struct SetControlType {
    QString strName;          // path, address or device name; empty when none
    qint64 nChannel = 0;      // input channel number, 1..4
    int nSourceType = -1;     // source type code of the source descriptor; -1 none
};

// The command types of PlayControl::nType.
enum PlayControlType {
    PLAY_CONTROL_PLAY = 0,        // strFile, bPlay: play (true) or pause (false)
    PLAY_CONTROL_ADD_FILE = 1,    // strFile
    PLAY_CONTROL_DELETE_FILE = 2, // strFile
    PLAY_CONTROL_CLEAR = 3,
    PLAY_CONTROL_RATE = 4,        // dRate
    PLAY_CONTROL_PREVIOUS = 5,
    PLAY_CONTROL_NEXT = 6,
    PLAY_CONTROL_STOP = 7,
    PLAY_CONTROL_MODE = 8,        // bRepeat, bSingle, bList (list wins over single)
    PLAY_CONTROL_LIST = 9,        // strPlayList
    PLAY_CONTROL_SEEK = 10,       // dPosition, a fraction of the duration
    PLAY_CONTROL_OPEN_FILE = 11,  // strFile, bPlay true
};

// One clip-player command for one channel strip; strips act only on records whose
// nChannel is their own, so the -1 defaults address nobody.
struct PlayControl {
    qint64 nChannel = -1;
    int nType = -1;           // command type
    QString strFile;
    bool bPlay = true;
    bool bRepeat = false;
    double dRate = 1.0;
    bool bSingle = false;
    bool bList = false;
    double dPosition = 0.0;   // seek target, fraction of the duration (seek only)
    int nIndex = -1;          // position of strFile in the playlist; -1: find by path
    QList<QString> strPlayList;
};

}  // namespace PlayControlEvents
