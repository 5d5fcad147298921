// Keyboard operation of the main window: single-key shortcuts while the window has the focus
// (switched on and off by a global hot key), the three global hot keys, and the USB control
// keyboard, opened and closed as it is plugged in and out.
#include "mainwindow/ZVCorvanta.h"

#include "ui/cg/ZVCGWindow.h"
#include "ui/channel/ZVTuneSubWidgetForPGM.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "platform/ZvDeviceMonitor.h"
#include "platform/ZvVirtualKeys.h"
#include "shell/MyGlobalShortCut.h"
#include "shell/ZVDorrikKeyboardContrlProcess.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The factory sits in a function-local static, built at the first call, and is handed out by
// reference: SetKeyboardBackendForTesting writes the same object that InitControlKeyboard calls.
// Until one is set it is empty, and the keyboard object then gets a null backend.
std::function<std::unique_ptr<ZvHidBackend>()>& KeyboardBackendFactory()
{
    static std::function<std::unique_ptr<ZvHidBackend>()> factory;
    return factory;
}

// Keys the shortcut table leaves without an action but keeps from the default handling.
bool Swallowed(quint32 vk)
{
    // In Windows virtual key numbering these are 0, 5 to 9 and F5 to F12. They surround 1 to 4 and
    // F1 to F4, which keyPressEvent acts on before it asks here.
    if (vk == 0x30 || (vk >= 0x35 && vk <= 0x39) || (vk >= 0x74 && vk <= 0x7B))
        return true;
    switch (vk) {
    case 0xBA: case 0xBB: case 0xBD:
    case 'C': case 'G': case 'H': case 'J': case 'K': case 'L': case 'V': case 'X': case 'Z':
        return true;
    default:
        return false;
    }
}

} // namespace

// Takes effect when InitControlKeyboard next creates a keyboard object, so it has to be called
// before InitKeyboardOperation; an object that already exists keeps its backend.
void ZVCorvanta::SetKeyboardBackendForTesting(std::function<std::unique_ptr<ZvHidBackend>()> factory)
{
    KeyboardBackendFactory() = std::move(factory);
}

