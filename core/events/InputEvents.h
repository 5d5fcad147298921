#pragma once
// Event-bus payloads about channel sources, positions and local overlays.
//
// Plain value records: copyable, default-constructible, no behaviour. Numeric
// fields without a meaningful default start at 0 so that a copied or queued record
// never carries indeterminate values. The records the bus registers for queued
// delivery are listed in EventManager.cpp; SelectPgm, SelectPvm and FileChange are
// not registered and can only travel over direct connections.
#include <QPoint>
#include <QString>
#include <QtGlobal>

namespace InputEvents {

struct FileOpen {
    int nChannel = 0;
    QString strFile;
    bool bPlay = false;
};

struct FilePlayTime {
    int nChannel = 0;
    QString strFile;
    int nState = 0;
    qint64 llPosition = 0;
    qint64 llDuration = 0;
};

struct FileClose {
    int nChannel = 0;
    QString strFile;
};

struct FilePause {
    int nChannel = 0;
    QString strFile;
    bool bPause = false;
};

struct FilePlaySpeed {
    int nChannel = 0;
    float fSpeed = 0.0f;
};

struct FileSeek {
    int nChannel = 0;
    QString strFile;
    int nPosition = 0;
};

struct FileSeekTimesTamp {
    int nChannel = 0;
    QString strFile;
    qint64 llTimestamp = 0;
};

struct FileNext10Second {
    int nChannel = 0;
    QString strFile;
};

struct FilePrev10Second {
    int nChannel = 0;
    QString strFile;
};

struct FileNextOneFrame {
    int nChannel = 0;
    QString strFile;
};

struct FilePrevOneFrame {
    int nChannel = 0;
    QString strFile;
};

struct DeviceOpen {
    int nChannel = 0;
    QString strVideoDevice;
    QString strAudioDevice;
    QString strVideoFormat;
    QString strAudioFormat;
    int nWidth = 0;
    int nHeight = 0;
    int nFrameRate = 0;
};

struct BlackMagicOpen {
    int nChannel = 0;
    QString strDevice;
    QString strDisplayMode;
    int nDeviceIndex = 0;
};

struct DeviceClose {
    int nChannel = 0;
};

// A position and size chosen in a position dialog. (nType, nIndex) identify the
// owner the record is meant for: 0 a corner-logo page (nIndex = its panel number),
// 1 a picture-in-picture corner button (nIndex = corner 0..3) or the clock page
// (nIndex 1), 9 the fusion compositor of the keying workspace (nIndex -1).
// dbX, dbY and dbSize are fractions of the picture, 0 to 1.
struct CChangeSizeInfo {
    int nType = 0;
    int nIndex = 0;
    double dbX = 0.0;
    double dbY = 0.0;
    double dbSize = 0.0;
};

struct ImageOpen {
    int nChannel = 0;
    QString strPath;
};

struct ImageClose {
    int nChannel = 0;
    QString strPath;
};

struct UrlOperateParam {
    int nChannel = 0;
    QString strUrl;
    bool bAudioOnly = false;
    bool bPrivate = false;
    bool bPlay = false;
    qint64 llBufferTime = 0;
};

struct VideoDeinterlace {
    int nChannel = 0;
    int nMode = 0;
};

// A remote guest that is, or came, online.
struct ZvRmoteInfo {
    quint64 nId = 0;      // guest id on the interactive server
    QString strName;
    QString strWatchUrl;  // where the guest's own stream can be watched
};

// A guest's answer to a link request; bAccepted false also when the guest hangs up.
struct ZvAPPConnectInfo {
    quint64 nId = 0;
    bool bAccepted = false;
};

// One local overlay (clock, subtitle or corner logo) for one bus. Senders fill
// nCGType, nWidth and nHeight before their first send; positions and sizes are in
// project pixels.
struct CLoaclCGInfo {
    int nCGType = 0;          // 0 clock, 1 subtitle, 2 corner logo
    bool bPGM = false;        // true: programme side, false: preview side
    bool bShow = true;        // false takes the overlay off that bus
    QPoint ptPos;             // top-left corner, (0, 0)
    QPoint ptEndPos;          // subtitle: where a moving subtitle ends, (0, 0)
    int nRepeat = 0;          // subtitle: repeat index (0 runs without end)
    int nDuration = 0;        // subtitle: travel time in seconds (sign ignored)
    int nAlignment = 0;       // subtitle: -1 moving, else a fixed place index
    int nCGIndex = 0;         // 0 the clock, 1..4 the corner-logo panels
    QString strFontName = QStringLiteral("宋体");
    int nFontSize = 12;
    QString strFontColor = QStringLiteral("#ffffff");
    bool bBold = true;
    bool bItalic = false;
    int nWidth = 0;
    int nHeight = 0;
    QString strPicPath;       // corner logo: picture file
    QString strText;          // subtitle: caption text
    int nClockType = 0;       // clock: format index
    // Carried with the record for peers that send the full layout; no receiver
    // reads them.
    bool bReserved = false;
    int nReserved1 = 0;
    int nReserved2 = 0;
};

// Not registered for queued delivery; nothing emits or receives them.
struct SelectPgm {};
struct SelectPvm {};
struct FileChange {};

}  // namespace InputEvents
