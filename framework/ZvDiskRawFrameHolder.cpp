/*
 * Keeps a raw frame's header in memory and its bytes in a file shared with other records. Writing
 * returns the offset for the next record, and reading rebuilds a full frame from the saved header
 * and the bytes at the saved offset. The record that reaches the file's size limit removes the
 * file when it is destroyed.
 */
#include "framework/ZvDiskRawFrameHolder.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"

#include <algorithm>
#include <cstdio>

ZvDiskRawFrameHolder::~ZvDiskRawFrameHolder()
{
    if (!m_bLastInFile)
        return;
    ZVLOG_INFO("delete file : %s", m_strPath.constData());
    std::remove(m_strPath.constData());
}

int64_t ZvDiskRawFrameHolder::SetSharedRawFrame(const CFrameHolder& frame, FILE* file, const QByteArray& path,
                                                int64_t offset, int64_t fileLimit)
{
    m_strPath = path;
    m_llFileOffset = offset;
    m_iMediaType = frame.m_iMediaType;
    // A header copy can carry a length with null data; such a frame counts as 0 bytes here.
    m_iLength = frame.m_pData ? std::max(frame.m_iLength, 0) : 0;
    m_uiTimestamp = frame.m_uiTimestamp;
    m_iWidth = frame.m_iWidth;
    m_iHeight = frame.m_iHeight;
    m_iPictureKind = frame.m_iPictureKind;
    m_iPixelFormat = frame.m_iPixelFormat;
    m_iAudioChannels = frame.m_iAudioChannels;
    m_iSampleRate = frame.m_iSampleRate;
    m_iSampleBits = frame.m_iSampleBits;
    m_iReadOffset = frame.m_iReadOffset;
    m_iChannel = int32_t(frame.m_llChannel);

    // Held separately because a failed write zeroes m_iLength, while the returned offset still
    // moves on by the full length.
    const int32_t length = m_iLength;
    if (length > 0) {
        // One write of the whole frame, then a flush: the reader uses a stream of its own and
        // must find every byte of a frame it is told about, even the last one written.
        const bool written = std::fwrite(frame.m_pData, size_t(length), 1, file) == 1 && std::fflush(file) == 0;
        if (!written) {
            ZVLOG_WARNING_REPEATED("fwrite failed : %d", length);
            m_iLength = 0;
            m_bWriteFailed = true;
        }
    }
    // The limit is tested after the write, so the last frame may pass it: offset 900 plus 200
    // bytes with a limit of 1000 marks this record and returns 1100.
    if (offset + length >= fileLimit) {
        ZVLOG_WARNING("end : %u", unsigned(offset + length));
        m_bLastInFile = true;
    }
    return offset + length;
}

bool ZvDiskRawFrameHolder::ReadRawFrame(ZvFrameHolder& out, FILE* file, int64_t& readOffset)
{
    out = CreateFrameHolder();
    out->m_iMediaType = m_iMediaType;
    out->AllocData(m_iLength);
    out->m_uiTimestamp = m_uiTimestamp;
    out->m_iWidth = m_iWidth;
    out->m_iHeight = m_iHeight;
    out->m_iPictureKind = m_iPictureKind;
    out->m_iAudioChannels = m_iAudioChannels;
    out->m_iSampleRate = m_iSampleRate;
    out->m_iSampleBits = m_iSampleBits;
    out->m_iReadOffset = m_iReadOffset;
    out->m_llChannel = m_iChannel;
    out->m_iPixelFormat = m_iPixelFormat;
    // A record without bytes, including one whose write failed, gives a frame with header fields
    // only and counts as success.
    if (m_iLength <= 0) {
        readOffset = m_llFileOffset;
        return true;
    }

    bool whole = true;
    // Records read in sequence need no seek: after 100 bytes at offset 0, readOffset is 100, which
    // is where the next record starts.
    if (readOffset != m_llFileOffset && fseeko(file, off_t(m_llFileOffset), SEEK_SET) != 0)
        whole = false;
    if (whole)
        whole = std::fread(out->m_pData, 1, size_t(m_iLength), file) == size_t(m_iLength);
    if (!whole) {
        // The stream's position is no longer known: the next read seeks.
        std::clearerr(file);
        readOffset = -1;
        ZVLOG_WARNING_REPEATED("read short : %s at %lld, %d bytes", m_strPath.constData(), (long long)m_llFileOffset,
                      m_iLength);
        // The frame in out may be only partly filled at this point, so callers must go by the
        // result and not by the handle.
        return false;
    }
    readOffset = m_llFileOffset + m_iLength;
    return true;
}
