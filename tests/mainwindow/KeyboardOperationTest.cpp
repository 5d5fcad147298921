// The main window operated from keyboards: its single-key shortcuts with the switch off and on,
// the hot-key slots, and the control keyboard opened and closed as devices come and go (a
// scripted HID device, and device events as the udev monitor delivers them).
#include "core/ZvIniConfig.h"
#include "tests/mainwindow/SwitchingFixture.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "shell/ZVDorrikKeyboardContrlProcess.h"
#include "tests/support/FakeHidDevice.h"
#include "settings/ZVKeyboardSetDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVTuneSubWidgetForPGM.h"

#include <QDir>
#include <QSettings>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QSignalSpy>

using namespace zvswitch;
using zvtest::FakeHidBackend;
using zvtest::FakeHidState;

namespace {

// What the window and the event bus announce, written as short texts.
class WindowLog : public QObject
{
public:
    // Every connection has this object as its context, so Qt drops it when the log is destroyed.
    // That matters for the event bus, which is a shared instance and would otherwise call into a
    // log that is gone.
    explicit WindowLog(ZVCorvanta& w)
    {
        EventManager* bus = EventManager::instance();
        connect(bus, &EventManager::SignalClearAllCG, this, [this] { log << QStringLiteral("clearCG"); });
        // Notices go to their own list, so a test that compares the log of a key press is not
        // disturbed by them. An entry reads type, colon, text, as in "0:导播键盘拔出".
        connect(bus, &EventManager::NotifyMsg, this, [this](const QString& text, int type) {
            notices << QStringLiteral("%1:%2").arg(type).arg(text);
        });
        // The signal's number is appended as it comes, also when it is negative: the End key's
        // record signal carries -1 and is logged as "record-1".
        connect(&w, &ZVCorvanta::signalSelectEffect, this, [this](int i) { log << QStringLiteral("effect%1").arg(i); });
        connect(&w, &ZVCorvanta::signalChannelRecord, this, [this](int i) { log << QStringLiteral("record%1").arg(i); });
        connect(&w, &ZVCorvanta::signalSubtitles, this, [this] { log << QStringLiteral("subtitles"); });
        connect(&w, &ZVCorvanta::signalSuperScripit, this, [this] { log << QStringLiteral("superscript"); });
        connect(&w, &ZVCorvanta::signalClock, this, [this] { log << QStringLiteral("clock"); });
        connect(&w, &ZVCorvanta::signalChangePgmVol, this, [this](int t) { log << QStringLiteral("pgmvol%1").arg(t); });
    }
    // Entries keep the order of the signals, so one comparison checks both what was announced and
    // in which order.
    QStringList log;
    QStringList notices;
};

// Runs the window against a scripted HID backend. A test lists devices in m_hid, either before
// Start() for a keyboard found at start-up or afterwards together with a device event, then queues
// input reports and watches the window, the lamps and the recorded calls.
class KeyboardOperationTest : public SwitchingWindow
{
protected:
    void SetUp() override
    {
        SwitchingWindow::SetUp();
        // The switch lives in the shared configuration, so it is set off before and after each
        // test. The tests count on this, because slotActivated() flips the switch and does not set
        // it to a given value.
        if (ZvMainConfiguration* cfg = main_configuration())
            cfg->SetShortcutEnabled(false);
        // A fresh state for each test, so that devices, calls and written reports of the previous
        // one cannot satisfy a check.
        m_hid = std::make_shared<FakeHidState>();
        // Must be set before Start(), since the window already looks for a keyboard while it
        // starts. The lambda holds its own share of the state, so each backend it makes works on
        // the same lists as the test.
        ZVCorvanta::SetKeyboardBackendForTesting(
            [hid = m_hid] { return std::make_unique<FakeHidBackend>(hid); });
    }
    void TearDown() override
    {
        // The fake stays installed until the base class has finished, and is taken out afterwards
        // because the setting is static and would reach the next test.
        SwitchingWindow::TearDown();
        ZVCorvanta::SetKeyboardBackendForTesting(nullptr);
        if (ZvMainConfiguration* cfg = main_configuration())
            cfg->SetShortcutEnabled(false);
    }
    // Presses `key`; true when the window kept the key from the default handling.
    static bool Press(ZVCorvanta& w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // sendEvent() delivers the event before it returns, so its accepted flag can be read at
        // once. A key that the window passes on to QWidget's default handling comes back ignored.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QCoreApplication::sendEvent(&w, &press);
        return press.isAccepted();
    }
    // A hidraw device folder as sysfs shows it, for vendor:product.
    QString SysfsDevice(const QString& name, const char* hidId)
    {
        // The folder is made under the test's own program folder, so no real device is needed.
        const QString path = m_program.FilePath(QStringLiteral("sys/") + name);
        QDir().mkpath(path + QStringLiteral("/device"));
        QFile uevent(path + QStringLiteral("/device/uevent"));
        EXPECT_TRUE(uevent.open(QIODevice::WriteOnly));
        // HID_ID is bus, vendor and product in hexadecimal: "0003:0000054C:00000001" is vendor
        // 054C, product 0001. The file is closed when the function returns, so the window reads
        // the complete text.
        uevent.write(QByteArray("DRIVER=hid-generic\nHID_ID=") + hidId + "\nHID_NAME=Keyboard\n");
        return path;
    }
    static ZvDeviceChange Change(const char* action, const QString& sysPath)
    {
        ZvDeviceChange c;
        c.action = QString::fromLatin1(action);
        c.subsystem = QStringLiteral("hidraw");
        c.sysPath = sysPath;
        // The node follows from the folder's last part: a path ending in "hidraw3" gives
        // "/dev/hidraw3", which matches the fake device made with Entry(..., 3).
        c.sysName = QFileInfo(sysPath).fileName();
        c.devNode = QStringLiteral("/dev/") + c.sysName;
        return c;
    }