// The order matters: the product id must be known before InitControlKeyboard filters devices by
// it, and the names of present devices are stored before the monitor starts to report changes.
void ZVCorvanta::InitKeyboardOperation()
{
    m_pShortcuts[0] = new MyGlobalShortCut(QStringLiteral("Ctrl+Alt+Esc"));
    m_pShortcuts[1] = new MyGlobalShortCut(QStringLiteral("Ctrl+Up"));
    m_pShortcuts[2] = new MyGlobalShortCut(QStringLiteral("Ctrl+Down"));
    connect(m_pShortcuts[0], &MyGlobalShortCut::activated, this, &ZVCorvanta::slotActivated);
    connect(m_pShortcuts[1], &MyGlobalShortCut::activated, this, &ZVCorvanta::slotIncreasePgmVol);
    connect(m_pShortcuts[2], &MyGlobalShortCut::activated, this, &ZVCorvanta::slotReducePgmVol);

    // Any keyboard of the vendor is accepted unless config.ini names the one product to accept
    // ("Keyboard_ProductId" of group "config", hex as "0x05C4" or decimal): a device of the same
    // vendor could otherwise start a live push.
    const QString product =
        ReadIniValue(ZvProjectModel::ConfigIniPath(), QStringLiteral("config"), QStringLiteral("Keyboard_ProductId"))
            .trimmed();
    bool ok = false;
    // Base 0 lets the prefix choose the number system, so "0x05C4" and "1476" give the same id,
    // while a leading zero means octal.
    const uint id = product.toUInt(&ok, 0);
    // Zero stands for "accept any product" and is also the result of absent or unreadable text.
    // The range check comes before the cast because 0x105C4 would otherwise be cut down to 0x05C4
    // and select a real product.
    m_iKeyboardProductId = ok && id <= 0xFFFF ? quint16(id) : 0;

    // HID devices present now, so that their removal can be named too.
    for (const QString& name : QDir(QStringLiteral("/sys/class/hidraw")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The class folder holds symbolic links. The resolved path is the key because
        // SlotDeviceRemoved looks the name up by the path in the change, and a key in another form
        // would not be found.
        const QString path = QDir(QStringLiteral("/sys/class/hidraw/") + name).canonicalPath();
        m_hidNames.insert(path, HidInterfaceName(path));
    }
    m_pHidMonitor = new ZvDeviceMonitor({QStringLiteral("hidraw")}, ZvDeviceMonitor::Source::Auto, this);
    connect(m_pHidMonitor, &ZvDeviceMonitor::DeviceAdded, this, &ZVCorvanta::SlotDeviceArrived);
    connect(m_pHidMonitor, &ZvDeviceMonitor::DeviceRemoved, this, &ZVCorvanta::SlotDeviceRemoved);

    // Opens a keyboard that was already plugged in, without waiting for an arrival signal.
    InitControlKeyboard();
}

void ZVCorvanta::DeleteGlobalShortcuts()
{
    // The loop variable is a reference to the pointer, so the member array itself is set to null
    // and a second call deletes nothing twice.
    for (MyGlobalShortCut*& shortcut : m_pShortcuts) {
        delete shortcut;
        shortcut = nullptr;
    }
}

// The monitor goes before the keyboard, so that no further arrival can make InitControlKeyboard
// build a new object during shutdown. Unlike CloseControlKeyboard, this path shows no "unplugged"
// notice.
void ZVCorvanta::EndKeyboardOperation()
{
    DeleteGlobalShortcuts();
    delete m_pHidMonitor;
    m_pHidMonitor = nullptr;
    if (m_pKeyboard) {
        m_pKeyboard->CloseDevice();
        m_pKeyboard->ExitHid();
        delete m_pKeyboard;
        m_pKeyboard = nullptr;
    }
}

// Builds the text that is matched against m_strKeyboardVendor. For example
// "HID_ID=0003:00001A2B:000005C4" becomes "HID\VID_1A2B&PID_05C4". An unreadable file, a missing
// line or a malformed one gives an empty name.
QString ZVCorvanta::HidInterfaceName(const QString& sysPath)
{
    // The HID device above the hidraw node announces "HID_ID=<bus>:<vendor>:<product>" in hex.
    QFile uevent(sysPath + QStringLiteral("/device/uevent"));
    if (!uevent.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : uevent.readAll().split('\n')) {
        if (!line.startsWith("HID_ID="))
            continue;
        const QList<QByteArray> f = line.mid(7).split(':');
        bool okV = false, okP = false;
        // With a field count other than three both flags stay false, so the line is rejected below
        // without touching fields that do not exist.
        const uint vendor = f.size() == 3 ? f[1].toUInt(&okV, 16) : 0;
        const uint product = f.size() == 3 ? f[2].toUInt(&okP, 16) : 0;
        if (!okV || !okP || vendor > 0xFFFF || product > 0xFFFF)
            return {};
        return QStringLiteral("HID\\VID_%1&PID_%2")
            .arg(vendor, 4, 16, QLatin1Char('0'))
            .arg(product, 4, 16, QLatin1Char('0'))
            .toUpper();
    }
    return {};
}

void ZVCorvanta::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier separates keys that share a Qt code: 1 on the top row becomes 0x31 and
    // cuts the preview, 1 on the keypad becomes 0x61 and sends the subtitles signal.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const quint32 vk = ZvVirtualKeys::FromQtKey(event->key(), keypad);

    // Ctrl or Shift with the quote key clears every CG page, shortcuts on or off.
    if (vk == 0xDE && (ctrl || shift))
        emit EventManager::instance()->SignalClearAllCG();
    // With shortcuts off the key keeps its normal window behaviour. The CG clearing above has
    // already happened by then, and it does not end the handling of the key.
    if (!m_pConfiguration->IsShortcutEnabled())
        return QMainWindow::keyPressEvent(event);

    // The digits 1 to 4 become the zero-based indexes 0 to 3; key 3 gives 0x33 - 0x31 = 2.
    if (vk >= 0x31 && vk <= 0x34)
        return CutPVM(int(vk - 0x31));
    // F1 to F4 map to 0 to 3 in the same way. Ctrl turns the cut to programme into a recording
    // request for that channel.
    if (vk >= 0x70 && vk <= 0x73) {
        if (ctrl)
            emit signalChannelRecord(int(vk - 0x70));
        else
            CutPGM(int(vk - 0x70));
        return;
    }
    switch (vk) {
    case 0x0D: return SlotNotifyHardReaplace();
    case 0x20: return onClickAutoCutButton();
    case 0x21: return SlotRecord();
    // The End key sends -1, a value outside the 0 to 3 that Ctrl with F1 to F4 sends.
    case 0x23: emit signalChannelRecord(-1); return;
    case 0x24: return StartLive();
    case 0x61: emit signalSubtitles(); return;
    case 0x62: emit signalSuperScripit(); return;
    case 0x63: emit signalClock(); return;
    // The keypad keys go through click(), so they run whatever the button is connected to, and a
    // disabled button ignores the key just as it ignores the mouse.
    case 0x67: ui.m_pDelayButton->click(); return;
    case 0x68: ui.m_pSafeChannelButton->click(); return;
    case 0x69: ui.m_bStopDelayButton->click(); return;
    case 0x6D: ui.FTBpushButton->click(); return;
    // The effect keys are B, N, M, comma, period and slash on a US layout; the effect numbers do
    // not follow the order of the keys.
    case 'B': emit signalSelectEffect(2); return;
    case 0xBE: emit signalSelectEffect(3); return;
    case 'N': emit signalSelectEffect(5); return;
    case 0xBF: emit signalSelectEffect(6); return;
    case 'M': emit signalSelectEffect(8); return;
    case 0xBC: emit signalSelectEffect(11); return;
    default: break;
    }
    if (!Swallowed(vk))
        QMainWindow::keyPressEvent(event);
}

