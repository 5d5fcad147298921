#pragma once
// ZvDiskRawFrameHolder: what stays in memory of one frame whose data a ZvShareDiskRawFrameQueue
// wrote to a temporary file: where the data lies (file, offset, length) and the frame's header
// fields. A frame read back carries these fields; every other field of CFrameHolder (key-frame
// flag, media duration, deinterlace request...) has its default.
//
// The holder of the frame that ended its file ("last in file") deletes that file when it goes,
// which is after every earlier frame of the file has been read back (frames are read in the
// order they were written) or when the queue is cleared.
//
// Threads: no locking of its own; the owning queue calls it under the queue's lock.
#include "framework/CFrameHolder.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>

class ZvDiskRawFrameHolder {
public:
    // A file is closed after the first frame whose end offset reaches this many bytes (1 GiB).
    static constexpr int64_t kDefaultFileLimit = int64_t(1) << 30;

    ZvDiskRawFrameHolder() = default;
    virtual ~ZvDiskRawFrameHolder();
    ZvDiskRawFrameHolder(const ZvDiskRawFrameHolder&) = delete;
    ZvDiskRawFrameHolder& operator=(const ZvDiskRawFrameHolder&) = delete;

    // Copies the frame's header, writes its data to `file` (positioned at `offset`) in one write
    // and flushes it, so that a reader on another stream finds every byte. Returns
    // offset + length. A failed write logs "fwrite failed : %d", sets the length to 0 and marks
    // the write failed; the caller then closes the file (see IsWriteFailed). When the end offset
    // reaches `fileLimit` the holder becomes last in file.
    int64_t SetSharedRawFrame(const CFrameHolder& frame, FILE* file, const QByteArray& path, int64_t offset,
                              int64_t fileLimit = kDefaultFileLimit);

    // Makes `out` a new frame with this header and the data read from `file`. `readOffset` is
    // where the stream stands (-1: unknown); the stream is moved only when it differs from the
    // holder's offset. After the read it is offset + length, or -1 when the read fell short; the
    // bytes not read stay zero. Returns whether every byte was read.
    bool ReadRawFrame(ZvFrameHolder& out, FILE* file, int64_t& readOffset);

    // Marks the holder as the one that ends its file (its destructor deletes the file).
    void SetLastInFile() { m_bLastInFile = true; }

    const QByteArray& Path() const { return m_strPath; }
    int64_t FileOffset() const { return m_llFileOffset; }
    bool IsLastInFile() const { return m_bLastInFile; }
    bool IsWriteFailed() const { return m_bWriteFailed; }
    int32_t MediaType() const { return m_iMediaType; }
    int32_t Length() const { return m_iLength; }
    uint32_t Timestamp() const { return m_uiTimestamp; }

private:
    QByteArray m_strPath;          // file holding the data (local 8-bit)
    int64_t m_llFileOffset = 0;    // byte position of the data in that file
    bool m_bLastInFile = false;    // the data ended its file: the file was closed after it
    bool m_bWriteFailed = false;
    int32_t m_iMediaType = ZV_MEDIA_NONE;
    int32_t m_iLength = 0;         // 0 after a failed write
    uint32_t m_uiTimestamp = 0;
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    int32_t m_iPictureKind = ZV_PICTURE_NONE;
    int32_t m_iPixelFormat = ZV_PIXFMT_DEFAULT;
    int32_t m_iAudioChannels = 0;
    int32_t m_iSampleRate = 0;
    int32_t m_iSampleBits = 0;
    int32_t m_iReadOffset = 0;
    int32_t m_iChannel = 0;        // low 32 bits of the frame's channel index
};
