// The control keyboard against a scripted HID device: input reports decoded into signals (T-bar,
// knobs, the eight button groups with their rules), lamp and command output reports, and the
// open / poll / close cycle.
#include "shell/ZVDorrikKeyboardContrlProcess.h"
#include "tests/support/FakeHidDevice.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QStringList>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

using K = ZVDorrikKeyboardContrlProcess;

// Every signal of the keyboard, written as "name(args)".
class SignalLog : public QObject
{
public:
    explicit SignalLog(K& k)
    {
        auto plain = [&](void (K::*signal)(), const char* name) {
            connect(&k, signal, this, [this, name] { log << QString::fromLatin1(name); });
        };
        auto one = [&](void (K::*signal)(int), const char* name) {
            connect(&k, signal, this, [this, name](int a) { log << QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(a); });
        };
        plain(&K::signalLive, "Live");
        plain(&K::signalRecord, "Record");
        plain(&K::signalMutePGM, "MutePGM");
        plain(&K::signalMonitorPGM, "MonitorPGM");
        one(&K::signalChangePGMVol, "PGMVol");
        one(&K::signalMonitor, "Monitor");
        connect(&k, &K::signalChangeVol, this, [this](int i, int v) { log << QStringLiteral("Vol(%1,%2)").arg(i).arg(v); });
        one(&K::signalSelectPGM, "PGM");
        one(&K::signalSelectPVM, "PVW");
        plain(&K::signalTake, "Take");
        plain(&K::signalCut, "Cut");
        one(&K::signalTBarChange, "TBar");
        one(&K::signalSelectEffect, "Effect");
        one(&K::signalPGM_CG, "PgmCG");
        one(&K::signalPVM_CG, "PvwCG");
        plain(&K::signalClock, "Clock");
        plain(&K::signalSubtitles, "Subtitles");
        plain(&K::signalSuperScripit, "SuperScript");
        plain(&K::signalDelayOnOff, "Delay");
        plain(&K::signalEmergencyCut, "Emergency");
        plain(&K::signalRecoveryDelay, "Recovery");
        plain(&K::signalSDI, "SDI");
        plain(&K::signalGraphics, "Graphics");
        plain(&K::signalSoundCard, "SoundCard");
    }
    QStringList Take()
    {
        QStringList out = log;
        log.clear();
        return out;
    }
    QStringList log;
};

// A 19-byte report, T-bar at 0 unless set, with `byte` at `index`.
QByteArray Report(int index = -1, int value = 0)
{
    QByteArray r(K::kInputReportSize, '\0');
    if (index >= 0)
        r[index] = char(value);
    return r;
}

void Feed(K& k, const QByteArray& r)
{
    k.ProcessReport(reinterpret_cast<const unsigned char*>(r.constData()), r.size());
}

QByteArray Hex(const QByteArray& b)
{
    return b.toHex(' ');
}

struct Keyboard {
    Keyboard() : state(std::make_shared<FakeHidState>()), k(std::make_unique<FakeHidBackend>(state)), log(k)
    {
        Feed(k, Report()); // the first report sets the T-bar's start position
        log.Take();
    }
    std::shared_ptr<FakeHidState> state;
    K k;
    SignalLog log;
};

} // namespace

TEST(ControlKeyboardTest, KnobsGiveVolumesAndTheTBarItsByte)
{
    Keyboard kb;
    // Knob bytes 6..9 are ids 10..13: the first drives the programme, the others channels 1..3.
    Feed(kb.k, Report(6, 0)); // unchanged from the start: nothing
    EXPECT_EQ(kb.log.Take(), QStringList());
    const struct {
        int index, byte;
        const char* expected;
    } cases[] = {
        {6, 1, "PGMVol(-59)"},  {6, 75, "PGMVol(0)"},  {6, 76, "PGMVol(0)"}, {6, 255, "PGMVol(144)"},
        {6, 0, "PGMVol(-60)"},  {7, 100, "Vol(1,20)"}, {8, 74, "Vol(2,0)"},  {9, 13, "Vol(3,-49)"},
        {10, 200, "TBar(200)"}, {10, 0, "TBar(0)"},
    };
    for (const auto& c : cases) {
        Feed(kb.k, Report(c.index, c.byte));
        // Bytes not set in this report went back to 0: those knobs report that too.
        const QStringList got = kb.log.Take();
        ASSERT_FALSE(got.isEmpty()) << c.index << "=" << c.byte;
        EXPECT_TRUE(got.contains(QString::fromLatin1(c.expected))) << c.index << "=" << c.byte << ": "
                                                                   << got.join(' ').toStdString();
    }
    EXPECT_EQ(K::KnobVolume(0), -60);
    EXPECT_EQ(K::KnobVolume(76), 0);
    EXPECT_EQ(K::KnobVolume(255), 144);
}