    // Shared by the test and the backends the window creates: the test fills devices, reports and
    // openFails, and reads calls, written and openDevices.
    std::shared_ptr<FakeHidState> m_hid;
};

} // namespace

TEST_F(KeyboardOperationTest, TheKeyTableWorksOnlyWhileTheShortcutsAreOn)
{
    ZVCorvanta& w = Start(1, 2);
    WindowLog out(w);
    zvtest::MessageBoxAnswerer answers;
    ZvMainConfiguration* cfg = main_configuration();
    const auto ctrl = Qt::ControlModifier;
    const auto keypad = Qt::KeypadModifier;

    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        // Independent of the log: Ctrl+apostrophe clears the CG and is still passed on, while key
        // 5 is kept although nothing happens.
        bool kept;         // kept from the default handling
        const char* log;   // what the window announced
        // The rows run in order on one window and nothing is reset between them, so these are
        // running values. F3 moves PGM from 1 to 3 and key 4 moves PVW from 2 to 4, hence 3 and 4
        // in all later rows; a row inserted between them must carry the values of its place.
        int pgm, pvw;      // the buses afterwards
    };
    // Shortcuts off: only the CG-clear key acts; everything reaches the default handling.
    const Case off[] = {
        {Qt::Key_Space, {}, false, "", 1, 2},   {Qt::Key_Return, {}, false, "", 1, 2},
        {Qt::Key_3, {}, false, "", 1, 2},       {Qt::Key_F2, {}, false, "", 1, 2},
        {Qt::Key_5, {}, false, "", 1, 2},       {Qt::Key_F5, {}, false, "", 1, 2},
        {Qt::Key_B, {}, false, "", 1, 2},       {Qt::Key_Apostrophe, ctrl, false, "clearCG", 1, 2},
        {Qt::Key_QuoteDbl, Qt::ShiftModifier, false, "clearCG", 1, 2},
        {Qt::Key_Apostrophe, {}, false, "", 1, 2},
    };
    // Shortcuts on.
    const Case on[] = {
        {Qt::Key_F3, {}, true, "", 3, 2},               // F3: channel 3 to PGM
        {Qt::Key_F2, ctrl, true, "record1", 3, 2},      // Ctrl+F2 records, switches nothing
        {Qt::Key_4, {}, true, "", 3, 4},                // 4: channel 4 to PVW
        {Qt::Key_End, {}, true, "record-1", 3, 4},
        {Qt::Key_5, {}, true, "", 3, 4},                // swallowed
        {Qt::Key_F5, {}, true, "", 3, 4},
        {Qt::Key_C, {}, true, "", 3, 4},
        {Qt::Key_Semicolon, {}, true, "", 3, 4},
        {Qt::Key_Q, {}, false, "", 3, 4},               // not in the table: default handling
        {Qt::Key_Apostrophe, ctrl, false, "clearCG", 3, 4},
        {Qt::Key_B, {}, true, "effect2", 3, 4},
        {Qt::Key_Period, {}, true, "effect3", 3, 4},
        {Qt::Key_N, {}, true, "effect5", 3, 4},
        {Qt::Key_Slash, {}, true, "effect6", 3, 4},
        {Qt::Key_M, {}, true, "effect8", 3, 4},
        {Qt::Key_Comma, {}, true, "effect11", 3, 4},
        {Qt::Key_1, keypad, true, "subtitles", 3, 4},
        {Qt::Key_2, keypad, true, "superscript", 3, 4},
        {Qt::Key_3, keypad, true, "clock", 3, 4},
        {Qt::Key_Minus, keypad, true, "", 3, 4},        // black screen button
        {Qt::Key_Minus, {}, true, "", 3, 4},            // main-block minus: swallowed
    };
    // The buses are checked after every key, so one that switches a channel without announcing it
    // fails too.
    auto run = [&](const Case& c) {
        out.log.clear();
        EXPECT_EQ(Press(w, c.key, c.mods), c.kept) << std::hex << c.key;
        EXPECT_EQ(out.log.join(' '), QString::fromLatin1(c.log)) << std::hex << c.key;
        EXPECT_EQ(cfg->m_iPGMIndex.load(), c.pgm) << std::hex << c.key;
        EXPECT_EQ(cfg->m_iPVMIndex.load(), c.pvw) << std::hex << c.key;
    };
    for (const Case& c : off)
        run(c);
    // Turns the switch on, as it was off until here. Without it the second table would only test
    // the first case again, so the test stops if it fails.
    w.slotActivated();
    ASSERT_TRUE(cfg->IsShortcutEnabled());
    QSignalSpy blackScreen(w.ui.FTBpushButton, &QPushButton::clicked);
    for (const Case& c : on)
        run(c);
    // Both minus keys are kept and log nothing, so only the click count tells them apart: the
    // keypad's clicks the button once, the main block's does not.
    EXPECT_EQ(blackScreen.count(), 1);
    // The subtitle key reaches the subtitle page, whose list has nothing selected: its warning is
    // the only message.
    EXPECT_EQ(answers.Texts(), QStringList{QStringLiteral("没有选中字幕！")}) << answers.Texts().join('|').toStdString();
}

