#include "ui/cg/CZvCGImageSeriseWindow.h"

#include "cg/ZVCGImageSerise.h"
#include "core/ZvLogging.h"

CZvCGImageSeriseWindow::CZvCGImageSeriseWindow(QWidget* parent, ZVCGImageSerise* layer)
    : ZVCGItemWindow(parent, layer)
    , m_sequence(layer)
{
    m_cachedTransparency = 0.0;
    m_cachedAngle = 0.0;
    {
        // The base routine once more, now with this window's comparison: the
        // layer's first frame reaches the label.
        QMutexLocker lock(&m_mutex);
        if (UpdateGeometry())
            RenderLocked();
    }
    if (layer->GetTotalBytes() > kMaterialLimit)
        ZVLOG_WARNING("image material of %d bytes is over the limit of %d bytes", layer->GetTotalBytes(),
                      kMaterialLimit);
}

CZvCGImageSeriseWindow::~CZvCGImageSeriseWindow() = default;

bool CZvCGImageSeriseWindow::UpdateGeometry()
{
    bool changed = false;
    const int index = m_sequence->GetCurrentIndex();
    if (index != m_cachedIndex) {
        m_cachedIndex = index;
        changed = true;
    }
    const QDateTime stamp = m_sequence->GetLoadTime();
    if (stamp != m_cachedStamp) {
        m_cachedStamp = stamp;
        changed = true;
    }
    return changed;
}

bool CZvCGImageSeriseWindow::UpdateImage()
{
    QMutexLocker lock(&m_mutex);
    if (ZVCGItemWindow::UpdateGeometry()) {
        m_picture = Transform(m_layer->GetImage(), m_layer->GetSize(), m_layer->GetTransparency(),
                              m_layer->GetAngle());
        ShowPicture(m_picture);
        return true;
    }
    if (UpdateGeometry()) {
        m_picture = Transform(m_layer->GetImage(), m_layer->GetSize(), m_layer->GetTransparency(),
                              m_layer->GetAngle());
        return true;
    }
    return false;
}