// The flag lives in the configuration, where keyPressEvent and both volume slots read it. This hot
// key does not test the flag itself, since it must also be able to switch the shortcuts back on.
void ZVCorvanta::slotActivated()
{
    const bool on = !m_pConfiguration->IsShortcutEnabled();
    m_pConfiguration->SetShortcutEnabled(on);
    emit EventManager::instance()->NotifyMsg(on ? QStringLiteral("快捷键开启.....") : QStringLiteral("快捷键关闭....."), 0);
}

void ZVCorvanta::slotIncreasePgmVol()
{
    // A global hot key arrives without passing through keyPressEvent, so the switch has to be
    // tested here again. The signal carries 1 for louder and 2 for quieter.
    if (m_pConfiguration->IsShortcutEnabled())
        emit signalChangePgmVol(1);
}

void ZVCorvanta::slotReducePgmVol()
{
    if (m_pConfiguration->IsShortcutEnabled())
        emit signalChangePgmVol(2);
}

void ZVCorvanta::SlotDeviceArrived(const ZvDeviceChange& change)
{
    const QString name = HidInterfaceName(change.sysPath);
    // The name is stored for devices of other vendors as well, so that their removal finds its own
    // name and is not taken for the keyboard.
    m_hidNames.insert(change.sysPath, name);
    if (name.contains(m_strKeyboardVendor))
        InitControlKeyboard();
}

void ZVCorvanta::SlotDeviceRemoved(const ZvDeviceChange& change)
{
    // The sysfs folder is gone by now: the name comes from the arrival (or the start-up scan).
    const QString name = m_hidNames.take(change.sysPath);
    if (name.contains(m_strKeyboardVendor))
        CloseControlKeyboard();
}