// Calls the slots directly, so no hot key has to be registered with the desktop.
TEST_F(KeyboardOperationTest, HotKeysSwitchTheShortcutsAndMoveTheProgrammeVolumeOnlyWhileOn)
{
    ZVCorvanta& w = Start(1, 2);
    WindowLog out(w);
    w.slotIncreasePgmVol();
    w.slotReducePgmVol();
    EXPECT_EQ(out.log, QStringList());
    w.slotActivated();
    w.slotIncreasePgmVol();
    w.slotReducePgmVol();
    w.slotActivated();
    w.slotIncreasePgmVol();
    // Of five volume calls only the two made while the switch was on arrive: raising sends 1 and
    // lowering sends 2.
    EXPECT_EQ(out.log, QStringList({"pgmvol1", "pgmvol2"}));
    EXPECT_EQ(out.notices, QStringList({"0:快捷键开启.....", "0:快捷键关闭....."}));
    EXPECT_FALSE(main_configuration()->IsShortcutEnabled());
}

TEST_F(KeyboardOperationTest, PluggingTheKeyboardOpensItOnceAndUnpluggingClosesIt)
{
    ZVCorvanta& w = Start(1, 2);
    // At start-up no keyboard is plugged in: an object without a device, and no notice.
    ASSERT_NE(w.m_pKeyboard, nullptr);
    EXPECT_FALSE(w.m_pKeyboard->IsOpen());
    WindowLog out(w);

    const QString keyboard = SysfsDevice(QStringLiteral("hidraw3"), "0003:0000054C:00000001");
    const QString mouse = SysfsDevice(QStringLiteral("hidraw4"), "0003:0000046D:0000C077");
    // Vendor and product are cut to four hexadecimal digits each; a folder that does not exist
    // gives an empty name.
    EXPECT_EQ(ZVCorvanta::HidInterfaceName(keyboard), QStringLiteral("HID\\VID_054C&PID_0001"));
    EXPECT_EQ(ZVCorvanta::HidInterfaceName(m_program.FilePath("missing")), QString());

    // Both devices are listed before the first event. The mouse's arrival must therefore open
    // nothing even though a keyboard is there to be found.
    m_hid->devices << FakeHidBackend::Entry(0x046D, 0xC077, 4) << FakeHidBackend::Entry(0x054C, 1, 3);
    w.SlotDeviceArrived(Change("add", mouse));
    EXPECT_EQ(m_hid->openDevices, 0);
    w.SlotDeviceArrived(Change("add", keyboard));
    ASSERT_EQ(m_hid->openDevices, 1);
    EXPECT_TRUE(m_hid->calls.contains("open /dev/hidraw3"));
    EXPECT_EQ(out.notices, QStringList({"0:导播键盘插入并开启"}));
    // The channel lamps show the buses: PGM channel 1, PVW channel 2.
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_pKeyboard->LampReport()[3] == 0x10; }, 5000));
    // Byte 3 holds the PGM lamps and byte 4 the PVW lamps, one bit per channel: 0x10 for channel
    // 1, 0x20 for channel 2, 0x40 for channel 3. The lamps follow with a delay, hence the waiting.
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_pKeyboard->LampReport()[4] == 0x20; }, 5000));

    // A second announcement of the same keyboard leaves one object with one open device.
    ZVDorrikKeyboardContrlProcess* first = w.m_pKeyboard;
    w.SlotDeviceArrived(Change("add", keyboard));
    EXPECT_EQ(w.m_pKeyboard, first);
    EXPECT_EQ(m_hid->openDevices, 1);
    EXPECT_EQ(out.notices.size(), 1);

    // Its buttons drive the console: PGM button of channel 3, then the PVW button of channel 4.
    QByteArray report(ZVDorrikKeyboardContrlProcess::kInputReportSize, '\0');
    // The second report clears this byte while it sets the next one, so it also releases the PGM
    // button.
    report[12] = 0x40;
    m_hid->reports.push_back(report);
    report[12] = 0;
    report[13] = char(0x80);
    m_hid->reports.push_back(report);
    // The PVW change comes from the later report. Once it is seen, the PGM change of the earlier
    // one can be checked without waiting.
    EXPECT_TRUE(zvtest::WaitFor([] { return main_configuration()->m_iPVMIndex.load() == 4; }, 5000));
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 3);
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_pKeyboard->LampReport()[3] == 0x40; }, 5000));

    // Other devices leave; then the keyboard.
    w.SlotDeviceRemoved(Change("remove", mouse));
    EXPECT_EQ(w.m_pKeyboard, first);
    w.SlotDeviceRemoved(Change("remove", keyboard));
    EXPECT_EQ(w.m_pKeyboard, nullptr);
    EXPECT_EQ(m_hid->openDevices, 0);
    // After the device is closed the backend itself is shut down, and nothing is called on it
    // afterwards.
    EXPECT_EQ(m_hid->calls.last(), QStringLiteral("exit"));
    EXPECT_EQ(out.notices.last(), QStringLiteral("0:导播键盘拔出"));
    // Unplugging with no keyboard object still announces it.
    w.CloseControlKeyboard();
    EXPECT_EQ(out.notices, QStringList({"0:导播键盘插入并开启", "0:导播键盘拔出", "0:导播键盘拔出"}));

    // A keyboard that cannot be opened is not announced as open.
    m_hid->openFails = true;
    // The window is left as at start-up without a keyboard, with an object but no open device, and
    // the notices stay at three.
    w.SlotDeviceArrived(Change("add", keyboard));
    ASSERT_NE(w.m_pKeyboard, nullptr);
    EXPECT_FALSE(w.m_pKeyboard->IsOpen());
    EXPECT_EQ(out.notices.size(), 3);
}

