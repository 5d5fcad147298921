/*
 * Builds source dialogs and pages with fixed sample values and returns them unshown, owned by the
 * caller. The functions given a program folder first turn on the virtual devices there, because
 * their windows name one of them. The configuration file, the device discovery and the session are
 * shared by the whole program, so what is set here outlasts the call, except the session token,
 * which is emptied again.
 */
#include "tools/screenshots/SourceDialogShots.h"

#include "core/ZvIniConfig.h"
#include "dialog/BlackMagicConfigDialog.h"
#include "dialog/DeviceConfigDialog.h"
#include "dialog/InputSourceConfigDialog.h"
#include "dialog/SourceSelectionDialog.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVNetFlowInputDlg.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

namespace {

// The virtual capture devices, listed by the catalogue as on a machine without a camera.
void UseVirtualDevices(const QString& programFolder)
{
    // Written before the refresh, so that the new device lists are built with the setting in
    // place. It stays in the file afterwards.
    WriteIniValue(QDir(programFolder).filePath(QStringLiteral("config.ini")), QStringLiteral("config"),
                  QStringLiteral("virtual_capture_device"), QStringLiteral("1"));
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
}

} // namespace

std::unique_ptr<QWidget> SourceSelectionShot(const QString& programFolder)
{
    UseVirtualDevices(programFolder);
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetToken(QStringLiteral("screenshot"));
    QList<Activity> lives;
    // The quint64 casts give both pairs the same type, which the braced list needs. The second
    // entry has id 0, which also ends up in its stream address.
    for (const auto& [id, name] : {std::make_pair(quint64(2001), QStringLiteral("主会场")),
                                   std::make_pair(quint64(0), QStringLiteral("分会场B"))}) {
        Activity live;
        live.id = id;
        live.name = name;
        live.urlGroup.hdlUrl = QStringLiteral("http://hdl.live.example.com/live/%1.flv").arg(id);
        lives << live;
    }
    session->SetLiveList(lives);
    auto dialog = std::make_unique<SourceSelectionDialog>(QStringLiteral("device"), nullptr);
    // A combo box that is not editable ignores text missing from its list, so the virtual devices
    // must be listed before the dialog is built.
    dialog->m_pstVideoSourceCombo->setCurrentText(QStringLiteral("ZV Virtual Capture Card"));
    // The token is set only while the dialog is built and its device chosen; the live list stays
    // in the session.
    session->SetToken(QString());
    return dialog;
}

std::unique_ptr<QWidget> DevicePageShot(const QString& programFolder)
{
    UseVirtualDevices(programFolder);
    auto page = std::make_unique<DeviceConfigDialog>(1, QStringLiteral("ZV Virtual Capture Card"), QString(),
                                                     nullptr, nullptr);
    page->SetCurrentFormat(1280, 720, QStringLiteral("YUY2"), QStringLiteral("48000"));
    return page;
}

std::unique_ptr<QWidget> DeckLinkPageShot()
{
    auto page = std::make_unique<BlackMagicConfigDialog>(1, QStringLiteral("Blackmagic DeckLink Mini Recorder"),
                                                         nullptr, nullptr);
    page->SetDisplayMode(QStringLiteral("HD 1080i 50"));
    return page;
}

std::unique_ptr<QWidget> SourceOptionsPageShot()
{
    return std::make_unique<InputSourceConfigDialog>(nullptr, nullptr, true);
}

std::unique_ptr<QWidget> NetworkStreamShot()
{
    auto dialog = std::make_unique<ZVNetFlowInputDlg>(nullptr);
    dialog->SetUrl(QStringLiteral("rtmp://192.168.1.20/live/camera1"));
    dialog->SetBufferTime(1500);
    dialog->SetStreamType(1);
    return dialog;
}
