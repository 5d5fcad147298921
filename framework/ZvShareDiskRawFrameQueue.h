#pragma once
// ZvShareDiskRawFrameQueue: a first-in first-out queue of frames whose data lives in temporary
// files instead of memory, so that minutes of uncompressed programme can be held (the delay
// filter keeps its pictures and its audio in two of these on the folder chosen for a delay on
// disk). Only a small ZvDiskRawFrameHolder per frame stays in memory.
//
// Files: the data of the frames is appended back to back, without header or separators, to one
// file after another in the folder. A file is named "<clock>_<media type>_<channel>.tmp" after
// the millisecond clock when it is made and the first frame written into it (a name already in
// the folder is never reused: the clock value is counted up until the name is free). A file is
// closed after the first frame whose end offset reaches the file limit (1 GiB) and after a failed
// write; the next frame opens a new file. A file is deleted as soon as its last frame has been
// read back, and when the queue is cleared. The files are not meant for anything else and do not
// outlive the queue; RemoveLeftoverFiles sweeps what a crashed run left behind.
//
// A relative folder lies in the program's folder.
//
// Threads: every operation takes m_mutex for its whole run, file input and output included, so a
// producer and a consumer on different threads (the delay filter's input and its release thread)
// serialise on it. Reading and writing use separate streams, so a file may be read while it is
// still being written. m_mutex is a leaf lock.
#include "framework/CFrameHolder.h"
#include "framework/ZvDiskRawFrameHolder.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>

class ZvShareDiskRawFrameQueue {
public:
    // Nothing is created on disk yet. `fileLimit` is the size after which a file is closed.
    explicit ZvShareDiskRawFrameQueue(const QString& folder,
                                      int64_t fileLimit = ZvDiskRawFrameHolder::kDefaultFileLimit);
    virtual ~ZvShareDiskRawFrameQueue(); // Clear
    ZvShareDiskRawFrameQueue(const ZvShareDiskRawFrameQueue&) = delete;
    ZvShareDiskRawFrameQueue& operator=(const ZvShareDiskRawFrameQueue&) = delete;

    // Stores the frame's data on disk and queues its holder. Returns false when the data could
    // not be stored: the file could not be made ("open wb file: %s failed"; the frame is not
    // queued) or the write failed ("fwrite failed : %d"; the frame stays queued without data and
    // comes back as a frame with its header and no data). An empty handle is ignored (true).
    bool Enqueue(const ZvFrameHolder& frame);
    // The oldest frame read back, or an empty handle when the queue is empty or the frame's file
    // cannot be opened for reading ("open rb file: %s failed"; the frame is dropped).
    ZvFrameHolder Dequeue();
    // Newest minus oldest timestamp (32-bit arithmetic) with two frames or more, else 0.
    uint32_t Span();
    // Drops every frame and deletes every temporary file of the queue.
    void Clear();
    int32_t Count();
    int64_t TotalBytes();
    bool IsEmpty();
    // Timestamp of the oldest frame; 0 when empty.
    uint32_t FrontTimestamp();
    // Clears the queue, then takes the new folder.
    void SetFolder(const QString& folder);
    QString Folder();
    // Path of the file being written (empty while none is open).
    QString WritePath();

    // The folder the queue uses for `folder`: itself when absolute, else below the program's folder.
    static QString ResolveFolder(const QString& folder);
    // Whether `fileName` has the form of a temporary file of this queue.
    static bool IsTemporaryFileName(const QString& fileName);
    // Deletes the temporary files a queue left in `folder` (a run that ended without clearing
    // its queues). Call it only while no queue uses the folder. Returns how many were deleted.
    static int RemoveLeftoverFiles(const QString& folder);

private:
    // Callers hold m_mutex.
    bool OpenWriteFile(const CFrameHolder& first);
    void CloseWriteFile();
    void ClearLocked();

    QString m_strFolder;                // resolved
    const int64_t m_llFileLimit;
    std::mutex m_mutex;                 // guards everything below
    int64_t m_llTotalBytes = 0;
    QByteArray m_strWritePath;
    FILE* m_pWriteFile = nullptr;       // "wb"
    int64_t m_llWriteOffset = 0;
    FILE* m_pReadFile = nullptr;        // "rb"
    int64_t m_llReadOffset = 0;
    std::deque<std::shared_ptr<ZvDiskRawFrameHolder>> m_holders; // oldest first
};
