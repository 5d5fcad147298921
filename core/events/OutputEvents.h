#pragma once
// Event-bus payloads about outputs and encoders. Plain value records (see
// InputEvents.h for the conventions).
#include <QString>
#include <QtGlobal>

namespace OutputEvents {

// Asks the main window to stop the graphics-card output; the value is not read.
struct DisplayCardStop {
    int nIndex = 0;
};

// Every sound-card output whose device name matches (re)opens its output.
struct SoundCardStart {
    QString strDeviceName;
    int nDelay = 0;   // frames an output lets wait before it drops incoming ones
};

// Every sound-card output whose device name matches closes its output.
struct SoundCardStop {
    QString strDeviceName;
};

// State of one output line's encoders.
struct EncodeStauts {
    int index = 0;           // output line (encoder configuration) index
    bool mp4On = false;      // the line's MP4 recording runs
    bool rtmpOn = false;     // the line's live push runs
    QString settingName;     // encoder setting the output uses
};

// Sent by an MP4 recording once it has opened its output.
struct MP4EncodeInfo {
    int index = 0;    // encoder configuration index
    int width = 0;    // recorded picture size
    int height = 0;
    QString path;     // recording folder (not the file)
};

// Connection figures of an RTMP send thread.
struct RtmpConnectInfo {
    int iIndex = 0;            // push index, from 0
    int iReconnectCount = 0;   // connect attempts since the last reset
    qint64 llSendBytes = 0;    // bytes sent since the last reset
};

}  // namespace OutputEvents
