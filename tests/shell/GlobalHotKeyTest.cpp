// Global hot keys: the key and modifier tables and identifiers, and real presses on a private X
// server (Xvfb) typed by xdotool into a child process that holds the console's three hot keys.
#include "platform/ZvX11HotKeys.h"
#include "shell/MyGlobalShortCut.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

using namespace zvtest;

TEST(GlobalHotKeyTest, KeysModifiersAndIdentifiers)
{
    const struct {
        const char* sequence;
        quint32 vk, mask, id;
    } cases[] = {
        {"Ctrl+Alt+Esc", 0x1B, 3, 0x18},
        {"Ctrl+Up", 0x26, 2, 0x24},
        {"Ctrl+Down", 0x28, 2, 0x2A},
        {"Ctrl+A, Ctrl+B", 0x41, 2, 0x43}, // only the first chord
        {"Shift+Meta+F12", 0x7B, 12, 0x77},
        {"Alt+Print", 0x2A, 1, 0x2B},      // VK_PRINT, not VK_SNAPSHOT
        {"Ctrl+,", 0x6C, 2, 0x6E},         // VK_SEPARATOR
        {"Ctrl+[", 0, 2, 2},               // outside the table: virtual key 0
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Offscreen there is no X server: the shortcut exists, registers nothing, never fires.
        MyGlobalShortCut s{QString::fromLatin1(c.sequence)};
        EXPECT_EQ(s.NativeKey(), c.vk) << c.sequence;
        EXPECT_EQ(s.NativeModifiers(), c.mask) << c.sequence;
        EXPECT_EQ(MyGlobalShortCut::HotKeyId(s.NativeKey(), s.NativeModifiers()), c.id) << c.sequence;
        EXPECT_FALSE(s.IsRegistered());
    }
    // The keypad bit is part of the key, not a modifier: a keypad key has no virtual key.
    EXPECT_EQ(MyGlobalShortCut::ToNativeKey(Qt::KeypadModifier | Qt::Key_1), 0u);
    EXPECT_EQ(MyGlobalShortCut::ToNativeKey(Qt::Key_F24), 0x87u);
    EXPECT_EQ(MyGlobalShortCut::ToNativeKey(Qt::Key_Backtab), 0x09u);
    // Two combinations can share an identifier.
    EXPECT_EQ(MyGlobalShortCut::HotKeyId(0x43, 0), MyGlobalShortCut::HotKeyId(0x41, MyGlobalShortCut::kModControl));

    // Every virtual key of the table has an X key, and the X key leads back to it.
    for (int key : {int(Qt::Key_Space), int(Qt::Key_Asterisk), int(Qt::Key_Plus), int(Qt::Key_Comma),
                    int(Qt::Key_Minus), int(Qt::Key_Slash), int(Qt::Key_0), int(Qt::Key_9), int(Qt::Key_A),
                    int(Qt::Key_Z), int(Qt::Key_Escape), int(Qt::Key_Tab), int(Qt::Key_Backspace),
                    int(Qt::Key_Return), int(Qt::Key_Insert), int(Qt::Key_Delete), int(Qt::Key_Pause),
                    int(Qt::Key_Print), int(Qt::Key_Clear), int(Qt::Key_Home), int(Qt::Key_End), int(Qt::Key_Left),
                    int(Qt::Key_Up), int(Qt::Key_Right), int(Qt::Key_Down), int(Qt::Key_PageUp),
                    int(Qt::Key_PageDown), int(Qt::Key_F1), int(Qt::Key_F24)}) {
        const quint32 vk = MyGlobalShortCut::ToNativeKey(key);
        const quint32 keysym = ZvX11HotKeys::KeysymOfVirtualKey(vk);
        EXPECT_NE(keysym, 0u) << std::hex << key;
        EXPECT_EQ(ZvX11HotKeys::VirtualKeyOfKeysym(keysym), vk) << std::hex << key;
    }
    for (quint32 mask = 0; mask < 16; ++mask)
        EXPECT_EQ(ZvX11HotKeys::MaskOfX11Modifiers(ZvX11HotKeys::X11ModifiersOfMask(mask) | 2 | 16), mask);
}