TEST_F(KeyboardOperationTest, KeyboardSettingsPageReachesConfigIniAndTheKeyboard)
{
    ZVCorvanta& w = Start(1, 2);
    m_hid->devices << FakeHidBackend::Entry(0x054C, 1, 3);
    w.SlotDeviceArrived(Change("add", SysfsDevice(QStringLiteral("hidraw3"), "0003:0000054C:00000001")));
    ASSERT_EQ(m_hid->openDevices, 1);
    w.globalSetSlot();
    ASSERT_FALSE(w.m_pSystemConfigDlg.isNull());
    ZVKeyboardSetDlg* page = w.m_pSystemConfigDlg->KeyboardSetPage();
    // Waits for a report with the command in byte 1 and the value in byte 2; a negative value
    // accepts any. It searches everything written since the list was last cleared, so other
    // reports in between do no harm.
    auto wrote = [&](unsigned char command, int value) {
        return zvtest::WaitFor([&] {
            // The size is tested before byte 2 is read, and the bytes are compared as unsigned
            // because a plain char may hold 0xF7 as a negative number.
            for (const QByteArray& r : m_hid->written)
                if (r.size() > 2 && uchar(r.at(1)) == command && (value < 0 || uchar(r.at(2)) == value))
                    return true;
            return false;
        }, 5000);
    };
    auto stored = [](const char* key) {
        QSettings ini(ZvProjectModel::ConfigIniPath(), QSettings::IniFormat);
        return ini.value(QStringLiteral("config/") + key).toString();
    };

    // Drops what was written while the keyboard opened, which could otherwise pass for the page's
    // doing.
    m_hid->written.clear();
    // Picks a level other than the present one, 5 if it is 4 and otherwise 4, because setting an
    // unchanged value emits no change signal.
    const int level = page->m_uiLuminosity->value() == 4 ? 5 : 4;
    page->m_uiLuminosity->setValue(level);
    EXPECT_TRUE(wrote(0xF7, level));
    EXPECT_EQ(stored("Keyboard_Luminosity"), QString::number(level));

    // The state expected after the click. The button's text then names what the next click would
    // do, so it reads "关闭" while the light is on.
    const bool on = !page->m_uiBackgroundBtn->isChecked();
    page->m_uiBackgroundBtn->click();
    EXPECT_EQ(page->m_uiBackgroundBtn->text(), on ? QStringLiteral("关闭") : QStringLiteral("开启"));
    EXPECT_TRUE(wrote(0xF6, on ? 0xFF : 0x00));
    EXPECT_EQ(stored("Keyboard_Background"), on ? QStringLiteral("1") : QStringLiteral("0"));

    page->m_uiAdjust->click();
    EXPECT_TRUE(wrote(0xF8, -1));
    w.m_pSystemConfigDlg->close();
}

