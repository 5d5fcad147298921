/*
 * Turns a HID keyboard's input reports into Qt signals and sends lamp and command reports back. A
 * timer started by OpenDevice reads a report, ProcessReport compares it with the values kept from
 * earlier ones, and changed button bytes go through ActOnButtons to the kButtons table, which
 * picks the signal. The other way, most slots change bits in the lamp report held in memory and
 * send it whole, while backlight, luminosity and calibration go through WriteCommand. InitHid has
 * to come before OpenDevice, which sends the backlight and luminosity it stored.
 */
#include "shell/ZVDorrikKeyboardContrlProcess.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "platform/ZvHidApi.h"

#include <QTimerEvent>

#include <cstdio>

namespace {

enum class Act { None, MonitorPGM, Monitor, PgmCg, PvwCg, SelectPGM, SelectPVM, Live, SDI, Delay, Subtitles,
                 Record, Graphics, Emergency, SuperScript, MutePGM, SoundCard, Recovery, Clock, Take, Cut, Effect };

// One table entry: arg is handed unchanged to the action's signal, and stays 0 for actions whose
// signal takes no argument.
struct Button {
    Act act;
    int arg;
};

// Fills bits that emit nothing. In a FirstOnly group it still counts as the lowest pressed bit and
// so blocks the higher ones.
constexpr Button N{Act::None, 0};

// What each bit of each button group does.
const Button kButtons[8][8] = {
    {{Act::MonitorPGM, 0}, {Act::Monitor, 1}, {Act::Monitor, 2}, {Act::Monitor, 3}, {Act::PgmCg, 1}, {Act::PvwCg, 1},
     {Act::PgmCg, 2}, {Act::PvwCg, 2}},
    {{Act::PgmCg, 3}, {Act::PvwCg, 3}, {Act::PgmCg, 4}, {Act::PvwCg, 4}, {Act::SelectPGM, 0}, {Act::SelectPGM, 1},
     {Act::SelectPGM, 2}, {Act::SelectPGM, 3}},
    {{Act::SelectPGM, 4}, {Act::SelectPGM, 5}, {Act::SelectPGM, 6}, {Act::SelectPGM, 7}, {Act::SelectPVM, 0},
     {Act::SelectPVM, 1}, {Act::SelectPVM, 2}, {Act::SelectPVM, 3}},
    {{Act::SelectPVM, 4}, {Act::SelectPVM, 5}, {Act::SelectPVM, 6}, {Act::SelectPVM, 7}, {Act::Live, 0},
     {Act::SDI, 0}, {Act::Delay, 0}, {Act::Subtitles, 0}},
    {N, {Act::Record, 0}, {Act::Graphics, 0}, {Act::Emergency, 0}, {Act::SuperScript, 0}, N, {Act::MutePGM, 0},
     {Act::SoundCard, 0}},
    {{Act::Recovery, 0}, {Act::Clock, 0}, N, N, N, N, N, N},
    // Bit 0 of this group is no button of its own: while it is set the group does nothing.
    {N, {Act::Take, 0}, {Act::Cut, 0}, {Act::Effect, 1}, {Act::Effect, 2}, {Act::Effect, 3}, {Act::Effect, 4},
     {Act::Effect, 5}},
    {{Act::Effect, 6}, {Act::Effect, 7}, {Act::Effect, 8}, {Act::Effect, 9}, {Act::Effect, 10}, {Act::Effect, 11},
     {Act::Effect, 12}, N},
};

// Groups that act on their lowest pressed button only.
bool FirstOnly(int group)
{
    // Example: byte 0x0C in group 0 has bits 2 and 3 set, and only bit 2 acts, giving
    // signalMonitor(2). In group 5, which is not listed here, 0x03 emits both the recovery and the
    // clock signal.
    return group == 0 || group == 1 || group == 6;
}

constexpr unsigned char kLamps = 0xF5, kBacklight = 0xF6, kLuminosity = 0xF7, kCalibrate = 0xF8;

} // namespace

ZVDorrikKeyboardContrlProcess::ZVDorrikKeyboardContrlProcess(std::unique_ptr<ZvHidBackend> backend)
    : m_backend(backend ? std::move(backend) : std::make_unique<ZvHidApi>())
{
    // Byte 0 stays 0 in both reports because hidapi takes the first byte of a write as the report
    // number, and 0 stands for a device without numbered reports.
    m_backlightReport.fill(0xFF);
    m_backlightReport[0] = 0;
    m_backlightReport[1] = kBacklight;
    m_lampReport[1] = kLamps;
}

