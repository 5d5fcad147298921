#pragma once
// File names and folders of the audio recordings (ZvAACFilter, ZvMp3Filter).
//
//   channel n (index below 13):  <folder>/<yyyyMMddHHmmss>_<index + 1><extension>
//   device (index 13 or more):   <folder>/<name><yyyyMMddHHmmss><extension>
//
// A device name comes from the system and becomes part of a file name: it can neither add
// folders nor leave the recording folder (separators and control characters become "_"), and it
// is shortened so the file name stays within the file system's 255 bytes.
//
// Thread safety: pure functions, any thread.
#include <QDateTime>
#include <QString>

class ZvAudioRecordPath {
public:
    static constexpr int kFirstDeviceIndex = 13;

    // Creates the folder (one level; its parent must exist) when it is missing. Logs
    // "Create audio_record path failer....." when it cannot; false then.
    static bool EnsureFolder(const QString& folder);
    // The recording's file path as above; "/" is put between folder and name unless the folder
    // already ends with one.
    static QString Build(const QString& folder, int index, const QString& name, const QString& extension,
                         const QDateTime& when);
    // The name made safe for use inside one file name (see above).
    static QString SafeName(const QString& name, int maxBytes = 200);
};
