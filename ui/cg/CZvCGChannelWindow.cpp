/*
 * Ties a live-channel layer to its crop dialog and feeds its cropped picture to the outputs. The
 * layer holds a plain pointer to the dialog this window owns, so the constructor registers it and
 * the destructor withdraws it.
 */
#include "ui/cg/CZvCGChannelWindow.h"

#include "cg/ZVCGChannel.h"
#include "ui/layout/ZVScreenClipingDlg.h"

#include <QMenu>

CZvCGChannelWindow::CZvCGChannelWindow(QWidget* parent, ZVCGChannel* layer)
    : ZVCGItemWindow(parent, layer)
    , m_channel(layer)
{
    m_pClipingDlg = new ZVScreenClipingDlg(layer, nullptr);
    m_pClipingDlg->SetDlgType(2);
    layer->SetCropDialog(m_pClipingDlg);
    connect(m_pClipingDlg, &QDialog::accepted, this, [this] {
        const QRect crop = m_pClipingDlg->GetClipRect();
        SetLayerWidth(crop.width());
        SetLayerHeight(crop.height());
    });
    m_menu->addAction(QStringLiteral("通道设置"), m_pClipingDlg, &QDialog::show);
    UpdateImage();
}

CZvCGChannelWindow::~CZvCGChannelWindow()
{
    // Withdrawn before the delete, so the layer keeps no dangling pointer, and only if the layer
    // still refers to this dialog. The layer must outlive the window.
    if (m_channel->GetCropDialog() == m_pClipingDlg)
        m_channel->SetCropDialog(nullptr);
    delete m_pClipingDlg;
}

QImage CZvCGChannelWindow::CopyImage()
{
    return Transform(m_channel->GetImage(), m_channel->GetSize(), m_channel->GetTransparency(),
                     m_channel->GetAngle());
}

bool CZvCGChannelWindow::UpdateGeometry()
{
    bool changed = false;
    const QRect crop = m_channel->GetClipRect();
    if (crop != m_cachedCrop) {
        m_cachedCrop = crop;
        changed = true;
    }
    const QSize resolution = m_channel->GetResolution();
    if (resolution != m_cachedResolution) {
        m_cachedResolution = resolution;
        changed = true;
    }
    // Called even when changed is already true, so the base's cached values move on too.
    if (ZVCGItemWindow::UpdateGeometry())
        changed = true;
    return changed;
}