ZVDorrikKeyboardContrlProcess::~ZVDorrikKeyboardContrlProcess()
{
    CloseDevice();
}

bool ZVDorrikKeyboardContrlProcess::InitHid(bool backlight, int luminosity)
{
    // Only stored here. The values reach the keyboard in ResetLamps, at the next OpenDevice, so
    // calling this while a device is open changes nothing on it yet.
    m_bBacklight = backlight;
    m_iLuminosity = luminosity;
    // The backend reports success as 0, so the result is true on failure, the opposite sense to
    // OpenDevice.
    return m_backend->Init() != 0;
}

QList<ZvHidDeviceEntry> ZVDorrikKeyboardContrlProcess::EnumerateDevices()
{
    return m_backend->Enumerate();
}

bool ZVDorrikKeyboardContrlProcess::OpenDevice(const ZvHidDeviceEntry& entry)
{
    CloseDevice(); // one device at a time
    m_device = m_backend->Open(entry);
    if (!m_device)
        return false;
    // Lamps are set to a known state before polling starts. A failed write here is printed by
    // WriteReport but does not make the open fail.
    ResetLamps();
    m_timerId = startTimer(20, Qt::CoarseTimer);
    return true;
}

void ZVDorrikKeyboardContrlProcess::CloseDevice()
{
    // Safe to call with nothing open, as OpenDevice does each time: a timer id of 0 means no timer
    // is running.
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    m_device.reset();
    // Forgetting knobs and buttons makes the first report after a reopen compare against 0, so a
    // button held down at that moment counts as a new press. The T-bar and joystick values are
    // kept across a reopen.
    m_knobs.clear();
    m_buttons.clear();
}

void ZVDorrikKeyboardContrlProcess::ExitHid()
{
    m_backend->Exit();
}

int ZVDorrikKeyboardContrlProcess::WriteReport(const unsigned char* data, int length)
{
    if (!m_device)
        return 0;
    const int written = m_device->Write(data, length);
    if (written < 0) {
        std::printf("Unable to write()\n");
        // The temporary wide string lives until the printf call ends, so the pointer passed to it
        // stays valid.
        std::printf("Error: %ls\n", reinterpret_cast<const wchar_t*>(m_device->ErrorText().toStdWString().c_str()));
        std::fflush(stdout);
    }
    return written;
}

int ZVDorrikKeyboardContrlProcess::KnobVolume(int byte)
{
    // Examples: byte 0 gives -60, byte 100 gives 20. Truncation makes the step around zero wider:
    // 74, 75 and 76 come to -0.8, 0 and 0.8 and all give 0, while 73 gives -1.
    return int(float(byte) * 0.8f - 60.0f); // truncation toward zero
}

void ZVDorrikKeyboardContrlProcess::timerEvent(QTimerEvent* event)
{
    // Timers other than the poll timer are left to QObject.
    if (event->timerId() != m_timerId || !m_device)
        return QObject::timerEvent(event);
    unsigned char report[kInputReportSize];
    // At most one report is taken per tick. A result of 0 or less decodes nothing, and the next
    // tick tries again.
    const int n = m_device->ReadNonBlocking(report, kInputReportSize);
    if (n > 0)
        ProcessReport(report, n);
}

void ZVDorrikKeyboardContrlProcess::ProcessReport(const unsigned char* report, int length)
{
    // Any length other than 19 is dropped before a stored value changes, so the next complete
    // report is still compared with the last complete one.
    if (length != kInputReportSize) {
        ZVLOG_WARNING_REPEATED("control keyboard: short input report of %d bytes ignored", length);
        return;
    }
    std::copy(report, report + kInputReportSize, m_report.begin());

    // m_tbar starts at -1, which no byte can equal, so the first report seen always emits the
    // T-bar position, even 0.
    if (int(report[10]) != m_tbar) {
        m_tbar = report[10];
        ZVLOG_INFO("TBar : %d", m_tbar);
        emit signalTBarChange(m_tbar);
    }
    // Ids 10..13 map to report bytes 6..9, so id 12 reads byte 8. An unseen knob counts as 0,
    // which means a knob resting at 0 emits nothing after opening.
    for (int id = 10; id <= 13; ++id) {
        const int byte = report[6 + id - 10];
        if (byte == m_knobs.value(id, 0))
            continue;
        m_knobs[id] = byte;
        const int v = KnobVolume(byte);
        ZVLOG_INFO("Vol(%d):%f", id, double(float(byte) * 0.8f - 60.0f));
        // Id 10 is the PGM volume; the others are numbered from 1, so id 12 at byte 100 emits
        // signalChangeVol(2, 20).
        if (id == 10)
            emit signalChangePGMVol(v);
        else
            emit signalChangeVol(id - 10, v);
    }
    // Group g sits in byte 11 + g, so group 6 is byte 17. An unchanged byte is skipped, which
    // keeps a held button from firing again on every poll.
    for (int group = 0; group < 8; ++group) {
        const unsigned char byte = report[11 + group];
        const unsigned char old = m_buttons.value(group, 0);
        if (byte == old)
            continue;
        ZVLOG_INFO("BTN (%d):%d --> %d", group, int(old), int(byte));
        ActOnButtons(group, byte);
        m_buttons[group] = byte;
    }
}