// The console's three hot keys in a process of their own on the X server of DISPLAY: prints
// "registered <esc> <up> <down>" (1 or 0 each), then one line per press, until its input closes.
ZV_CHILD_ENTRY(HoldHotKeys, args)
{
    Q_UNUSED(args);
    MyGlobalShortCut esc(QStringLiteral("Ctrl+Alt+Esc"));
    MyGlobalShortCut up(QStringLiteral("Ctrl+Up"));
    MyGlobalShortCut down(QStringLiteral("Ctrl+Down"));
    auto say = [](const char* line) {
        std::printf("%s\n", line);
        std::fflush(stdout);
    };
    QObject::connect(&esc, &MyGlobalShortCut::activated, [&] { say("activated esc"); });
    QObject::connect(&up, &MyGlobalShortCut::activated, [&] { say("activated up"); });
    QObject::connect(&down, &MyGlobalShortCut::activated, [&] { say("activated down"); });
    std::printf("registered %d %d %d\n", esc.IsRegistered(), up.IsRegistered(), down.IsRegistered());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [] { QCoreApplication::quit(); });
    return QCoreApplication::exec();
}

namespace {

struct HotKeyHolder {
    explicit HotKeyHolder(const XvfbServer& x)
    {
        process.setProcessEnvironment(x.ClientEnvironment());
        ChildEntry::Start(process, QStringLiteral("HoldHotKeys"), {});
    }
    QStringList Lines()
    {
        buffer += process.readAllStandardOutput();
        return QString::fromLatin1(buffer).split('\n', Qt::SkipEmptyParts);
    }
    // Generous: a helper process loading Qt on a busy machine can take many seconds to answer.
    bool WaitForLine(const QString& line, int count = 1)
    {
        return WaitFor([&] { return Lines().count(line) >= count; }, 60000);
    }
    ChildProcess process;
    QByteArray buffer;
};

} // namespace

TEST(GlobalHotKeyTest, PressesOnTheXServerFireTheirHotKeyOnce)
{
    XvfbServer x;
    x.Start();
    HotKeyHolder holder(x);
    ASSERT_TRUE(holder.WaitForLine(QStringLiteral("registered 1 1 1"))) << holder.Lines().join('|').toStdString();

    // Another program cannot take keys already held.
    HotKeyHolder second(x);
    ASSERT_TRUE(second.WaitForLine(QStringLiteral("registered 0 0 0"))) << second.Lines().join('|').toStdString();

    x.XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Escape")});
    ASSERT_TRUE(holder.WaitForLine(QStringLiteral("activated esc")));
    // A key nobody registered, then one that is: presses arrive in order, so by the time "up"
    // arrives, anything the first press or the stray key caused has arrived too.
    x.XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+Left"), QStringLiteral("ctrl+Up")});
    ASSERT_TRUE(holder.WaitForLine(QStringLiteral("activated up")));
    // NumLock on does not disable the keys.
    x.XdoTool({QStringLiteral("key"), QStringLiteral("Num_Lock"), QStringLiteral("ctrl+Down"), QStringLiteral("Num_Lock")});
    ASSERT_TRUE(holder.WaitForLine(QStringLiteral("activated down")));
    EXPECT_EQ(holder.Lines(), QStringList({QStringLiteral("registered 1 1 1"), QStringLiteral("activated esc"),
                                           QStringLiteral("activated up"), QStringLiteral("activated down")}));
    EXPECT_EQ(second.Lines(), QStringList({QStringLiteral("registered 0 0 0")}));

    // Once the holder ends, its keys are free for the next program.
    holder.process.closeWriteChannel();
    ASSERT_TRUE(holder.process.WaitForExit(10000));
    EXPECT_EQ(holder.process.exitCode(), 0);
    HotKeyHolder third(x);
    ASSERT_TRUE(third.WaitForLine(QStringLiteral("registered 1 1 1"))) << third.Lines().join('|').toStdString();
    x.XdoTool({QStringLiteral("key"), QStringLiteral("ctrl+alt+Escape")});
    ASSERT_TRUE(third.WaitForLine(QStringLiteral("activated esc")));
    second.process.closeWriteChannel();
    third.process.closeWriteChannel();
    EXPECT_TRUE(second.process.WaitForExit(10000));
    EXPECT_TRUE(third.process.WaitForExit(10000));
}
