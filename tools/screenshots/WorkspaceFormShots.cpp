/*
 * Builds the workspace forms one per function, reaching the controls to fill by their Qt object
 * names, and returns each unshown to a caller who owns it. The functions are independent of each
 * other, but need a QApplication to exist.
 */
#include "tools/screenshots/WorkspaceFormShots.h"

#include "workspace/ZVGrabPictureDlg.h"
#include "workspace/ZVInitDlg.h"
#include "workspace/ZVLiveActivityMsgDlg.h"
#include "workspace/ZVMedioBrowserDlg.h"
#include "workspace/ZVMultiviewTabChildWidget.h"
#include "workspace/ZVRecordSetDlg.h"
#include "workspace/ZVRouteSetDlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

// Four sources offered, the four-window mode chosen.
std::unique_ptr<QWidget> MultiviewTabShot()
{
    auto page = std::make_unique<ZVMultiviewTabChildWidget>(4);
    // click() runs the handlers of the button's clicked signal as a mouse press would. findChild
    // gives null for an unknown name and the result is used at once, so the name must match the
    // button's objectName.
    page->findChild<QPushButton*>(QStringLiteral("fourSplitScreenPushButton"))->click();
    return page;
}

std::unique_ptr<QWidget> RouteSetShot()
{
    return std::make_unique<ZVRouteSetDlg>();
}

// The MP4 format ticked.
std::unique_ptr<QWidget> RecordSetShot()
{
    auto dialog = std::make_unique<ZVRecordSetDlg>();
    // setChecked emits toggled but not clicked.
    dialog->findChild<QCheckBox*>(QStringLiteral("MP4CheckBox"))->setChecked(true);
    return dialog;
}

std::unique_ptr<QWidget> InitShot()
{
    return std::make_unique<ZVInitDlg>();
}

std::unique_ptr<QWidget> MedioBrowserShot()
{
    return std::make_unique<ZVMedioBrowserDlg>();
}

// A folder and a prefix filled in.
std::unique_ptr<QWidget> GrabPictureShot()
{
    auto dialog = std::make_unique<ZVGrabPictureDlg>();
    dialog->findChild<QLineEdit*>(QStringLiteral("saveDirLineEdit"))->setText(QStringLiteral("/home/studio/抓图"));
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNamePrefixLineEdit"))->setText(QStringLiteral("cam1_"));
    return dialog;
}

std::unique_ptr<QWidget> LiveActivityMsgShot()
{
    return std::make_unique<ZVLiveActivityMsgDlg>();
}
