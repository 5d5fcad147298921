/*
 * Queues raw frames first in, first out, with their data in temporary files and only a small
 * holder per frame in memory. Enqueue appends to the open write file until a holder is marked last
 * in its file; the next frame then opens another. Dequeue follows the same marks, keeping one read
 * stream open from a file's first frame to its last. Both do their file work under the one mutex
 * that guards all the queue's state, so a slow disk in one holds up the other.
 */
#include "framework/ZvShareDiskRawFrameQueue.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "platform/ZvClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>

namespace {

// A name that is taken is tried again with the clock value counted up, this many times.
constexpr int kNameAttempts = 1000;

} // namespace

// A limit of zero or less becomes 1, so the holders are always given a positive one.
ZvShareDiskRawFrameQueue::ZvShareDiskRawFrameQueue(const QString& folder, int64_t fileLimit)
    : m_strFolder(ResolveFolder(folder)), m_llFileLimit(fileLimit > 0 ? fileLimit : 1)
{
}

ZvShareDiskRawFrameQueue::~ZvShareDiskRawFrameQueue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearLocked();
}

QString ZvShareDiskRawFrameQueue::ResolveFolder(const QString& folder)
{
    // An empty folder stays empty instead of becoming the program's directory: OpenWriteFile then
    // refuses to write and RemoveLeftoverFiles does nothing.
    if (folder.isEmpty() || QDir::isAbsolutePath(folder))
        return folder;
    return QDir(QString::fromStdString(GetExeDirectory())).filePath(folder);
}

bool ZvShareDiskRawFrameQueue::IsTemporaryFileName(const QString& fileName)
{
    // Must match the names OpenWriteFile builds: clock value, media type, channel. Only the
    // channel may be negative, as in 5000_1_-1.tmp.
    static const QRegularExpression pattern(QStringLiteral("^\\d+_\\d+_-?\\d+\\.tmp$"));
    return pattern.match(fileName).hasMatch();
}

// Goes by name alone and knows of no queue: files a live queue in this folder still uses match as
// well, so call it before one starts writing there. Returns how many files were really deleted.
int ZvShareDiskRawFrameQueue::RemoveLeftoverFiles(const QString& folder)
{
    const QString resolved = ResolveFolder(folder);
    if (resolved.isEmpty())
        return 0;
    QDir dir(resolved);
    int removed = 0;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!IsTemporaryFileName(info.fileName()) || info.isSymLink())
            continue;
        if (QFile::remove(info.absoluteFilePath())) {
            ZVLOG_INFO("delete file : %s", QFile::encodeName(info.absoluteFilePath()).constData());
            ++removed;
        }
    }
    return removed;
}

// Called with m_mutex held and no write file open. The first frame's media type and channel name
// the file, whatever frames follow it.
bool ZvShareDiskRawFrameQueue::OpenWriteFile(const CFrameHolder& first)
{
    const QByteArray suffix = QByteArray("_") + QByteArray::number(first.m_iMediaType) + "_" +
                              QByteArray::number(qlonglong(first.m_llChannel)) + ".tmp";
    uint32_t tick = platform::timeGetTime();
    QByteArray path;
    if (!m_strFolder.isEmpty() && QDir().mkpath(m_strFolder)) {
        const QByteArray folder = QFile::encodeName(QDir::cleanPath(m_strFolder));
        for (int attempt = 0; attempt < kNameAttempts; ++attempt, ++tick) {
            path = folder + "/" + QByteArray::number(tick) + suffix;
            // "x": a name that exists (a file of this queue still being read, or anything else)
            // is never opened over.
            m_pWriteFile = std::fopen(path.constData(), "wbx");
            // Only a taken name is worth another try: with 5000 taken, 5001 is next. Any other
            // error, such as a full disk, would come back for each name.
            if (m_pWriteFile || errno != EEXIST)
                break;
        }
    } else {
        // Nothing is opened here; the path is built only for the log message below.
        path = QFile::encodeName(QDir(m_strFolder).filePath(QString::number(tick))) + suffix;
    }
    if (!m_pWriteFile) {
        ZVLOG_INFO("open wb file: %s failed", path.constData());
        return false;
    }
    m_strWritePath = path;
    m_llWriteOffset = 0;
    return true;
}

void ZvShareDiskRawFrameQueue::CloseWriteFile()
{
    if (m_pWriteFile)
        std::fclose(m_pWriteFile);
    m_pWriteFile = nullptr;
}

