#include "ui/cg/CZvCGChannelWindow.h"

#include "cg/ZVCGChannel.h"

CZvCGChannelWindow::CZvCGChannelWindow(QWidget* parent, ZVCGChannel* layer)
    : ZVCGItemWindow(parent, layer)
    , m_channel(layer)
{
    UpdateImage();
}

CZvCGChannelWindow::~CZvCGChannelWindow() = default;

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
    if (ZVCGItemWindow::UpdateGeometry())
        changed = true;
    return changed;
}
