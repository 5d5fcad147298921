// The disk-backed frame queue: frames written back to back into temporary files, read back in
// order with their header, files closed at the size limit and deleted once read or cleared, and
// what happens when a file cannot be made, written or opened again.
#include "framework/ZvShareDiskRawFrameQueue.h"

#include "core/ZvLogging.h"
#include "platform/ZvClock.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

// A frame whose bytes are a pattern of its seed, so any mix-up of data shows.
ZvFrameHolder Frame(int32_t mediaType, int32_t length, uint32_t timestamp, int64_t channel, uint8_t seed)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = mediaType;
    f->m_uiTimestamp = timestamp;
    f->m_llChannel = channel;
    f->AllocData(length);
    for (int32_t i = 0; i < length; ++i)
        f->m_pData[i] = uint8_t(seed + i * 7);
    return f;
}

std::vector<uint8_t> Bytes(const ZvFrameHolder& f)
{
    return f && f->m_pData ? std::vector<uint8_t>(f->m_pData, f->m_pData + f->m_iLength) : std::vector<uint8_t>();
}

// The files of a folder: name -> size.
std::map<QString, qint64> Files(const QString& folder)
{
    std::map<QString, qint64> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files))
        files[info.fileName()] = info.size();
    return files;
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DiskFrameQueueTest : public ::testing::Test {
protected:
    zvtest::TempFolder folder{QStringLiteral("zv-diskqueue")};
    platform::ManualClock clock{950};
    platform::ScopedTestClock useClock{&clock};
};

TEST_F(DiskFrameQueueTest, PicturesGoBackToBackIntoOneFileAndComeBackWithTheirHeader)
{
    ZvShareDiskRawFrameQueue queue(folder.Path());
    EXPECT_TRUE(Files(folder.Path()).empty()) << "nothing is made on disk before the first frame";

    constexpr int32_t kPicture = 1382400; // 1280 x 720 YUV420P
    std::vector<ZvFrameHolder> in;
    for (int k = 0; k < 3; ++k) {
        ZvFrameHolder f = Frame(ZV_MEDIA_VIDEO, kPicture, 1000 + 40 * k, 6, uint8_t(k * 50));
        f->m_iWidth = 1280;
        f->m_iHeight = 720;
        f->m_iPictureKind = ZV_PICTURE_YUV;
        f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
        f->m_bKeyFrame = true;      // not kept
        f->m_bDeinterlace = true;   // not kept
        f->m_llDuration = 5000;     // not kept
        ASSERT_TRUE(queue.Enqueue(f));
        in.push_back(f);
    }
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(queue.TotalBytes(), 3 * int64_t(kPicture));
    EXPECT_EQ(queue.Span(), 80u);
    EXPECT_EQ(queue.FrontTimestamp(), 1000u);

    // One file, named after the clock, the first frame's media type and channel, holding the
    // three pictures at offsets 0, 1,382,400 and 2,764,800.
    const auto files = Files(folder.Path());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.begin()->first, QStringLiteral("950_1_6.tmp"));
    EXPECT_EQ(files.begin()->second, 4147200);
    EXPECT_EQ(queue.WritePath(), QDir(folder.Path()).filePath(QStringLiteral("950_1_6.tmp")));
    const QByteArray onDisk = FileBytes(QDir(folder.Path()).filePath(files.begin()->first));
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(std::vector<uint8_t>(onDisk.begin() + k * kPicture, onDisk.begin() + (k + 1) * kPicture),
                  Bytes(in[k]))
            << "picture " << k;

    for (int k = 0; k < 3; ++k) {
        ZvFrameHolder out = queue.Dequeue();
        ASSERT_TRUE(out);
        EXPECT_NE(out.get(), in[k].get());
        EXPECT_EQ(Bytes(out), Bytes(in[k])) << "picture " << k;
        EXPECT_EQ(out->m_iMediaType, ZV_MEDIA_VIDEO);
        EXPECT_EQ(out->m_uiTimestamp, 1000u + 40 * k);
        EXPECT_EQ(out->m_iWidth, 1280);
        EXPECT_EQ(out->m_iHeight, 720);
        EXPECT_EQ(out->m_iPictureKind, ZV_PICTURE_YUV);
        EXPECT_EQ(out->m_iPixelFormat, ZV_PIXFMT_YUV420P);
        EXPECT_EQ(out->m_llChannel, 6);
        EXPECT_FALSE(out->m_bKeyFrame);
        EXPECT_FALSE(out->m_bDeinterlace);
        EXPECT_EQ(out->m_llDuration, -1);
    }
    EXPECT_FALSE(queue.Dequeue()) << "an empty queue gives an empty handle";
    EXPECT_EQ(queue.Span(), 0u);
    EXPECT_EQ(queue.FrontTimestamp(), 0u);
    EXPECT_EQ(queue.TotalBytes(), 0);
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(DiskFrameQueueTest, AudioKeepsItsFormatAndTheLowHalfOfItsChannel)
{
    ZvShareDiskRawFrameQueue queue(folder.Path());
    ZvFrameHolder pcm = Frame(ZV_MEDIA_AUDIO, 4096, 77, 0x100000002LL, 3);
    pcm->m_iAudioChannels = 2;
    pcm->m_iSampleRate = 48000;
    pcm->m_iSampleBits = 16;
    pcm->m_iReadOffset = 1024;
    ASSERT_TRUE(queue.Enqueue(pcm));
    EXPECT_EQ(queue.Span(), 0u) << "one frame spans nothing";
    ZvFrameHolder out = queue.Dequeue();
    ASSERT_TRUE(out);
    EXPECT_EQ(Bytes(out), Bytes(pcm));
    EXPECT_EQ(out->m_iMediaType, ZV_MEDIA_AUDIO);
    EXPECT_EQ(out->m_iAudioChannels, 2);
    EXPECT_EQ(out->m_iSampleRate, 48000);
    EXPECT_EQ(out->m_iSampleBits, 16);
    EXPECT_EQ(out->m_iReadOffset, 1024);
    EXPECT_EQ(out->m_llChannel, 2);
}