bool ZvShareDiskRawFrameQueue::Enqueue(const ZvFrameHolder& frame)
{
    if (!frame)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto holder = std::make_shared<ZvDiskRawFrameHolder>();
    if (!m_pWriteFile && !OpenWriteFile(*frame))
        return false;
    // The holder writes the frame at the offset given and returns the offset for the next one,
    // which is kept for the following call.
    m_llWriteOffset = holder->SetSharedRawFrame(*frame, m_pWriteFile, m_strWritePath, m_llWriteOffset, m_llFileLimit);
    // After a failed write the stream's position no longer matches the offsets counted: the
    // file ends with this frame and the next one starts a new file.
    if (holder->IsWriteFailed())
        holder->SetLastInFile();
    if (holder->IsLastInFile()) {
        ZVLOG_INFO("write close file : %s", m_strWritePath.constData());
        CloseWriteFile();
    }
    m_llTotalBytes += holder->Length();
    // A frame whose write failed is queued too, although the result is false: its last-in-file
    // mark is what makes Dequeue close this file before it opens the next.
    m_holders.push_back(std::move(holder));
    return !m_holders.back()->IsWriteFailed();
}

// A null result means either an empty queue or a frame dropped because its file would not open;
// IsEmpty tells them apart.
ZvFrameHolder ZvShareDiskRawFrameQueue::Dequeue()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holders.empty())
        return ZvFrameHolder();
    std::shared_ptr<ZvDiskRawFrameHolder> holder = std::move(m_holders.front());
    m_holders.pop_front();
    m_llTotalBytes -= holder->Length();

    // A stream already open belongs to this holder's file, since it is closed at each file's last
    // frame.
    if (!m_pReadFile) {
        m_pReadFile = std::fopen(holder->Path().constData(), "rb");
        if (!m_pReadFile) {
            ZVLOG_INFO("open rb file: %s failed", holder->Path().constData());
            // Never read from a stream that is not there: the frame is dropped. When it ended
            // its file, the holder's release deletes whatever is left of the file.
            return ZvFrameHolder();
        }
        m_llReadOffset = -1; // the first read seeks to the frame
    }
    ZvFrameHolder frame;
    holder->ReadRawFrame(frame, m_pReadFile, m_llReadOffset);
    // The stream is closed while the local holder still lives; the holder deletes the file only
    // when it is released on return.
    if (holder->IsLastInFile()) {
        ZVLOG_INFO("read close file : %s", holder->Path().constData());
        std::fclose(m_pReadFile);
        m_pReadFile = nullptr;
    }
    return frame;
}

uint32_t ZvShareDiskRawFrameQueue::Span()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_holders.size() < 2)
        return 0;
    // As uint32_t the difference survives a wrap of the clock: front 4294967290 and back 10 give
    // 16.
    return m_holders.back()->Timestamp() - m_holders.front()->Timestamp();
}

// Callers hold m_mutex, except that nothing else may be using the queue at destruction. The read
// stream goes first, so that it is closed before the holders delete its file.
void ZvShareDiskRawFrameQueue::ClearLocked()
{
    m_llTotalBytes = 0;
    if (m_pReadFile)
        std::fclose(m_pReadFile);
    m_pReadFile = nullptr;
    // Holders that end their files delete them as they go, oldest first.
    while (!m_holders.empty())
        m_holders.pop_front();
    // A file still open for writing has no holder marked last yet, so no holder would delete it;
    // it is removed here.
    if (m_pWriteFile) {
        CloseWriteFile();
        std::remove(m_strWritePath.constData());
    }
    m_strWritePath.clear();
}

void ZvShareDiskRawFrameQueue::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ClearLocked();
}

int32_t ZvShareDiskRawFrameQueue::Count()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return int32_t(m_holders.size());
}

int64_t ZvShareDiskRawFrameQueue::TotalBytes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_llTotalBytes;
}

bool ZvShareDiskRawFrameQueue::IsEmpty()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holders.empty();
}

uint32_t ZvShareDiskRawFrameQueue::FrontTimestamp()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_holders.empty() ? 0 : m_holders.front()->Timestamp();
}

void ZvShareDiskRawFrameQueue::SetFolder(const QString& folder)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Queued frames are discarded, not moved, so files from the old folder never mix with those of
    // the new one.
    ClearLocked();
    m_strFolder = ResolveFolder(folder);
}

QString ZvShareDiskRawFrameQueue::Folder()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_strFolder;
}

QString ZvShareDiskRawFrameQueue::WritePath()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_strWritePath keeps its value after the file is closed, so the open stream decides whether
    // there is a path to report.
    return m_pWriteFile ? QFile::decodeName(m_strWritePath) : QString();
}