TEST_F(KeyboardOperationTest, AProductIdSettingAcceptsOnlyThatKeyboard)
{
    // Written before Start(), because the keyboard is chosen while the window starts.
    WriteIniValue(ZvProjectModel::ConfigIniPath(), QStringLiteral("config"), QStringLiteral("Keyboard_ProductId"),
                  QStringLiteral("0x0002"));
    // Both devices have the same vendor, and the unwanted product is listed first. Taking the
    // first device of that vendor would open hidraw1 and fail the test.
    m_hid->devices << FakeHidBackend::Entry(0x054C, 1, 1) << FakeHidBackend::Entry(0x054C, 2, 2);
    ZVCorvanta& w = Start(1, 2);
    ASSERT_NE(w.m_pKeyboard, nullptr);
    EXPECT_TRUE(w.m_pKeyboard->IsOpen());
    EXPECT_FALSE(m_hid->calls.contains("open /dev/hidraw1"));
    EXPECT_TRUE(m_hid->calls.contains("open /dev/hidraw2"));
}

TEST_F(KeyboardOperationTest, KeyboardButtonsDriveTheDelayAndTheTBarAndItsLampsFollow)
{
    m_hid->devices << FakeHidBackend::Entry(0x054C, 1, 3);
    ZVCorvanta& w = Start(1, 2);
    ASSERT_NE(w.m_pKeyboard, nullptr);
    ASSERT_TRUE(w.m_pKeyboard->IsOpen());
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 2000, QString());
    w.ui.saftyChannelComboBox->setCurrentIndex(2); // channel 3
    zvtest::MessageBoxAnswerer answers;

    // One report per press; the T-bar byte (10) and the knobs keep their last place.
    QByteArray held(ZVDorrikKeyboardContrlProcess::kInputReportSize, '\0');
    // Changes one byte of the held report and then sends the held report again as the release. The
    // release lets the same button act twice, as the delay key does below, first on and then off.
    auto press = [&](int byte, unsigned char bits) {
        QByteArray report = held;
        report[byte] = char(bits);
        m_hid->reports.push_back(report);
        m_hid->reports.push_back(held); // released
    };
    auto lamp = [&](int byte, unsigned char bit) { return (w.m_pKeyboard->LampReport()[byte] & bit) != 0; };

    press(14, 0x40); // delay on
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.ui.m_pDelayButton->isChecked(); }, 5000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return lamp(5, 0x40); }, 5000));
    press(15, 0x08); // emergency cut to the safe channel
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.ui.m_pSafeChannelButton->isChecked(); }, 5000));
    // The cut shows as Delay-6 behind player-3, the player of the safe channel chosen above;
    // restoring takes it away again.
    EXPECT_TRUE(NextOf("player-3").contains("Delay-6"));
    press(16, 0x01); // restore
    ASSERT_TRUE(zvtest::WaitFor([&] { return !NextOf("player-3").contains("Delay-6"); }, 5000));
    press(14, 0x40); // delay off
    ASSERT_TRUE(zvtest::WaitFor([&] { return !w.ui.m_pDelayButton->isChecked(); }, 5000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return !lamp(5, 0x40); }, 5000));

    // The T-bar byte becomes the slider's value, kept within the slider's 1..100.
    const struct {
        // One value inside the range and one beyond each end: 40 stays 40, 150 is cut to 100 and 0
        // is raised to 1.
        unsigned char byte;
        int slider;
    } tbar[] = {{40, 40}, {150, 100}, {0, 1}};
    for (const auto& t : tbar) {
        // Stored in the held report and sent once, without a release, since a lever stays where it
        // is put.
        held[10] = char(t.byte);
        m_hid->reports.push_back(held);
        EXPECT_TRUE(zvtest::WaitFor([&] { return w.ui.switchVerticalSlider->value() == t.slider; }, 5000))
            << int(t.byte) << " -> " << w.ui.switchVerticalSlider->value();
    }
    // No step may have raised a message box; the answerer would have closed it unnoticed.
    EXPECT_TRUE(answers.Texts().isEmpty()) << answers.Texts().join('|').toStdString();
}

