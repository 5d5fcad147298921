#pragma once
// ZVDorrikKeyboardContrlProcess: the USB control keyboard (volume knobs, T-bar, joystick, lit
// buttons). While a device is open it polls one 19-byte input report every 20 ms without waiting
// and turns changes into signals; its slots light the button lamps and drive backlight,
// brightness and calibration through 10-byte output reports [0, command, 8 data bytes].
//
// Input report: bytes 0..5 joystick, 6..9 knobs (ids 10..13), 10 T-bar, 11..18 button groups
// 0..7, one bit per button. Only complete reports are decoded: a short read would otherwise mix
// new bytes with the previous report's.
//
// Channel selections are 0-based in the signals and 1-based in the lamp slots. Lamp slots with no
// device open only change the lamp report in memory (the next open resets it).
//
// Threads: GUI thread only (its timer, slots and signals).
#include "platform/ZvHidDevice.h"

#include <QMap>
#include <QObject>

#include <array>
#include <memory>

class ZVDorrikKeyboardContrlProcess : public QObject
{
    Q_OBJECT

public:
    static constexpr int kInputReportSize = 19;
    static constexpr int kOutputReportSize = 10;
    static constexpr quint16 kVendorId = 0x054C;

    // Uses hidapi unless another backend is given (tests).
    explicit ZVDorrikKeyboardContrlProcess(std::unique_ptr<ZvHidBackend> backend = nullptr);
    ~ZVDorrikKeyboardContrlProcess() override;

    // Stores the start-up backlight and luminosity; true when the HID library fails to start.
    bool InitHid(bool backlight, int luminosity);
    QList<ZvHidDeviceEntry> EnumerateDevices();
    // Opens the device, resets its lamps and starts polling; false when it cannot be opened.
    bool OpenDevice(const ZvHidDeviceEntry& entry);
    void CloseDevice();
    void ExitHid();
    bool IsOpen() const { return m_device != nullptr; }
    // Writes an output report when a device is open (0 otherwise); -1 on a failed write.
    int WriteReport(const unsigned char* data, int length);

    // Decodes one input report as the poll does (public for the poll's tests and tools).
    void ProcessReport(const unsigned char* report, int length);
    void DecodeJoystick(const unsigned char* bytes);

    // Knob byte to volume: byte x 0.8 - 60, truncated toward zero.
    static int KnobVolume(int byte);
    const std::array<unsigned char, kOutputReportSize>& LampReport() const { return m_lampReport; }

signals:
    void signalLive();
    void signalRecord();
    void signalMutePGM();
    void signalMonitorPGM();
    void signalChangePGMVol(int iVol);
    void signalMonitor(int iIndex);
    void signalChangeVol(int iIndex, int iVol);
    void signalSelectPGM(int iIndex);
    void signalSelectPVM(int iIndex);
    void signalTake();
    void signalCut();
    void signalTBarChange(int iVol);
    void signalSelectEffect(int iIndex);
    void signalPGM_CG(int iIndex);
    void signalPVM_CG(int iIndex);
    void signalClock();
    void signalSubtitles();
    void signalSuperScripit();
    void signalDelayOnOff();
    void signalEmergencyCut();
    void signalRecoveryDelay();
    void signalSDI();
    void signalGraphics();
    void signalSoundCard();

public slots:
    void slotSelectPGM(int iIndex);
    void slotSelectPVM(int iIndex);
    void slotMonitorPGM(bool bChecked);
    void slotMutePGM(bool bChecked);
    void slotMonitor(int iIndex, bool bChecked);
    void slotLive(bool bLive);
    void slotRecord(bool bRecord);
    void slotSDI(bool bCheck);
    void slotGraphics(bool bCheck);
    void slotSoundCard(bool bCheck);
    void slotDelay(bool bCheck);
    void slotOpenBackground(bool bOpen);
    void slotAdjust();
    void slotChangeLuminosity(int iValue);
    void slotPGM_CG(int iIndex, bool bOn);
    void slotPVM_CG(int iIndex, bool bOn);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ResetLamps();
    void ActOnButtons(int group, unsigned char byte);
    void ActOnButton(int group, int bit);
    void SetLamp(int lampByte, int bit, bool on);
    void WriteLamps();
    void WriteCommand(unsigned char command, unsigned char fill, int level = -1);

    std::unique_ptr<ZvHidBackend> m_backend;
    std::unique_ptr<ZvHidDevice> m_device;
    std::array<unsigned char, kInputReportSize> m_report{};
    int m_timerId = 0;
    QMap<int, int> m_knobs;
    int m_tbar = -1; // none seen yet
    int m_joystick[3] = {-1, -1, -1};
    QMap<int, unsigned char> m_buttons;
    std::array<unsigned char, kOutputReportSize> m_backlightReport{};
    std::array<unsigned char, kOutputReportSize> m_lampReport{};
    bool m_bBacklight = false;
    int m_iLuminosity = 5;
};
