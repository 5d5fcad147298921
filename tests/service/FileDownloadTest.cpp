// The update download from the stand-in's update server: the file it writes and
// the progress it reports, a stop part-way, and the names and servers it refuses.
#include "ServiceEventLog.h"
#include "ServiceFixture.h"

#include "service/ZvFileDownload.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QFileInfo>

using servicetest::ServiceEventLog;
using zvstandin::StandInScript;

namespace {

class FileDownloadTest : public servicetest::ServiceFixture {
protected:
    QString Url(const QString& path) const { return "http://" + standIn.HostPort() + path; }
    QString Target(const QString& name) const { return folder.FilePath("download/" + name); }
    // Waits for the end of the download; the reported results so far.
    QStringList Finish(const ServiceEventLog& events, int count = 1)
    {
        // EXPECT is used because gtest's ASSERT cannot return from a function with a result. After
        // a time-out the caller gets the shorter list and its comparison fails too; surplus
        // results are returned as well and so are noticed.
        EXPECT_TRUE(zvtest::WaitFor([&] { return events.Matching("finished").size() >= count; }, 20000));
        return events.Matching("finished");
    }
};

} // namespace

TEST_F(FileDownloadTest, WritesThePackageAndReportsProgress)
{
    QByteArray package;
    for (int i = 0; i < 700000; ++i)
        package += char(i * 7);
    standIn.Service().AddPackage("setup-6.0.0.516.bin", package);
    // Made before the download starts, so that no early signal is missed.
    ServiceEventLog events;
    ZvFileDownload download;
    download.fileDownload(Url("/download/setup-6.0.0.516.bin?sign=abc"));
    EXPECT_EQ(Finish(events), QStringList("finished 1"));
    EXPECT_EQ(download.TargetPath(), Target("setup-6.0.0.516.bin"));   // the query is no part of the name
    QFile file(Target("setup-6.0.0.516.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), package);
    const QStringList progress = events.Matching("progress");
    ASSERT_FALSE(progress.isEmpty());
    // One arg call fills both %1 markers, which gives "progress 700000 700000": everything
    // received out of the whole size.
    EXPECT_EQ(progress.last(), QStringLiteral("progress %1 %1").arg(package.size()));
    // Progress comes before the end.
    EXPECT_EQ(events.Events().last(), "finished 1");
}

TEST_F(FileDownloadTest, StoppingLeavesAnEmptyFileAndReportsFalse)
{
    standIn.Service().AddPackage("late.bin", QByteArray(1000, 'x'));
    StandInScript late;
    late.serviceReply = true;
    // Longer than the 20 seconds Finish waits, so the result can only come from the stop and not
    // from the answer.
    late.delayMs = 30000;
    standIn.Script("/download/late.bin", late);
    ServiceEventLog events;
    ZvFileDownload download;
    download.fileDownload(Url("/download/late.bin"));
    // The stop has to meet a request that is already with the server, otherwise it would test a
    // download that had not begun.
    ASSERT_TRUE(zvtest::WaitFor([&] { return standIn.Count("/download/late.bin") == 1; }, 10000));
    download.slotsStopDownload();
    EXPECT_EQ(Finish(events), QStringList("finished 0"));
    // The file is opened before any of the body arrives, so a stop at this point leaves it behind
    // with no content.
    EXPECT_TRUE(QFileInfo::exists(Target("late.bin")));
    EXPECT_EQ(QFileInfo(Target("late.bin")).size(), 0);
    download.slotsStopDownload();   // nothing running: nothing more reported
    // Delivers whatever is still queued, so that a second report would be in the log before it is
    // counted.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.Matching("finished").size(), 1);
}

TEST_F(FileDownloadTest, ANewDownloadStopsTheRunningOne)
{
    standIn.Service().AddPackage("a.bin", "first");
    standIn.Service().AddPackage("b.bin", "second");
    StandInScript late;
    late.serviceReply = true;
    late.delayMs = 30000;
    standIn.Script("/download/a.bin", late);
    ServiceEventLog events;
    ZvFileDownload download;
    download.fileDownload(Url("/download/a.bin"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return standIn.Count("/download/a.bin") == 1; }, 10000));
    download.fileDownload(Url("/download/b.bin"));
    // The stopped download reports its failure before the new one reports success, so a listener
    // sees two results from the one object.
    EXPECT_EQ(Finish(events, 2), QStringList({"finished 0", "finished 1"}));
    QFile file(Target("b.bin"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "second");
}

TEST_F(FileDownloadTest, RefusesWhatWouldNotEndAsAPackageInItsFolder)
{
    StandInScript silent;
    // The server takes the request and stays quiet, so this case ends through the time-out alone.
    silent.action = StandInScript::Silent;
    standIn.Script("/download/silent.bin", silent);
    struct Case {
        const char* name;
        // The encoded form %2E%2E stands for two dots, so the name has to be judged after
        // decoding.
        QString url;
        bool requested;   // reaches the server
    } cases[] = {
        {"no file name", Url("/download/"), false},
        {"dot", Url("/download/."), false},
        {"dot dot", Url("/download/.."), false},
        {"encoded dot dot", Url("/download/%2E%2E"), false},
        {"missing package", Url("/download/none.bin"), true},
        {"silent server", Url("/download/silent.bin"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The records add up over the cases, so each case compares with the number before it.
        const int before = standIn.Requests().size();
        ServiceEventLog events;
        ZvFileDownload download;
        // Keeps the wait for the silent server to half a second.
        download.SetTimeoutMs(500);
        download.fileDownload(c.url);
        EXPECT_EQ(Finish(events), QStringList("finished 0"));
        EXPECT_EQ(standIn.Requests().size() > before, c.requested);
    }
    // Only the two requests that went out opened a file, both in the download folder.
    EXPECT_EQ(QDir(folder.FilePath("download")).entryList(QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList({"none.bin", "silent.bin"}));
    // A name of two dots would lead to this folder, one level up; it still holds only its
    // config.ini.
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files), QStringList("config.ini"));
}

TEST_F(FileDownloadTest, ThePackagesSignatureComesBesideItAndAStaleOneGoes)
{
    standIn.Service().AddPackage("signed.bin", QByteArray(5000, 's'));
    // The signature is found under the package's name with .sig added.
    standIn.Service().AddPackage("signed.bin.sig", QByteArray(64, '\x01'));
    standIn.Service().AddPackage("plain.bin", QByteArray(5000, 'p'));
    // No download has made the folder yet, and the stale signature must lie there beforehand.
    QDir().mkpath(folder.FilePath("download"));
    QFile stale(Target("plain.bin.sig"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly) && stale.write("old") == 3);
    stale.close();
    ServiceEventLog events;
    ZvFileDownload download;
    download.fileDownload(Url("/download/signed.bin?v=2"));
    EXPECT_EQ(Finish(events), QStringList("finished 1"));
    // Read directly after "finished 1", so the signature has to be complete before the end is
    // reported.
    QFile sig(Target("signed.bin.sig"));
    ASSERT_TRUE(sig.open(QIODevice::ReadOnly));
    EXPECT_EQ(sig.readAll(), QByteArray(64, '\x01'));
    // The server has no signature: the download still ends well, and no old signature is left.
    download.fileDownload(Url("/download/plain.bin"));
    // The log still holds the first result, so two are awaited. A missing signature does not turn
    // the second into a failure.
    EXPECT_EQ(Finish(events, 2), QStringList({"finished 1", "finished 1"}));
    EXPECT_TRUE(QFileInfo::exists(Target("plain.bin")));
    EXPECT_FALSE(QFileInfo::exists(Target("plain.bin.sig")));
}
