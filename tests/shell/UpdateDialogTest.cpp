// The update dialog with the real download against the stand-in's update server (loopback HTTP):
// from the offer through the download with its progress bar to the install, which starts only a
// package whose detached signature verifies against the configured key (keys made and packages
// signed at test time by the openssl tool), and the stop, ignore and close rules on the way.
#include "core/EventManager.h"
#include "core/events/VersionEvents.h"
#include "service/ZvFileDownload.h"
#include "shell/ZvCheckVersionDlg.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using zvstandin::StandInScript;
using zvtest::ToolProcess;

class UpdateDialogTest : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // The service worker's part: the bus requests drive the real download.
        EventManager* bus = EventManager::instance();
        m_links << QObject::connect(bus, &EventManager::inputBeginDownload, &download,
                                    [this](const QString& url) { download.fileDownload(url); })
                << QObject::connect(bus, &EventManager::stopDownload, &download,
                                    [this](bool) { download.slotsStopDownload(); });
        ZvCheckVersionDlg::SetApplicationExitForTesting([this](int code) { exits << code; });
    }
    void TearDown() override
    {
        ZvCheckVersionDlg::SetApplicationExitForTesting(nullptr);
        for (const auto& c : qAsConst(m_links))
            QObject::disconnect(c);
        ServiceFixture::TearDown();
    }

    // A new key of `kind` ("ed25519" or "rsa"): its private key file; its public key, as the
    // setting takes it, in *publicBase64.
    QString MakeKey(const QString& name, const QString& kind, QByteArray* publicBase64)
    {
        const QString key = folder.FilePath(name + ".pem");
        QStringList args{"genpkey", "-algorithm", kind == "rsa" ? "RSA" : "ed25519", "-out", key};
        if (kind == "rsa")
            args << "-pkeyopt" << "rsa_keygen_bits:2048";
        ToolProcess::RunChecked("openssl", args);
        *publicBase64 = ToolProcess::RunChecked("openssl", {"pkey", "-in", key, "-pubout", "-outform", "DER"})
                            .out.toBase64();
        return key;
    }
    // The detached signature of `data` with `key` of `kind`, as the publisher makes it.
    QByteArray Sign(const QByteArray& data, const QString& key, const QString& kind)
    {
        const QString in = folder.FilePath("to-sign.bin");
        const QString out = folder.FilePath("signature.bin");
        QFile file(in);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(data) == data.size());
        file.close();
        if (kind == "rsa")
            ToolProcess::RunChecked("openssl", {"dgst", "-sha256", "-sign", key, "-sigopt", "rsa_padding_mode:pss",
                                                "-sigopt", "rsa_pss_saltlen:digest", "-out", out, in});
        else
            ToolProcess::RunChecked("openssl", {"pkeyutl", "-sign", "-inkey", key, "-rawin", "-in", in, "-out", out});
        QFile sig(out);
        EXPECT_TRUE(sig.open(QIODevice::ReadOnly));
        return sig.readAll();
    }
    // An installer that leaves a mark when it runs, padded so the download reports progress.
    QByteArray Installer() const
    {
        return "#!/bin/sh\necho installed > '" + Marker().toUtf8() + "'\nexit 0\n" + QByteArray(300000, '#') + '\n';
    }
    QString Marker() const { return folder.FilePath("installed.txt"); }
    QString Url(const QString& name) const { return "http://" + standIn.HostPort() + "/download/" + name; }

    QPushButton* Left(ZvCheckVersionDlg& d) { return d.findChild<QPushButton*>("m_upgrade_btn"); }
    QPushButton* Right(ZvCheckVersionDlg& d) { return d.findChild<QPushButton*>("m_cancel_btn"); }
    QString Tips(ZvCheckVersionDlg& d) { return d.findChild<QLabel*>("m_tips")->text(); }
    QProgressBar* Progress(ZvCheckVersionDlg& d) { return d.findChild<QProgressBar*>("m_download_progress"); }

    ZvFileDownload download;
    QList<int> exits;
    QList<QMetaObject::Connection> m_links;
};

} // namespace