// Runs at start-up and again when a device of the vendor arrives. The result is true even if no
// device was found or opened; IsOpen() on the keyboard object tells the real state.
bool ZVCorvanta::InitControlKeyboard()
{
    // One keyboard object at a time: a second arrival keeps the existing object and only opens
    // its device when it has none.
    if (!m_pKeyboard) {
        m_pKeyboard = new ZVDorrikKeyboardContrlProcess(KeyboardBackendFactory() ? KeyboardBackendFactory()() : nullptr);
        // Done once per object, at its creation. Connecting the same object again would double the
        // links, and one key press would then act twice.
        ConnectControlKeyboard();
        m_pKeyboard->InitHid(m_pProjectModel->GetKeyboardBackground(), m_pProjectModel->GetKeyboardLuminosity());
    }
    if (!m_pKeyboard->IsOpen()) {
        for (const ZvHidDeviceEntry& entry : m_pKeyboard->EnumerateDevices()) {
            if (entry.vendorId != ZVDorrikKeyboardContrlProcess::kVendorId)
                continue;
            if (m_iKeyboardProductId && entry.productId != m_iKeyboardProductId)
                continue;
            // Announced only when the device really opened; a keyboard without access rights
            // (no udev rule for its hidraw node) would otherwise be reported as working.
            if (m_pKeyboard->OpenDevice(entry))
                emit EventManager::instance()->NotifyMsg(QStringLiteral("导播键盘插入并开启"), 0);
            else
                ZVLOG_WARNING("control keyboard %s could not be opened", entry.path.constData());
            // Only the first matching device is tried, even when opening it fails; the next
            // attempt comes with the next call.
            break;
        }
    }
    // SetPgmButtonState and SetPvwButtonState signal a selection only while a keyboard object
    // exists. A keyboard plugged in later therefore has to be told the current channels here; -1
    // means none and is not sent.
    const int pgm = m_pConfiguration->m_iPGMIndex.load();
    const int pvw = m_pConfiguration->m_iPVMIndex.load();
    if (pgm >= 1)
        emit signalSelectPGM(pgm);
    if (pvw >= 1)
        emit signalSelectPVM(pvw);
    return true;
}

bool ZVCorvanta::CloseControlKeyboard()
{
    // Deleting the object also removes the connections made in ConnectControlKeyboard, so the next
    // arrival can connect a new object from scratch.
    if (m_pKeyboard) {
        m_pKeyboard->CloseDevice();
        m_pKeyboard->ExitHid();
        delete m_pKeyboard;
        m_pKeyboard = nullptr;
    }
    emit EventManager::instance()->NotifyMsg(QStringLiteral("导播键盘拔出"), 0);
    return true;
}

