// The socket client's file download against a loopback HTTP server that records the request and
// answers with a script: a large body goes to disk block by block as it arrives; every way a
// transfer can fail (cut off, an error page, a stalled server, a full disk...) is reported and
// leaves no file of its own, keeping an earlier file of the same name; names from outside that
// would leave the download folder are refused before any connection.
#include "service/JW_HttpClient.h"

#include "core/ZvIniConfig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/ScriptedTcpServer.h"
#include "tests/support/TempFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <vector>

using zvtest::ScriptedTcpServer;

namespace {

// The bytes of the generated package at `offset`: no block repeats another.
QByteArray PackageBytes(qint64 offset, int size)
{
    QByteArray block(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i) {
        const quint64 at = quint64(offset + i);
        block[i] = char((at * 2654435761u) >> 13 ^ (at >> 16));
    }
    return block;
}

struct Progress {
    struct Call {
        int finished;
        double fraction;
        qint64 onDisk;   // bytes in the download folder when the call came
    };
    QString folder;
    std::vector<Call> calls;

    // The package may be written to a file without a name (O_TMPFILE) until it is whole: the
    // bytes on disk are those of the files this process holds open in the folder.
    static qint64 BytesOpenIn(const QString& folder)
    {
        qint64 bytes = 0;
        for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::Files)) {
            if (QFile::symLinkTarget(fd.filePath()).startsWith(folder + QLatin1Char('/')))
                bytes += QFileInfo(fd.filePath()).size();
        }
        return bytes;
    }
    static void Record(void* user, int finished, double fraction)
    {
        auto* self = static_cast<Progress*>(user);
        self->calls.push_back({finished, fraction, BytesOpenIn(self->folder)});
    }
    int Finished() const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.finished;
        return n;
    }
};

class HttpDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(program.Path().toStdString());
        progress.folder = program.FilePath("download");
    }
    void TearDown() override { SetExeDirectoryForTesting(std::string()); }

    static std::string Url(quint16 port, const std::string& path)
    {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
    QString Target(const QString& name) const { return program.FilePath("download/" + name); }
    QStringList DownloadFiles() const
    {
        return QDir(program.FilePath("download")).entryList(QDir::Files | QDir::Hidden);
    }
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    void WriteEarlierPackage(const QString& name)
    {
        QDir().mkpath(program.FilePath("download"));
        QFile file(Target(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the package downloaded before");
    }

    zvtest::TempFolder program;
    Progress progress;
};

} // namespace

TEST_F(HttpDownloadTest, ALargeBodyGoesToDiskAsItArrives)
{
    const qint64 size = 48 * 1024 * 1024 + 123;   // far beyond what a reply may hold in memory
    ScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                               QByteArray::number(size) + "\r\n\r\n"}},
                             {size, &PackageBytes});

    ASSERT_EQ(JW_HttpDownload(Url(server.Port(), "/UpdateServer/setup-6.0.0.516.bin"), 20000, &Progress::Record,
                              &progress),
              0);

    // The request is the client's GET text.
    ASSERT_TRUE(server.WaitUntilEnded(1));
    EXPECT_EQ(server.Received()[0].toStdString(),
              "GET /UpdateServer/setup-6.0.0.516.bin HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
                  "\r\nConnection: keep-alive\r\n\r\n");
    // Every block was on disk when its progress came, and the progress rose to 1 before the end.
    ASSERT_GE(progress.calls.size(), 2u);
    double last = 0;
    for (size_t i = 0; i + 1 < progress.calls.size(); ++i) {
        const Progress::Call& c = progress.calls[i];
        ASSERT_EQ(c.finished, 0);
        ASSERT_GT(c.fraction, last);
        ASSERT_EQ(c.onDisk, qint64(c.fraction * double(size) + 0.5)) << "call " << i;
        last = c.fraction;
    }
    EXPECT_DOUBLE_EQ(last, 1.0);
    EXPECT_EQ(progress.calls.back().finished, 1);
    EXPECT_DOUBLE_EQ(progress.calls.back().fraction, 1.0);

    // The file is the package, byte for byte, and nothing else is left in the folder.
    EXPECT_EQ(DownloadFiles(), QStringList("setup-6.0.0.516.bin"));
    QFile file(Target("setup-6.0.0.516.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_EQ(file.size(), size);
    QCryptographicHash written(QCryptographicHash::Sha256);
    QCryptographicHash expected(QCryptographicHash::Sha256);
    for (qint64 at = 0; at < size; at += 1 << 20) {
        const QByteArray block = file.read(1 << 20);
        written.addData(block);
        expected.addData(PackageBytes(at, block.size()));
    }
    EXPECT_EQ(written.result(), expected.result());
}

TEST_F(HttpDownloadTest, BodiesOfEveryFramingAndNameAreTakenWhole)
{
    struct Case {
        const char* name;
        std::string path;
        QList<QByteArray> pieces;
        bool keepOpen;
        const char* file;
        QByteArray content;
    } cases[] = {
        {"whole body in the head's block, server keeps the connection", "/a/pkg.bin",
         {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\npackage"}, true, "pkg.bin", "package"},
        {"chunked", "/pkg2.bin",
         {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\npack\r\n", "3\r\nage\r\n0\r\n\r\n"}, true,
         "pkg2.bin", "package"},
        {"split at every seam, lower-case length", "/pkg3.bin",
         {"HTTP/1.1 20", "0 OK\r\ncontent-length: 7\r\n", "\r\npa", "cka", "ge"}, false, "pkg3.bin", "package"},
        {"more bytes than announced", "/pkg4.bin",
         {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\npackage"}, true, "pkg4.bin", "pack"},
        {"empty body", "/empty.bin", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, true, "empty.bin", ""},
        {"query is no part of the name, escapes decoded", "/dl/%E5%AE%89%E8%A3%85%20v6.bin?sign=a/b",
         {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"}, false, "安装 v6.bin", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.calls.clear();
        ScriptedTcpServer server({c.pieces, c.keepOpen});
        EXPECT_EQ(JW_HttpDownload(Url(server.Port(), c.path), 5000, &Progress::Record, &progress), 0);
        EXPECT_EQ(Read(Target(QString::fromUtf8(c.file))), c.content);
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(progress.Finished(), 1);
        EXPECT_EQ(progress.calls.back().finished, 1);
        EXPECT_DOUBLE_EQ(progress.calls.back().fraction, 1.0);
    }
}

TEST_F(HttpDownloadTest, AFailedTransferIsReportedAndLeavesNoFile)
{
    struct Case {
        const char* name;
        QList<QByteArray> pieces;
        bool keepOpen;
    } cases[] = {
        {"cut off half-way", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", QByteArray(500, 'x')}, false},
        {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 9\r\n\r\nnot found"}, true},
        {"server error", {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\n\r\nboom"}, true},
        {"stalls in the body", {"HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", QByteArray(500, 'x')}, true},
        {"never answers", {}, true},
        {"ended only by the close", {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\npackage"}, false},
        {"closed at once", {}, false},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n"}, true},
        {"chunk framing broken", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\npack\r\n"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        progress.calls.clear();
        WriteEarlierPackage("setup.bin");
        ScriptedTcpServer server({c.pieces, c.keepOpen});
        // A stalled server is given up after the time-out without data.
        EXPECT_EQ(JW_HttpDownload(Url(server.Port(), "/setup.bin"), 400, &Progress::Record, &progress), -1);
        ASSERT_FALSE(progress.calls.empty());
        EXPECT_EQ(progress.Finished(), 1);
        EXPECT_EQ(progress.calls.back().finished, 1);
        EXPECT_DOUBLE_EQ(progress.calls.back().fraction, 0.0);
        EXPECT_EQ(Read(Target("setup.bin")), "the package downloaded before");
        EXPECT_EQ(DownloadFiles(), QStringList("setup.bin"));
    }

    // A disk that fills up part-way.
    progress.calls.clear();
    ScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 1048576\r\n\r\n"}}, {1048576, &PackageBytes});
    int result = 0;
    {
        zvtest::FileSizeLimit disk(256 * 1024);
        result = JW_HttpDownload(Url(server.Port(), "/setup.bin"), 5000, &Progress::Record, &progress);
    }
    EXPECT_EQ(result, -1);
    ASSERT_FALSE(progress.calls.empty());
    EXPECT_EQ(progress.calls.back().finished, 1);
    EXPECT_DOUBLE_EQ(progress.calls.back().fraction, 0.0);
    EXPECT_EQ(Read(Target("setup.bin")), "the package downloaded before");
    EXPECT_EQ(DownloadFiles(), QStringList("setup.bin"));
}

TEST_F(HttpDownloadTest, NamesAndStartsThatCannotWorkFailBeforeAnyTransfer)
{
    ScriptedTcpServer server({{"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nabc"}});
    // A download folder that cannot be made: a file holds its name.
    {
        QFile blocker(program.FilePath("download"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(JW_HttpDownload(Url(server.Port(), "/a.bin"), 3000, &Progress::Record, &progress), -1);
    ASSERT_TRUE(QFile::remove(program.FilePath("download")));

    const std::string refused[] = {
        "/", "", "/dl/..", "/dl/%2e%2E", "/dl/.", "/dl/..%2Fconfig.ini", "/dl/%2Fetc%2Fpasswd", "/dl/a%00b",
    };
    for (const std::string& path : refused) {
        SCOPED_TRACE(path);
        EXPECT_EQ(JW_HttpDownload(Url(server.Port(), path), 3000, &Progress::Record, &progress), -1);
    }
    // Nothing was written anywhere for them.
    EXPECT_TRUE(QDir(program.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());

    // No time, nobody listening, a name that does not resolve.
    EXPECT_EQ(JW_HttpDownload(Url(server.Port(), "/a.bin"), 0, &Progress::Record, &progress), -1);
    EXPECT_EQ(JW_HttpDownload(Url(zvtest::LoopbackPort::Pick(), "/a.bin"), 2000, &Progress::Record, &progress), -1);
    EXPECT_EQ(JW_HttpDownload("http://no-such-host.invalid/a.bin", 2000, &Progress::Record, &progress), -1);

    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(server.Received().size(), 0);
    EXPECT_TRUE(DownloadFiles().isEmpty()) << DownloadFiles().join(' ').toStdString();

    // Without a progress callback the download still works.
    EXPECT_EQ(JW_HttpDownload(Url(server.Port(), "/a.bin"), 3000, nullptr, nullptr), 0);
    EXPECT_EQ(Read(Target("a.bin")), "abc");
}