TEST_F(UpdateDialogTest, ASignedPackageIsDownloadedWithProgressAndStartedAndTheConsoleEnds)
{
    const struct {
        const char* kind;
        bool force;
    } cases[] = {{"ed25519", false}, {"rsa", false}, {"ed25519", true}};
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.force ? " forced" : ""));
        QFile::remove(Marker());
        exits.clear();
        QByteArray publicKey;
        const QString key = MakeKey(QStringLiteral("key%1").arg(round), c.kind, &publicKey);
        WriteConfig("update_public_key", publicKey);
        const QByteArray package = Installer();
        const QString name = QStringLiteral("ZVSetup-6.0.%1.run").arg(round++);
        standIn.Service().AddPackage(name, package);
        standIn.Service().AddPackage(name + ".sig", Sign(package, key, c.kind));

        ZvCheckVersionDlg dialog;
        dialog.SetDlgInfo("6.0.0.515", "6.0.0.516", "", Url(name) + "?token=abc", "修复若干问题", c.force);
        EXPECT_EQ(dialog.FileAddress(), folder.FilePath("download/" + name));   // the query is no part of it
        EXPECT_EQ(Tips(dialog), "当前版本：6.0.0.515, 检测到新版本:6.0.0.516");
        EXPECT_FALSE(Progress(dialog)->isVisibleTo(&dialog));
        QSignalSpy exitProject(EventManager::instance(), &EventManager::inputExitProject);
        Left(dialog)->click();
        EXPECT_EQ(Left(dialog)->text(), "正在下载");
        EXPECT_EQ(Right(dialog)->text(), "取消");
        EXPECT_EQ(Tips(dialog), "正在下载...");
        EXPECT_TRUE(Progress(dialog)->isVisibleTo(&dialog));
        if (c.force) {
            // A mandatory update installs itself once the package is in.
            ASSERT_TRUE(zvtest::WaitFor([&] { return QFileInfo::exists(Marker()); }, 20000));
            EXPECT_EQ(Left(dialog)->text(), "即将安装");
        } else {
            ASSERT_TRUE(zvtest::WaitFor([&] { return Left(dialog)->text() == "安装"; }, 20000));
            EXPECT_EQ(Tips(dialog), "下载完成");
            EXPECT_EQ(Progress(dialog)->maximum(), package.size());
            EXPECT_EQ(Progress(dialog)->value(), package.size());
            EXPECT_FALSE(QFileInfo::exists(Marker()));
            Left(dialog)->click();
            ASSERT_TRUE(zvtest::WaitFor([&] { return QFileInfo::exists(Marker()); }, 20000));
        }
        EXPECT_EQ(exits, QList<int>{0});
        EXPECT_EQ(exitProject.count(), 1);
    }
}