TEST_F(KeyboardOperationTest, ProgrammeMuteMonitorAndVolumeKeysDriveTheProgrammeFaderStrip)
{
    m_hid->devices << FakeHidBackend::Entry(0x054C, 1, 3);
    ZVCorvanta& w = Start(1, 2);
    ASSERT_NE(w.m_pKeyboard, nullptr);
    ASSERT_NE(w.m_pTuneSubWidgetForPGM, nullptr);
    ZVTuneSubWidgetForPGM* pgm = w.m_pTuneSubWidgetForPGM;
    QByteArray held(ZVDorrikKeyboardContrlProcess::kInputReportSize, '\0');
    auto press = [&](int byte, unsigned char bits) {
        QByteArray report = held;
        report[byte] = char(bits);
        m_hid->reports.push_back(report);
        m_hid->reports.push_back(held);
    };
    auto lamp = [&](int byte, unsigned char bit) { return (w.m_pKeyboard->LampReport()[byte] & bit) != 0; };

    // The starting state is read, not assumed; the test only requires that the key flips it and
    // the lamp agrees.
    const bool muted = pgm->m_pbSlience->isChecked();
    press(15, 0x40); // programme mute
    ASSERT_TRUE(zvtest::WaitFor([&] { return pgm->m_pbSlience->isChecked() != muted; }, 5000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return lamp(6, 0x40) == pgm->m_pbSlience->isChecked(); }, 5000));

    const bool monitored = pgm->headsetPushButton->isChecked();
    press(11, 0x01); // programme monitor
    ASSERT_TRUE(zvtest::WaitFor([&] { return pgm->headsetPushButton->isChecked() != monitored; }, 5000));
    EXPECT_TRUE(zvtest::WaitFor([&] { return lamp(2, 0x01) == pgm->headsetPushButton->isChecked(); }, 5000));

    // The programme knob (byte 6) sets the fader: byte x 0.8 - 60.
    held[6] = char(50);
    m_hid->reports.push_back(held);
    // For byte 50 that is 50 x 0.8 - 60 = -20. The keyboard's own conversion is used, so the test
    // does not repeat its rounding.
    const int volume = ZVDorrikKeyboardContrlProcess::KnobVolume(50);
    EXPECT_TRUE(zvtest::WaitFor([&] { return pgm->verticalSlider->value() == volume; }, 5000))
        << pgm->verticalSlider->value();
}