// A file is closed after the first frame whose end reaches the limit; the next frame opens a new
// file at offset 0, under a new name even when the clock has not moved. Each file goes as soon as
// its last frame has been read back.
TEST_F(DiskFrameQueueTest, FilesCloseAtTheLimitAndGoOnceRead)
{
    struct Case {
        const char* what;
        std::vector<int32_t> lengths;
        std::vector<qint64> fileSizes; // in the order the files were made
    };
    const Case cases[] = {
        {"an end exactly at the limit closes the file", {400, 600, 100}, {1000, 100}},
        {"one byte short keeps it open", {400, 599, 100}, {1099}},
        {"a frame larger than the limit fills a file alone", {1500, 10, 990, 5}, {1500, 1000, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::TempFolder dir(QStringLiteral("zv-diskqueue-limit"));
        ZvShareDiskRawFrameQueue queue(dir.Path(), 1000);
        std::vector<ZvFrameHolder> in;
        for (size_t k = 0; k < c.lengths.size(); ++k) {
            in.push_back(Frame(ZV_MEDIA_VIDEO, c.lengths[k], uint32_t(40 * k), 6, uint8_t(k + 1)));
            ASSERT_TRUE(queue.Enqueue(in.back()));
        }
        // The clock stands at 950 throughout: the names count up from it.
        auto files = Files(dir.Path());
        ASSERT_EQ(files.size(), c.fileSizes.size());
        for (size_t f = 0; f < c.fileSizes.size(); ++f)
            EXPECT_EQ(files[QStringLiteral("%1_1_6.tmp").arg(950 + f)], c.fileSizes[f]) << "file " << f;

        // Reading back: a closed file disappears with its last frame; the open one stays.
        for (size_t k = 0; k < in.size(); ++k) {
            EXPECT_EQ(Bytes(queue.Dequeue()), Bytes(in[k])) << "frame " << k;
            int64_t written = 0;
            size_t filesDone = 0;
            for (size_t j = 0; j <= k; ++j) {
                written += c.lengths[j];
                if (written >= 1000) {
                    ++filesDone;
                    written = 0;
                }
            }
            const size_t filesLeft = c.fileSizes.size() - filesDone;
            EXPECT_EQ(Files(dir.Path()).size(), filesLeft) << "after frame " << k;
        }
    }
}

TEST_F(DiskFrameQueueTest, ClearDeletesTheOpenFileAndEveryFileStillQueued)
{
    ZvShareDiskRawFrameQueue queue(folder.Path(), 1000);
    for (int k = 0; k < 7; ++k) // files of 1000, 1000, 1000 and an open one of 500
        ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 500, uint32_t(40 * k), 6, uint8_t(k))));
    ASSERT_EQ(Files(folder.Path()).size(), 4u);
    queue.Dequeue(); // the reader stands inside the first file
    queue.Clear();
    EXPECT_TRUE(Files(folder.Path()).empty());
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.TotalBytes(), 0);
    EXPECT_FALSE(queue.Dequeue());

    // The queue works on after a clear, and its destructor clears too.
    {
        ZvShareDiskRawFrameQueue other(folder.Path());
        ASSERT_TRUE(other.Enqueue(Frame(ZV_MEDIA_AUDIO, 100, 0, 0, 9)));
        ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 100, 0, 6, 9)));
        EXPECT_EQ(Files(folder.Path()).size(), 2u);
    }
    EXPECT_EQ(Files(folder.Path()).size(), 1u);
    EXPECT_EQ(Bytes(queue.Dequeue()), Bytes(Frame(ZV_MEDIA_VIDEO, 100, 0, 6, 9)));
    queue.SetFolder(folder.SubFolder(QStringLiteral("elsewhere")));
    EXPECT_TRUE(Files(folder.Path()).empty()) << "a new folder clears the queue";
}

