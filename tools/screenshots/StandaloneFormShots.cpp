/*
 * Builds settings forms and CG pages one at a time, sets the few values a picture should show
 * straight on the form's own controls, and returns the widget unshown. The caller owns it through
 * the returned pointer and does the showing. The functions share no state and may run in any
 * order, but a QApplication must exist first, since they create widgets.
 */
#include "tools/screenshots/StandaloneFormShots.h"

#include "settings/ZVSelectAudioOrVedioDeviceDlg.h"
#include "settings/ZVShadowSetDlg.h"
#include "settings/ZVSubtitleSetDlg.h"
#include "settings/ZVSystemSetDlg.h"
#include "settings/ZVVedioOutputSetDlg.h"
#include "settings/ZVVidiconDelay.h"
#include "ui/cg/ZVCGChannelChildWidget.h"
#include "ui/cg/ZVCGClockChildWidget.h"
#include "ui/cg/ZVCGImage.h"
#include "ui/cg/ZVCGTabChildWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

std::unique_ptr<QWidget> DeviceSelectionShot()
{
    auto dialog = std::make_unique<ZVSelectAudioOrVedioDeviceDlg>();
    // setEditText puts free text into an editable combo box without needing a matching list entry,
    // so the names shown do not depend on the devices of this machine.
    dialog->veidoDeviceComboBox->setEditText(QStringLiteral("ZV Virtual Capture Card"));
    dialog->audioDeviceComboBox->setEditText(QStringLiteral("alsa_input.pci-0000_00_1f.3.analog-stereo"));
    return dialog;
}

std::unique_ptr<QWidget> ShadowSettingsShot()
{
    auto dialog = std::make_unique<ZVShadowSetDlg>();
    dialog->shadowTypes[1]->setChecked(true);
    // Slider and field are both set to 40, so the picture shows them in agreement without relying
    // on one to update the other.
    dialog->sliders[0]->setValue(40);
    dialog->fields[0]->setText(QStringLiteral("40"));
    return dialog;
}

std::unique_ptr<QWidget> SubtitleStyleShot()
{
    auto dialog = std::make_unique<ZVSubtitleSetDlg>();
    dialog->fontSizeComboBox->setCurrentText(QStringLiteral("24"));
    // The style comes from the form's own helper, so the button is painted as the form itself
    // would paint #ffcc00.
    dialog->selectColorPushButton->setStyleSheet(ZVSubtitleSetDlg::ColorButtonStyle(QStringLiteral("#ffcc00")));
    dialog->boldCheckBox->setChecked(true);
    dialog->m_pSubtitleUseOrNotCheckBox->setChecked(true);
    dialog->lineEdit->setText(QStringLiteral("80"));
    dialog->lineEdit_3->setText(QStringLiteral("3"));
    return dialog;
}

std::unique_ptr<QWidget> SystemSetShot()
{
    return std::make_unique<ZVSystemSetDlg>();
}

std::unique_ptr<QWidget> VideoOutputSettingsShot()
{
    auto dialog = std::make_unique<ZVVedioOutputSetDlg>();
    dialog->frameRateComboBox->setCurrentText(QStringLiteral("25"));
    return dialog;
}

std::unique_ptr<QWidget> CameraDelayShot()
{
    auto page = std::make_unique<ZVVidiconDelay>();
    page->m_pstDiskPathEdit->setText(QStringLiteral("/srv/delay"));
    return page;
}

std::unique_ptr<QWidget> CGChannelPageShot()
{
    auto page = std::make_unique<ZVCGChannelChildWidget>(nullptr);
    // The entries are added here by hand; the first one added to an empty combo box becomes the
    // current one.
    page->channelIDComboBox->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    return page;
}

std::unique_ptr<QWidget> CGClockPageShot()
{
    return std::make_unique<ZVCGClockChildWidget>(nullptr);
}

std::unique_ptr<QWidget> CGImagePageShot()
{
    return std::make_unique<ZVCGImage>(nullptr);
}

std::unique_ptr<QWidget> CGToolPageShot()
{
    return std::make_unique<ZVCGTabChildWidget>(nullptr);
}