void ZVDorrikKeyboardContrlProcess::ActOnButtons(int group, unsigned char byte)
{
    // Works from the new byte alone, lowest bit first. A release that leaves the byte at 0 emits
    // nothing, and a bit that stays set while another bit of its group changes is acted on again.
    for (int bit = 0; bit < 8; ++bit) {
        if (!(byte & (1u << bit)))
            continue;
        ActOnButton(group, bit);
        if (FirstOnly(group))
            return;
    }
}

void ZVDorrikKeyboardContrlProcess::ActOnButton(int group, int bit)
{
    // Both indices must be 0..7; there is no check here, and ActOnButtons keeps to that range.
    const Button b = kButtons[group][bit];
    switch (b.act) {
    case Act::None: break;
    case Act::MonitorPGM: emit signalMonitorPGM(); break;
    case Act::Monitor: emit signalMonitor(b.arg); break;
    case Act::PgmCg: emit signalPGM_CG(b.arg); break;
    case Act::PvwCg: emit signalPVM_CG(b.arg); break;
    case Act::SelectPGM: emit signalSelectPGM(b.arg); break;
    case Act::SelectPVM: emit signalSelectPVM(b.arg); break;
    case Act::Live: emit signalLive(); break;
    case Act::SDI: emit signalSDI(); break;
    case Act::Delay: emit signalDelayOnOff(); break;
    case Act::Subtitles: emit signalSubtitles(); break;
    case Act::Record: emit signalRecord(); break;
    case Act::Graphics: emit signalGraphics(); break;
    case Act::Emergency: emit signalEmergencyCut(); break;
    case Act::SuperScript: emit signalSuperScripit(); break;
    case Act::MutePGM: emit signalMutePGM(); break;
    case Act::SoundCard: emit signalSoundCard(); break;
    case Act::Recovery: emit signalRecoveryDelay(); break;
    case Act::Clock: emit signalClock(); break;
    case Act::Take: emit signalTake(); break;
    case Act::Cut: emit signalCut(); break;
    case Act::Effect: emit signalSelectEffect(b.arg); break;
    }
}

void ZVDorrikKeyboardContrlProcess::DecodeJoystick(const unsigned char* bytes)
{
    // Each axis is two bytes, the second weighted by ten: 5 and 2 give 25. A new position is
    // stored and logged, and no signal is emitted.
    const int x = bytes[0] + 10 * bytes[1];
    const int y = bytes[2] + 10 * bytes[3];
    const int z = bytes[4] + 10 * bytes[5];
    if (x == m_joystick[0] && y == m_joystick[1] && z == m_joystick[2])
        return;
    m_joystick[0] = x;
    m_joystick[1] = y;
    m_joystick[2] = z;
    ZVLOG_INFO("rockBar x : %d rockBar y : %d rockBar z : %d", x, y, z);
}

void ZVDorrikKeyboardContrlProcess::ResetLamps()
{
    WriteCommand(kBacklight, m_bBacklight ? 0xFF : 0x00);
    // Starts at 2 to leave the report number and the command byte alone; the eight lamp bytes
    // follow them.
    for (int i = 2; i < kOutputReportSize; ++i)
        m_lampReport[size_t(i)] = 0;
    WriteLamps();
    slotChangeLuminosity(m_iLuminosity);
}

