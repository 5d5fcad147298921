#include "ui/cg/ZVXDataWindow.h"

#include "cg/ZVXData.h"

ZVXDataWindow::ZVXDataWindow(QWidget* parent, ZVXData* layer)
    : ZVCGWordWindow(parent, layer)
    , m_ticker(layer)
{
    connect(layer, &ZVXData::signalOnTimer, this, &ZVXDataWindow::showTicker);
}

ZVXDataWindow::~ZVXDataWindow() = default;

bool ZVXDataWindow::UpdateGeometry()
{
    ZVCGWordWindow::UpdateGeometry(); // keeps the caches current
    return true;
}

void ZVXDataWindow::showTicker()
{
    UpdateImage();
}