TEST_F(UpdateDialogTest, APackageThatFailsItsSignatureIsRefusedAndTheConsoleStays)
{
    QByteArray publicKey, otherPublic;
    const QString key = MakeKey("trusted", "ed25519", &publicKey);
    const QString other = MakeKey("other", "ed25519", &otherPublic);
    WriteConfig("update_public_key", publicKey);
    const QByteArray package = Installer();
    QByteArray tampered = package;
    tampered[tampered.size() - 2] = '!';
    const struct {
        const char* what;
        QByteArray served;
        QByteArray signature;   // empty: none on the server
        QString reason;
    } cases[] = {
        {"tampered", tampered, Sign(package, key, "ed25519"), "安装包签名校验失败"},
        {"unsigned", package, QByteArray(), "安装包没有签名"},
        {"signed by another key", package, Sign(package, other, "ed25519"), "安装包签名校验失败"},
        {"garbage signature", package, QByteArray(64, 'x'), "安装包签名校验失败"},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("refused-%1.run").arg(round++);
        standIn.Service().AddPackage(name, c.served);
        if (!c.signature.isEmpty())
            standIn.Service().AddPackage(name + ".sig", c.signature);
        ZvCheckVersionDlg dialog;
        dialog.SetDlgInfo("6.0.0.515", "6.0.0.516", "", Url(name), "", false);
        Left(dialog)->click();
        ASSERT_TRUE(zvtest::WaitFor([&] { return Left(dialog)->text() == "安装"; }, 20000));
        zvtest::MessageBoxAnswerer boxes;
        Left(dialog)->click();
        const QString refusal = "安装包未通过校验，已取消安装：" + c.reason;
        EXPECT_EQ(boxes.Texts(), QStringList(refusal));
        EXPECT_EQ(Tips(dialog), refusal);
        EXPECT_EQ(Left(dialog)->text(), "立即更新");   // it may be fetched again
        EXPECT_FALSE(QFileInfo::exists(dialog.FileAddress()));
        EXPECT_FALSE(QFileInfo::exists(Marker()));
        EXPECT_TRUE(exits.isEmpty());
    }
    // Without a key of its own the site trusts only the key shipped with the console.
    WriteConfig("update_public_key", "");
    standIn.Service().AddPackage("shipped.run", package);
    standIn.Service().AddPackage("shipped.run.sig", Sign(package, key, "ed25519"));
    ZvCheckVersionDlg dialog;
    dialog.SetDlgInfo("6.0.0.515", "6.0.0.516", "", Url("shipped.run"), "", true);
    zvtest::MessageBoxAnswerer boxes;
    Left(dialog)->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return boxes.Texts().size() == 1; }, 20000));
    EXPECT_EQ(boxes.Texts(), QStringList("安装包未通过校验，已取消安装：安装包签名校验失败"));
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(UpdateDialogTest, IgnoreStopAndCloseRules)
{
    standIn.Service().AddPackage("slow.run", Installer());
    StandInScript slow;
    slow.serviceReply = true;
    slow.delayMs = 30000;
    standIn.Script("/download/slow.run", slow);

    ZvCheckVersionDlg dialog;
    dialog.SetDlgInfo("6.0.0.515", "6.0.0.516", "6.0.0.1", Url("slow.run"), "", false);
    dialog.show();
    // "忽略" stores the offer and closes.
    Right(dialog)->click();
    EXPECT_EQ(ReadConfig("LastVersion"), "6.0.0.516");
    EXPECT_FALSE(dialog.isVisible());

    WriteConfig("LastVersion", "");
    dialog.show();
    Left(dialog)->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return standIn.Count("/download/slow.run") == 1; }, 10000));
    {
        // No closing while the package comes in.
        zvtest::MessageBoxAnswerer boxes;
        dialog.findChild<QPushButton*>("closePushButton")->click();
        EXPECT_EQ(boxes.Texts(), QStringList("正在下载，请安心等待..."));
        EXPECT_TRUE(dialog.isVisible());
    }
    // A report without a total leaves the bar as it is.
    const int before = Progress(dialog)->value();
    const int maximum = Progress(dialog)->maximum();
    emit EventManager::instance()->inputDownloadProgressInJavaServer({5, 0});
    EXPECT_EQ(Progress(dialog)->value(), before);
    EXPECT_EQ(Progress(dialog)->maximum(), maximum);

    // "取消" stops the download, stores the offer and offers the download again.
    QSignalSpy finished(EventManager::instance(), &EventManager::inputFinishedDownloadInServer);
    Right(dialog)->click();
    EXPECT_EQ(ReadConfig("LastVersion"), "6.0.0.516");
    ASSERT_TRUE(zvtest::WaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(Left(dialog)->text(), "立即更新");
    EXPECT_EQ(Right(dialog)->text(), "取消");
    EXPECT_EQ(Tips(dialog), "当前版本：6.0.0.515, 检测到新版本:6.0.0.516");
    EXPECT_TRUE(Progress(dialog)->isVisible());
    // Stopped, the right button only stores the version; the close button closes.
    WriteConfig("LastVersion", "");
    Right(dialog)->click();
    EXPECT_EQ(ReadConfig("LastVersion"), "6.0.0.516");
    EXPECT_TRUE(dialog.isVisible());
    dialog.findChild<QPushButton*>("closePushButton")->click();
    EXPECT_FALSE(dialog.isVisible());
}