void ZVCorvanta::ConnectControlKeyboard()
{
    using K = ZVDorrikKeyboardContrlProcess;
    K* k = m_pKeyboard;
    connect(k, &K::signalSelectEffect, this, &ZVCorvanta::slotSelectEffect);
    // Queued, so the channel change runs from the event loop after the keyboard's emitting code
    // has returned.
    connect(k, &K::signalSelectPGM, this, &ZVCorvanta::slotSelectPGM, Qt::QueuedConnection);
    connect(k, &K::signalSelectPVM, this, &ZVCorvanta::slotSelectPVM, Qt::QueuedConnection);
    connect(k, &K::signalMonitor, this, &ZVCorvanta::slotMonitorChannel);
    connect(k, &K::signalLive, this, &ZVCorvanta::StartLive);
    connect(k, &K::signalRecord, this, &ZVCorvanta::SlotRecord);
    connect(k, &K::signalChangeVol, this, &ZVCorvanta::slotSetChannnelVol);
    connect(k, &K::signalTBarChange, this, &ZVCorvanta::slotTBarChange);
    connect(k, &K::signalTake, this, &ZVCorvanta::SlotNotifyHardReaplace);
    connect(k, &K::signalCut, this, &ZVCorvanta::onClickAutoCutButton);
    // These three are passed on from signal to signal, so a key on the control keyboard and keypad
    // 1 to 3 in keyPressEvent reach the same receivers.
    connect(k, &K::signalClock, this, &ZVCorvanta::signalClock);
    connect(k, &K::signalSubtitles, this, &ZVCorvanta::signalSubtitles);
    connect(k, &K::signalSuperScripit, this, &ZVCorvanta::signalSuperScripit);
    connect(k, &K::signalDelayOnOff, this, &ZVCorvanta::slotDelayOnOff);
    connect(k, &K::signalEmergencyCut, this, &ZVCorvanta::slotEmergencyCut);
    connect(k, &K::signalRecoveryDelay, this, &ZVCorvanta::slotRecoveryDelay);
    connect(k, &K::signalSoundCard, this, &ZVCorvanta::SlotClickPGMAudioPushButtonFromKeyboard);
    connect(k, &K::signalSDI, this, &ZVCorvanta::SlotHDMIFromKeyboard);
    connect(k, &K::signalGraphics, this, &ZVCorvanta::SlotMultiShowFromKeyboard);
    // The CG window and the programme tuning widget may be absent. They are linked only if they
    // exist now; one created later stays unlinked until a new keyboard object is made.
    if (ZVCGWindow* cg = m_pCGWindow) {
        connect(k, &K::signalPGM_CG, cg, &ZVCGWindow::slotPGM_CG);
        connect(k, &K::signalPVM_CG, cg, &ZVCGWindow::slotPVM_CG);
    }
    if (ZVTuneSubWidgetForPGM* pgm = m_pTuneSubWidgetForPGM) {
        connect(k, &K::signalMutePGM, pgm, &ZVTuneSubWidgetForPGM::slotMutePGM);
        connect(k, &K::signalMonitorPGM, pgm, &ZVTuneSubWidgetForPGM::slotMonitorPGM);
        connect(k, &K::signalChangePGMVol, pgm, &ZVTuneSubWidgetForPGM::slotSetPgmVol);
    }

    // Lamp feedback, queued: the lamps change after the emitting slot has finished.
    const auto q = Qt::QueuedConnection;
    connect(EventManager::instance(), &EventManager::signalMonitor, k, &K::slotMonitor, q);
    connect(this, &ZVCorvanta::signalSelectPVM, k, &K::slotSelectPVM, q);
    connect(this, &ZVCorvanta::signalSelectPGM, k, &K::slotSelectPGM, q);
    connect(this, &ZVCorvanta::signalLive, k, &K::slotLive, q);
    connect(this, &ZVCorvanta::signalRecord, k, &K::slotRecord, q);
    connect(this, &ZVCorvanta::signalSDI, k, &K::slotSDI, q);
    connect(this, &ZVCorvanta::signalGraphics, k, &K::slotGraphics, q);
    connect(this, &ZVCorvanta::signalSoundCard, k, &K::slotSoundCard, q);
    connect(this, &ZVCorvanta::signalDelayOnOff, k, &K::slotDelay, q);
    if (ZVCGWindow* cg = m_pCGWindow) {
        connect(cg, &ZVCGWindow::signalPGM_CG, k, &K::slotPGM_CG, q);
        connect(cg, &ZVCGWindow::signalPVM_CG, k, &K::slotPVM_CG, q);
    }
    if (ZVTuneSubWidgetForPGM* pgm = m_pTuneSubWidgetForPGM) {
        connect(pgm, &ZVTuneSubWidgetForPGM::signalMonitorPGM, k, &K::slotMonitorPGM, q);
        connect(pgm, &ZVTuneSubWidgetForPGM::signalMutePGM, k, &K::slotMutePGM, q);
    }
}
