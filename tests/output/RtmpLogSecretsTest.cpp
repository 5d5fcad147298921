// Stream keys and passwords stay out of the log: a push that connects, one that is refused and a
// speed test, with the program's real log files read back afterwards.
#include "LoopbackRtmpServer.h"
#include "ScopedPushProject.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "output/RtmpPubDetect.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/WaitFor.h"

#include <glog/logging.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace rtmptest;

namespace {

char kProgramPath[] = "/opt/zv/ZVCorvanta";

QString LogText(int severity)
{
    ZvFlushLogs();
    QFile file(QString::fromStdString(ZvLogFilePath(severity)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

TEST(RtmpLogSecretsTest, AddressesAreLoggedWithTheirKeysMasked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SetExeDirectoryForTesting(dir.path().toStdString());
    char* argv[] = {kProgramPath, nullptr};
    InitLogging(1, argv);

    ScopedPushProject project("enc1", 320, 240);
    LoopbackRtmpServer server;
    const QString keyed = server.Url("live", "sk-0123456789");
    {
        // Publishes with the key in the address, and with a user and password.
        ZvRtmpOutputFilter plain(1, keyed, "enc1", "", "", "");
        ASSERT_EQ(plain.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return plain.SendThread()->ConnectionState() == 0; }, 10000));
        plain.Stop();
        ZvRtmpOutputFilter login(2, server.Url("live", "sk-9876543210"), "enc1", "", "operator", "pw-secret-42");
        ASSERT_EQ(login.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return login.SendThread()->ConnectionState() == 0; }, 10000));
        login.Stop();
        // A refused line and a refused speed test.
        const QString refused = QString("rtmp://127.0.0.1:%1/live/sk-refused-55").arg(zvtest::LoopbackPort::Pick());
        ZvRtmpOutputFilter down(3, refused, "enc1", "", "", "");
        ASSERT_EQ(down.Start(), 0);
        ASSERT_TRUE(zvtest::WaitFor([&] { return LogText(1).contains("connect failed"); }, 10000));
        down.Stop();
        // (With one packet to send: an empty test stream is refused before any connection.)
        static const uint8_t kSlice[] = {0, 0, 0, 1, 0x65, 0x88};
        CdnTestPacket packet;
        packet.size = sizeof(kSlice);
        packet.data = kSlice;
        RtmpPubDetect test(refused.toStdString(), 2);
        EXPECT_EQ(test.start(refused.toStdString(), {&packet}), -5);
    }
    const QString text = LogText(1);

    // Back to stderr before the folder goes.
    FLAGS_logtostderr = true;
    SetExeDirectoryForTesting(std::string());

    EXPECT_TRUE(text.contains("reconnect succ, " + server.Url("live", "****"))) << text.toStdString();
    EXPECT_TRUE(text.contains("connect failed, rtmp://127.0.0.1:")) << text.toStdString();
    for (const char* secret : {"sk-0123456789", "sk-9876543210", "pw-secret-42", "sk-refused-55"})
        EXPECT_FALSE(text.contains(secret)) << secret;
}
