#pragma once
// ZvRecordWriteFailure: how a file writer (programme, channel or sound recording) tells that its
// recording stopped because a write failed (the disk is full, the file may not grow, the device is
// gone): one WARNING line and one notice on the console's notice line (EventManager::NotifyMsg,
// kind 0), both naming the file and the reason. The writer calls it once, after it has closed the
// file and cut it back to its last whole write (CutBack).
//
// Thread safety: any thread (the notice is queued to the GUI thread by the event bus).
#include <QString>

#include <cstdint>

class ZvRecordWriteFailure {
public:
    // `recording` is the writer's filter name (e.g. "mp4-1"), `path` the file (or folder) that
    // could not be written, `reason` the system's error text; `keptSome` says whether anything
    // recorded before the failure stays in a file (a disk full before the first picture keeps none).
    static void Report(const QString& recording, const QString& path, const QString& reason, bool keptSome = true);
    // With the file closed after a failed write: cuts `path` back to `goodSize`, the end of its
    // last whole write (a write cut off leaves half a packet, which players report as damage), or
    // removes it when nothing past its head (`headSize` bytes) landed, as a head alone does not
    // play. Returns whether a file stays.
    static bool CutBack(const QString& path, int64_t goodSize, int64_t headSize = 0);
};