TEST_F(DiskFrameQueueTest, ARelativeFolderLiesInTheProgramFolderAndLeftoversAreSwept)
{
    zvtest::ProgramLog log;
    const QString cache = QDir(log.ProgramFolder()).filePath(QStringLiteral("delaycache"));
    {
        ZvShareDiskRawFrameQueue queue(QStringLiteral("delaycache"));
        EXPECT_EQ(queue.Folder(), cache);
        ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 64, 0, 6, 1)));
        EXPECT_EQ(Files(cache).size(), 1u);
    }
    // What a crashed run leaves: files of the queue's form are swept, anything else stays.
    for (const char* name : {"123_1_6.tmp", "124_2_0.tmp", "125_1_-1.tmp", "notes.txt", "12_a_3.tmp", "9_1_6.tmpx"}) {
        QFile f(QDir(cache).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_EQ(ZvShareDiskRawFrameQueue::RemoveLeftoverFiles(QStringLiteral("delaycache")), 3);
    const auto left = Files(cache);
    EXPECT_EQ(left.size(), 3u);
    EXPECT_TRUE(left.count(QStringLiteral("notes.txt")));
    EXPECT_TRUE(left.count(QStringLiteral("12_a_3.tmp")));
    EXPECT_TRUE(left.count(QStringLiteral("9_1_6.tmpx")));
}

TEST_F(DiskFrameQueueTest, AFileThatCannotBeMadeLosesOnlyThatFrame)
{
    zvtest::ProgramLog log;
    QFile blocker(folder.FilePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder below a plain file can never be made.
    ZvShareDiskRawFrameQueue queue(folder.FilePath(QStringLiteral("plain-file/cache")));
    EXPECT_FALSE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 64, 0, 6, 1)));
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_FALSE(queue.Dequeue());
    EXPECT_EQ(log.Count(QStringLiteral("open wb file: ")), 1);

    // The next frame tries again: with a usable folder it is stored.
    queue.SetFolder(folder.Path());
    EXPECT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 64, 0, 6, 1)));
    EXPECT_EQ(queue.Count(), 1);
}

TEST_F(DiskFrameQueueTest, AFileGoneBeforeItIsReadGivesEmptyFramesNotARead)
{
    zvtest::ProgramLog log;
    ZvShareDiskRawFrameQueue queue(folder.Path(), 1000);
    for (int k = 0; k < 3; ++k) // 600 + 600 close the first file; the third opens the second
        ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_VIDEO, 600, uint32_t(40 * k), 6, uint8_t(k))));
    ASSERT_TRUE(QFile::remove(QDir(folder.Path()).filePath(QStringLiteral("950_1_6.tmp"))));

    EXPECT_FALSE(queue.Dequeue());
    EXPECT_FALSE(queue.Dequeue());
    EXPECT_EQ(log.Count(QStringLiteral("open rb file: ")), 2);
    // The frames of the next file come back whole.
    EXPECT_EQ(Bytes(queue.Dequeue()), Bytes(Frame(ZV_MEDIA_VIDEO, 600, 80, 6, 2)));
    EXPECT_TRUE(queue.IsEmpty());
}

TEST_F(DiskFrameQueueTest, AFailedWriteKeepsTheHeaderAndTheNextFrameStartsANewFile)
{
    zvtest::ProgramLog log;
    ZvShareDiskRawFrameQueue queue(folder.Path());
    {
        // The disk takes 64 KiB per file: the fifth frame of 16 KiB no longer fits.
        zvtest::FileSizeLimit full(64 * 1024);
        for (int k = 0; k < 4; ++k)
            ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_AUDIO, 16 * 1024, uint32_t(21 * k), 0, uint8_t(k))));
        EXPECT_FALSE(queue.Enqueue(Frame(ZV_MEDIA_AUDIO, 16 * 1024, 84, 0, 4)));
    }
    EXPECT_EQ(log.Count(QStringLiteral("fwrite failed : 16384"), ZV_LOG_WARNING), 1);
    EXPECT_TRUE(queue.WritePath().isEmpty()) << "the file that failed is closed";
    ASSERT_TRUE(queue.Enqueue(Frame(ZV_MEDIA_AUDIO, 16 * 1024, 105, 0, 5)));
    EXPECT_EQ(queue.Count(), 6);
    EXPECT_EQ(queue.TotalBytes(), 5 * 16 * 1024) << "the failed frame counts no bytes";
    EXPECT_EQ(Files(folder.Path()).size(), 2u);

    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(Bytes(queue.Dequeue()), Bytes(Frame(ZV_MEDIA_AUDIO, 16 * 1024, 0, 0, uint8_t(k)))) << "frame " << k;
    ZvFrameHolder failed = queue.Dequeue();
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->m_iLength, 0);
    EXPECT_EQ(failed->m_pData, nullptr);
    EXPECT_EQ(failed->m_uiTimestamp, 84u);
    EXPECT_EQ(failed->m_iMediaType, ZV_MEDIA_AUDIO);
    EXPECT_EQ(Files(folder.Path()).size(), 1u) << "the failed file goes with its last frame";
    EXPECT_EQ(Bytes(queue.Dequeue()), Bytes(Frame(ZV_MEDIA_AUDIO, 16 * 1024, 0, 0, 5)));
}

} // namespace
