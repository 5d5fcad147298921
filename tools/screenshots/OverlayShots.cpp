/*
 * Builds the overlay pages and dialogs by creating the real widgets and setting their public
 * controls, much as an operator would. Every function returns an unshown widget that owns what was
 * built for it. The logo panels also need a writable folder, because their picture is a file made
 * on the spot.
 */
#include "tools/screenshots/OverlayShots.h"

#include "cg/ZVCGChannel.h"
#include "ui/cg/CFont_Config.h"
#include "ui/cg/SubtitleConfigDialog.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"
#include "ui/cg/ZVCornerMarkTabChildWidget.h"
#include "ui/layout/ZVScreenClipingDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

std::unique_ptr<QWidget> ClockPageShot()
{
    auto page = std::make_unique<ZVCkockTabChildWidget>();
    page->PGMCheckBox->setChecked(true);
    return page;
}

std::unique_ptr<QWidget> CornerLogoPanelsShot(const QString& programFolder)
{
    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(QColor(255, 85, 0));
    const QString path = QDir(programFolder).filePath(QStringLiteral("station_logo.png"));
    // Saved before any panel receives the path, so the file exists by the time the text changes.
    logo.save(path);
    auto page = std::make_unique<QWidget>();
    page->setStyleSheet(QStringLiteral("background-color: rgb(52, 52, 52);"));
    page->resize(870, 220);
    auto* column = new QVBoxLayout(page.get());
    column->setAlignment(Qt::AlignTop);
    for (int i = 1; i <= 4; ++i) {
        auto* panel = new ZVCornerMarkBaseWidget(i, page.get());
        if (i == 1) {
            panel->m_lePicPath->setText(path);
            panel->PGMcheckBox->setChecked(true);
        }
        column->addWidget(panel);
    }
    return page;
}

std::unique_ptr<QWidget> ClockFontDialogShot()
{
    return std::make_unique<CFont_Config>(nullptr);
}

std::unique_ptr<QWidget> SubtitleStyleDialogShot()
{
    auto dialog = std::make_unique<SubtitleConfigDialog>(nullptr);
    dialog->SetCurrentConfig(-1, 3);
    return dialog;
}

std::unique_ptr<QWidget> ChannelCropDialogShot()
{
    // The dialog's constructor takes the layer, so the layer comes first; setParent then hands it
    // to the dialog, which deletes it.
    auto* layer = new ZVCGChannel(1);
    layer->SetResolution(QSize(1280, 720));
    // A half-size rectangle in the centre: (1280 - 640) / 2 = 320 and (720 - 360) / 2 = 180.
    layer->SetClipRect(QRect(320, 180, 640, 360));
    layer->SetChannel(2);
    auto dialog = std::make_unique<ZVScreenClipingDlg>(layer, nullptr);
    layer->setParent(dialog.get());
    dialog->m_uiClipingGroup->setChecked(true);
    // setChecked does not emit clicked, so slots waiting for a click are reached by hand.
    emit dialog->m_uiClipingGroup->clicked(true);
    return dialog;
}

std::unique_ptr<QWidget> CornerLogoBarePageShot()
{
    return std::make_unique<ZVCornerMarkTabChildWidget>();
}
