// The client's small socket helpers on real loopback sockets (a listener that accepts and names
// both ends, datagrams both ways, a port that is taken, the handle that closes what it held) and
// its file-system and text helpers.
#include "service/JW_FileTextHelpers.h"
#include "service/JW_HttpClient.h"
#include "service/JW_SocketHelpers.h"
#include "service/SocketHandle.h"

#include "tests/support/TempFolder.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>

namespace {

// Reading the descriptor flags changes nothing and fails for a closed number. The answer holds
// only until another descriptor is opened, since the system may hand the same number out again.
bool IsOpen(int fd)
{
    return fcntl(fd, F_GETFD) != -1;
}

// True when poll reports an event within the time given; a timeout (0) or a failed poll (-1) gives
// false. An error or hang-up on the socket counts as an event too.
bool Readable(int fd, int timeoutMs = 10000)
{
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, timeoutMs) == 1;
}

} // namespace

TEST(SocketHelpers, AListenerAcceptsAndNamesBothEnds)
{
    // Port 0 lets the system pick a free port, so the test cannot clash with a fixed one. The
    // number chosen is then read back with GetLocalAddress.
    SocketHandle listener(CreateListenSocket(0, "127.0.0.1"));
    ASSERT_GE(listener.get(), 0);
    std::string address;
    int port = 0;
    ASSERT_EQ(GetLocalAddress(listener.get(), address, port), 0);
    EXPECT_EQ(address, "127.0.0.1");
    ASSERT_GT(port, 0);

    // A non-blocking connect may still be under way when the handle comes back. The system
    // completes it from the listen queue, so it does not have to wait for the accept below.
    SocketHandle client(ConnectTcpNonBlocking("127.0.0.1", port, false));
    ASSERT_GE(client.get(), 0);
    std::string peer;
    int peerPort = 0;
    SocketHandle accepted(AcceptConnection(listener.get(), &peer, &peerPort));
    ASSERT_GE(accepted.get(), 0);
    std::string clientAddress;
    int clientPort = 0;
    ASSERT_EQ(GetLocalAddress(client.get(), clientAddress, clientPort), 0);
    // The client's port is picked by the system, so there is no constant to compare with. The
    // accepted side must name exactly what the client reports as its own end.
    EXPECT_EQ(peer, clientAddress);
    EXPECT_EQ(peerPort, clientPort);
    std::string far;
    int farPort = 0;
    ASSERT_EQ(GetPeerAddress(client.get(), far, farPort), 0);
    EXPECT_EQ(far, "127.0.0.1");
    EXPECT_EQ(farPort, port);

    // The port is taken while the listener holds it: a second one cannot have it.
    EXPECT_EQ(CreateListenSocket(port, "127.0.0.1"), -1);
    // Kept as a plain number, not in a SocketHandle: BindAndListen closes it on failure, and a
    // handle would then close the same number a second time.
    const int extra = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(extra, 0);
    EXPECT_EQ(BindAndListen(extra, "127.0.0.1", port), -1);
    EXPECT_FALSE(IsOpen(extra)) << "a failed listen closes its socket";
    // No dotted address, no port: nothing is bound.
    EXPECT_EQ(CreateListenSocket(0, "localhost"), -1);
    // 70000 is above the largest port, 65535. Cut to 16 bits it would turn into 4464 and might
    // bind, so the range has to be checked before the conversion.
    EXPECT_EQ(CreateListenSocket(70000), -1);
    // An unconnected socket has no peer.
    SocketHandle lone(CreateUdpSocket());
    EXPECT_EQ(GetPeerAddress(lone.get(), far, farPort), -1);
}

TEST(SocketHelpers, DatagramsTravelBothWays)
{
    SocketHandle a(CreateUdpSocket());
    SocketHandle b(CreateUdpSocket());
    ASSERT_GE(a.get(), 0);
    ASSERT_GE(b.get(), 0);
    // Both sockets are bound before anything is sent, so each has a port the other can be given or
    // compared with.
    ASSERT_EQ(BindSocket(a.get(), "127.0.0.1", 0), 0);
    ASSERT_EQ(BindSocket(b.get(), "", 0), 0);   // any address
    std::string address;
    int portA = 0;
    int portB = 0;
    ASSERT_EQ(GetLocalAddress(a.get(), address, portA), 0);
    ASSERT_EQ(GetLocalAddress(b.get(), address, portB), 0);
    EXPECT_EQ(address, "0.0.0.0");

    ASSERT_EQ(SendDatagram(b.get(), "hello", 5, "127.0.0.1", portA), 5);
    // Waiting first bounds the test at ten seconds if the datagram is lost, and the receive works
    // whether or not the socket blocks.
    ASSERT_TRUE(Readable(a.get()));
    char buffer[16] = {};
    std::string from;
    int fromPort = 0;
    ASSERT_EQ(ReceiveDatagram(a.get(), buffer, sizeof buffer, &from, &fromPort), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, portB);

    // The answer goes back where the datagram came from; a longer one is cut to the buffer.
    ASSERT_EQ(SendDatagram(a.get(), "0123456789", 10, from, fromPort), 10);
    ASSERT_TRUE(Readable(b.get()));
    char small[4] = {};
    // The sender's address and port may be left out. The result is the number of bytes copied, 4,
    // not the 10 that were sent; the other six are dropped with the datagram.
    EXPECT_EQ(ReceiveDatagram(b.get(), small, sizeof small), 4);
    EXPECT_EQ(std::string(small, 4), "0123");
    EXPECT_EQ(SendDatagram(a.get(), "x", 1, "not an address", portB), -1);
}

