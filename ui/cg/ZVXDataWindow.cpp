#include "ui/cg/ZVXDataWindow.h"

#include "cg/ZVXData.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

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

void ZVXDataWindow::CommitEdit(const QString& text)
{
    m_ticker->SetDisplayText(text);
}

void ZVXDataWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        ZVCGWordWindow::mousePressEvent(event);
        return;
    }
    // Only while this menu is open: the base press runs it modally and returns once it closed.
    // Not a child of the window, which might be gone when the menu returns.
    QMenu insert(QStringLiteral("插入"));
    insert.setStyleSheet(styleSheet());
    m_menu->addMenu(&insert);
    QPointer<ZVXDataWindow> self(this);
    ZVCGWordWindow::mousePressEvent(event);
    if (self)
        m_menu->removeAction(insert.menuAction());
}