TEST(ControlKeyboardTest, ButtonGroupsFollowTheirFirstOnlyAndEachRules)
{
    const struct {
        int index, value;
        const char* expected; // space-separated, in emission order
    } cases[] = {
        {11, 0x01, "MonitorPGM"},
        {11, 0x06, "Monitor(1)"},                 // first only
        {11, 0xF0, "PgmCG(1)"},
        {11, 0x80, "PvwCG(2)"},
        {12, 0x03, "PgmCG(3)"},
        {12, 0x08, "PvwCG(4)"},
        {12, 0x30, "PGM(0)"},
        {13, 0x11, "PGM(4) PVW(0)"},              // each, lowest first
        {13, 0x88, "PGM(7) PVW(3)"},
        {14, 0xFF, "PVW(4) PVW(5) PVW(6) PVW(7) Live SDI Delay Subtitles"},
        {15, 0xFF, "Record Graphics Emergency SuperScript MutePGM SoundCard"},
        {16, 0xFF, "Recovery Clock"},
        {17, 0x03, ""},                           // bit 0 held: the group does nothing
        {17, 0x02, "Take"},
        {17, 0x06, "Take"},
        {17, 0x04, "Cut"},
        {17, 0xF8, "Effect(1)"},
        {18, 0xFF, "Effect(6) Effect(7) Effect(8) Effect(9) Effect(10) Effect(11) Effect(12)"},
    };
    for (const auto& c : cases) {
        Keyboard kb;
        Feed(kb.k, Report(c.index, c.value));
        EXPECT_EQ(kb.log.Take().join(' '), QString::fromLatin1(c.expected))
            << "byte " << c.index << " = 0x" << std::hex << c.value;
    }
}

TEST(ControlKeyboardTest, OnlyChangesActAndAHeldButtonActsAgainInEachGroups)
{
    Keyboard kb;
    Feed(kb.k, Report(13, 0x01));
    EXPECT_EQ(kb.log.Take().join(' '), QStringLiteral("PGM(4)"));
    Feed(kb.k, Report(13, 0x01)); // the same report again
    EXPECT_EQ(kb.log.Take(), QStringList());
    Feed(kb.k, Report(13, 0x03)); // a second button while the first is held
    EXPECT_EQ(kb.log.Take().join(' '), QStringLiteral("PGM(4) PGM(5)"));
    Feed(kb.k, Report(13, 0x02)); // releasing the first acts on the one still held
    EXPECT_EQ(kb.log.Take().join(' '), QStringLiteral("PGM(5)"));
    Feed(kb.k, Report()); // releasing everything emits nothing
    EXPECT_EQ(kb.log.Take(), QStringList());

    Feed(kb.k, Report(11, 0x02));
    Feed(kb.k, Report(11, 0x06)); // first-only: the lowest held one again
    EXPECT_EQ(kb.log.Take().join(' '), QStringLiteral("Monitor(1) Monitor(1)"));
}

TEST(ControlKeyboardTest, ShortReportsAreIgnoredWholeAndDoNotMixWithTheNext)
{
    Keyboard kb;
    QByteArray full = Report(10, 50);
    full[17] = 0x02;
    for (int n : {1, 11, 18})
        Feed(kb.k, full.left(n));
    EXPECT_EQ(kb.log.Take(), QStringList());
    Feed(kb.k, full);
    EXPECT_EQ(kb.log.Take().join(' '), QStringLiteral("TBar(50) Take"));
}