void ZVDorrikKeyboardContrlProcess::SetLamp(int lampByte, int bit, bool on)
{
    // lampByte is 0..7 and skips the two header bytes: lamp byte 3, bit 4 is mask 0x10 in report
    // byte 5. The slots below use the same group and bit numbers as the matching buttons in
    // kButtons. Nothing is sent until WriteLamps.
    unsigned char& b = m_lampReport[size_t(lampByte + 2)];
    b = on ? (b | (1u << bit)) : (b & ~(1u << bit));
}

void ZVDorrikKeyboardContrlProcess::WriteLamps()
{
    // The report carries the state of all lamps, so a slot must change its own bits in
    // m_lampReport and leave the rest, or other lamps would change too.
    m_lampReport[0] = 0;
    m_lampReport[1] = kLamps;
    WriteReport(m_lampReport.data(), kOutputReportSize);
}

void ZVDorrikKeyboardContrlProcess::WriteCommand(unsigned char command, unsigned char fill, int level)
{
    // Backlight is the one command that uses fill, in all eight data bytes. The others ignore it
    // and send zeros, apart from the level.
    if (command == kBacklight) {
        m_backlightReport.fill(fill);
        m_backlightReport[0] = 0;
        m_backlightReport[1] = kBacklight;
        WriteReport(m_backlightReport.data(), kOutputReportSize);
        return;
    }
    std::array<unsigned char, kOutputReportSize> report{};
    report[1] = command;
    // A negative level, the default, leaves the data byte at 0. Larger values keep only their low
    // eight bits, so 300 is sent as 44.
    if (level >= 0)
        report[2] = static_cast<unsigned char>(level & 0xFF);
    WriteReport(report.data(), kOutputReportSize);
}

void ZVDorrikKeyboardContrlProcess::slotSelectPGM(int n)
{
    // Channels 1..4 are bits 4..7 of lamp byte 1 and 5..8 are bits 0..3 of lamp byte 2. With n = 6
    // only byte 2, bit 1 is lit; an n outside 1..8 turns all eight off.
    for (int c = 1; c <= 8; ++c)
        SetLamp(c <= 4 ? 1 : 2, c <= 4 ? c + 3 : c - 5, c == n);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotSelectPVM(int n)
{
    // Same layout one byte further on: n = 3 lights byte 2, bit 6. Byte 2 is shared with PGM
    // channels 5..8, which keep their state because SetLamp touches a single bit.
    for (int c = 1; c <= 8; ++c)
        SetLamp(c <= 4 ? 2 : 3, c <= 4 ? c + 3 : c - 5, c == n);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotMonitorPGM(bool on)
{
    SetLamp(0, 0, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotMonitor(int i, bool on)
{
    // An index outside 1..3 changes no lamp, but the report is still sent.
    if (i >= 1 && i <= 3)
        SetLamp(0, i, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotPGM_CG(int i, bool on)
{
    // The PGM and PVM lamps alternate, so each pair is looked up: i = 3 is lamp byte 1, bit 0.
    static const int lamp[] = {0, 0, 1, 1}, bit[] = {4, 6, 0, 2};
    if (i >= 1 && i <= 4)
        SetLamp(lamp[i - 1], bit[i - 1], on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotPVM_CG(int i, bool on)
{
    // These are the bits between the PGM ones: i = 2 is lamp byte 0, bit 7.
    static const int lamp[] = {0, 0, 1, 1}, bit[] = {5, 7, 1, 3};
    if (i >= 1 && i <= 4)
        SetLamp(lamp[i - 1], bit[i - 1], on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotLive(bool on)
{
    SetLamp(3, 4, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotSDI(bool on)
{
    SetLamp(3, 5, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotDelay(bool on)
{
    SetLamp(3, 6, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotRecord(bool on)
{
    SetLamp(4, 1, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotGraphics(bool on)
{
    SetLamp(4, 2, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotMutePGM(bool on)
{
    SetLamp(4, 6, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotSoundCard(bool on)
{
    SetLamp(4, 7, on);
    WriteLamps();
}

void ZVDorrikKeyboardContrlProcess::slotOpenBackground(bool open)
{
    // Not remembered: m_bBacklight keeps the InitHid value, which the next open applies again.
    WriteCommand(kBacklight, open ? 0xFF : 0x00);
}

void ZVDorrikKeyboardContrlProcess::slotAdjust()
{
    WriteCommand(kCalibrate, 0);
}

void ZVDorrikKeyboardContrlProcess::slotChangeLuminosity(int level)
{
    // Sends the level without storing it, so a reopen goes back to the InitHid luminosity.
    WriteCommand(kLuminosity, 0, level);
}