TEST(SocketHelpers, TheHandleClosesWhatItHeld)
{
    const int first = CreateUdpSocket();
    const int second = CreateUdpSocket();
    {
        SocketHandle handle(first);
        // Closing the old socket before storing the new one would, without a check for equal
        // numbers, leave the handle holding a closed socket.
        handle = first;   // the same socket again: kept open
        EXPECT_TRUE(IsOpen(first));
        handle = second;
        EXPECT_FALSE(IsOpen(first));
        EXPECT_EQ(handle.get(), second);
        // Releasing hands the number back and leaves -1 behind, so neither the next assignment nor
        // the end of the block may close it.
        EXPECT_EQ(handle.release(), second);
        EXPECT_EQ(handle.get(), -1);
        handle = CreateUdpSocket();
    }
    // The handle is gone and last held a different socket. This one has belonged to the test since
    // release, which is why it is closed by hand.
    EXPECT_TRUE(IsOpen(second));
    close(second);
}

TEST(FileTextHelpers, TextsPathsAndExistence)
{
    // Digits are a subset of the alphanumeric texts, so "0123" passes both. An empty text passes
    // neither, and letters or numerals outside ASCII do not count.
    struct Case {
        const char* text;
        bool alnum;
        bool digits;
    } texts[] = {
        {"abcXYZ019", true, false}, {"0123", true, true}, {"", false, false},
        {"12 3", false, false},     {"a-b", false, false}, {"一二", false, false},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsAlphaNumericText(c.text), c.alnum);
        EXPECT_EQ(IsDigitText(c.text), c.digits);
    }

    // One trailing separator of either kind is removed, not a run of them: "a//" becomes "a/", and
    // a lone "/" becomes empty.
    struct PathCase {
        const char* path;
        const char* backslashed;
        const char* trimmed;
    } paths[] = {
        {"a/b/c/", "a\\b\\c\\", "a/b/c"}, {"a\\b\\", "a\\b\\", "a\\b"}, {"a//", "a\\\\", "a/"},
        {"/", "\\", ""},                   {"", "", ""},
    };
    for (const PathCase& c : paths) {
        SCOPED_TRACE(c.path);
        std::string p = c.path;
        ToBackslashes(p);
        EXPECT_EQ(p, c.backslashed);
        // Both helpers edit the string in place, so it is reset here; otherwise the trimming would
        // be tested on the backslashed text.
        p = c.path;
        RemoveTrailingSlash(p);
        EXPECT_EQ(p, c.trimmed);
    }

    zvtest::TempFolder dir;
    const std::string folder = dir.SubFolder("sub").toStdString();
    const std::string file = dir.FilePath("file.txt").toStdString();
    QFile f(QString::fromStdString(file));
    // Opening for writing creates the file, and it stays empty. The path called missing is only
    // composed, never created.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const std::string missing = dir.FilePath("missing").toStdString();
    EXPECT_TRUE(PathExists(folder) && PathExists(file));
    EXPECT_FALSE(PathExists(missing) || PathExists(""));
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileExists(folder) || FileExists(missing));
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_FALSE(DirectoryExists(file) || DirectoryExists(missing));
}

TEST(FileTextHelpers, ClipboardProcessAndTime)
{
    // The clipboard belongs to QGuiApplication, so the test program must have one running. The
    // Chinese text shows that the bytes are taken as UTF-8.
    ASSERT_EQ(CopyTextToClipboard("推流地址 rtmp://example/live"), 0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("推流地址 rtmp://example/live"));
    EXPECT_EQ(CurrentProcessId(), static_cast<unsigned long>(getpid()));
    // Two readings bracket the call, so a second that ticks over in between cannot fail the test.
    // mktime treats the fields as local time and may adjust them, hence the non-const variable.
    const std::time_t before = std::time(nullptr);
    std::tm now = CurrentLocalTime();
    const std::time_t after = std::time(nullptr);
    const std::time_t read = mktime(&now);
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
}