TEST(ControlKeyboardTest, LampSlotsSetTheirBitsAndWriteTheWholeLampReport)
{
    Keyboard kb;
    // Without a device only memory changes.
    kb.k.slotLive(true);
    EXPECT_EQ(kb.k.LampReport()[5], 0x10);
    EXPECT_TRUE(kb.state->written.isEmpty());

    kb.state->devices << FakeHidBackend::Entry(0x054C, 1, 0);
    ASSERT_FALSE(kb.k.InitHid(true, 7));
    ASSERT_TRUE(kb.k.OpenDevice(kb.k.EnumerateDevices().value(0)));
    // The reset: backlight on, every lamp off (the live lamp too), the stored brightness.
    EXPECT_EQ(kb.state->written.size(), 3);
    EXPECT_EQ(Hex(kb.state->written.value(0)), "00 f6 ff ff ff ff ff ff ff ff");
    EXPECT_EQ(Hex(kb.state->written.value(1)), "00 f5 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(kb.state->written.value(2)), "00 f7 07 00 00 00 00 00 00 00");

    const struct {
        std::function<void()> act;
        const char* report; // the lamp report written
    } cases[] = {
        {[&] { kb.k.slotMonitorPGM(true); }, "00 f5 01 00 00 00 00 00 00 00"},
        {[&] { kb.k.slotMonitor(2, true); }, "00 f5 05 00 00 00 00 00 00 00"},
        {[&] { kb.k.slotMonitor(4, true); }, "00 f5 05 00 00 00 00 00 00 00"}, // no lamp: rewritten unchanged
        {[&] { kb.k.slotPGM_CG(1, true); }, "00 f5 15 00 00 00 00 00 00 00"},
        {[&] { kb.k.slotPVM_CG(2, true); }, "00 f5 95 00 00 00 00 00 00 00"},
        {[&] { kb.k.slotPGM_CG(3, true); }, "00 f5 95 01 00 00 00 00 00 00"},
        {[&] { kb.k.slotPVM_CG(4, true); }, "00 f5 95 09 00 00 00 00 00 00"},
        {[&] { kb.k.slotSelectPGM(6); }, "00 f5 95 09 02 00 00 00 00 00"},
        {[&] { kb.k.slotSelectPGM(3); }, "00 f5 95 49 00 00 00 00 00 00"}, // low bits kept, other channels off
        {[&] { kb.k.slotSelectPVM(8); }, "00 f5 95 49 00 08 00 00 00 00"},
        {[&] { kb.k.slotSelectPVM(1); }, "00 f5 95 49 10 00 00 00 00 00"},
        {[&] { kb.k.slotSelectPGM(9); }, "00 f5 95 09 10 00 00 00 00 00"}, // no such channel: all off
        {[&] { kb.k.slotLive(true); }, "00 f5 95 09 10 10 00 00 00 00"},
        {[&] { kb.k.slotSDI(true); }, "00 f5 95 09 10 30 00 00 00 00"},
        {[&] { kb.k.slotDelay(true); }, "00 f5 95 09 10 70 00 00 00 00"},
        {[&] { kb.k.slotRecord(true); }, "00 f5 95 09 10 70 02 00 00 00"},
        {[&] { kb.k.slotGraphics(true); }, "00 f5 95 09 10 70 06 00 00 00"},
        {[&] { kb.k.slotMutePGM(true); }, "00 f5 95 09 10 70 46 00 00 00"},
        {[&] { kb.k.slotSoundCard(true); }, "00 f5 95 09 10 70 c6 00 00 00"},
        {[&] { kb.k.slotLive(false); }, "00 f5 95 09 10 60 c6 00 00 00"},
        {[&] { kb.k.slotMonitorPGM(false); }, "00 f5 94 09 10 60 c6 00 00 00"},
    };
    int step = 0;
    for (const auto& c : cases) {
        kb.state->written.clear();
        c.act();
        ASSERT_EQ(kb.state->written.size(), 1) << "step " << step;
        EXPECT_EQ(Hex(kb.state->written[0]), QByteArray(c.report)) << "step " << step;
        ++step;
    }

    kb.state->written.clear();
    kb.k.slotOpenBackground(false);
    kb.k.slotChangeLuminosity(0x1FF); // the low byte is sent
    kb.k.slotAdjust();
    EXPECT_EQ(kb.state->written.size(), 3);
    EXPECT_EQ(Hex(kb.state->written.value(0)), "00 f6 00 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(kb.state->written.value(1)), "00 f7 ff 00 00 00 00 00 00 00");
    EXPECT_EQ(Hex(kb.state->written.value(2)), "00 f8 00 00 00 00 00 00 00 00");

    // A failed write is reported and loses only that report.
    kb.state->writeFails = true;
    EXPECT_EQ(kb.k.WriteReport(reinterpret_cast<const unsigned char*>("\0\xF8\0\0\0\0\0\0\0\0"), 10), -1);
    kb.k.slotLive(true);
    EXPECT_EQ(kb.k.LampReport()[5], 0x70);
}

TEST(ControlKeyboardTest, AnOpenDeviceIsPolledUntilClosed)
{
    auto state = std::make_shared<FakeHidState>();
    state->devices << FakeHidBackend::Entry(0x054C, 1, 4);
    K k(std::make_unique<FakeHidBackend>(state));
    SignalLog log(k);
    ASSERT_FALSE(k.InitHid(false, 5));

    state->openFails = true;
    EXPECT_FALSE(k.OpenDevice(state->devices[0]));
    EXPECT_FALSE(k.IsOpen());
    EXPECT_TRUE(state->written.isEmpty());

    state->openFails = false;
    ASSERT_TRUE(k.OpenDevice(state->devices[0]));
    EXPECT_EQ(Hex(state->written.value(0)), "00 f6 00 00 00 00 00 00 00 00"); // backlight off as stored
    QByteArray r = Report(10, 30);
    r[12] = 0x10;
    state->reports.push_back(r);
    ASSERT_TRUE(WaitFor([&] { return log.log.size() >= 2; }, 5000));
    EXPECT_EQ(log.Take().join(' '), QStringLiteral("TBar(30) PGM(0)"));

    // The button state is forgotten on close: the same report acts again after reopening.
    k.CloseDevice();
    EXPECT_EQ(state->openDevices, 0);
    state->reports.push_back(r);
    QCoreApplication::processEvents();
    EXPECT_EQ(state->reports.size(), 1u); // nobody reads while closed
    ASSERT_TRUE(k.OpenDevice(state->devices[0]));
    ASSERT_TRUE(WaitFor([&] { return !log.log.isEmpty(); }, 5000));
    EXPECT_EQ(log.Take().join(' '), QStringLiteral("PGM(0)"));
    k.CloseDevice();
    k.ExitHid();
    EXPECT_EQ(state->calls.last(), QStringLiteral("exit"));
}
