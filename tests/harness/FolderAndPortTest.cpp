// The temporary folder goes away with its fixture and the port picker hands
// out ports that are free and reachable on loopback.
#include "tests/support/LoopbackPort.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>

#include <gtest/gtest.h>

using namespace zvtest;

TEST(TempFolderTest, HoldsFilesAndIsRemovedWithTheFixture)
{
    QString path;
    {
        // The inner block ends the folder's lifetime before the last check; path is declared
        // outside it, so the name outlives the folder.
        TempFolder dir;
        path = dir.Path();
        ASSERT_TRUE(QDir(path).exists());
        const QString nested = dir.SubFolder("a/b");
        QFile f(QDir(nested).filePath("x.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // Compares strings, so both ways of building the path must agree in form, separators
        // included.
        EXPECT_EQ(dir.FilePath("a/b/x.txt"), f.fileName());
        EXPECT_TRUE(QFile::exists(dir.FilePath("a/b/x.txt")));
    }
    EXPECT_FALSE(QDir(path).exists());
}

TEST(LoopbackPortTest, PickedPortIsFreeAndAcceptsOnceListenedOn)
{
    const quint16 port = LoopbackPort::Pick();
    ASSERT_GT(port, 0);
    // Nothing listens yet, so the probe must fail. It turns true only while the server below
    // listens, which ties its answer to that listener.
    EXPECT_FALSE(LoopbackPort::Accepts(port));
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port)) << server.errorString().toStdString();
    EXPECT_TRUE(LoopbackPort::Accepts(port));
    server.close();
    EXPECT_FALSE(LoopbackPort::Accepts(port));
}
