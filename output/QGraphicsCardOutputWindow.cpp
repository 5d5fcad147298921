#include "output/QGraphicsCardOutputWindow.h"

#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "player/ZvPlayerQueue.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

#include <memory>

QGraphicsCardOutputWindow::QGraphicsCardOutputWindow(QWidget* parent) : QWidget(parent)
{
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &QGraphicsCardOutputWindow::ShowContextMenu);
}

QGraphicsCardOutputWindow::~QGraphicsCardOutputWindow()
{
    ZvPlayerQueue* presenter = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_presenterMutex);
        presenter = m_pPresenter;
        m_pPresenter = nullptr;
    }
    delete presenter;
}

ZvPlayerQueue* QGraphicsCardOutputWindow::Presenter()
{
    std::lock_guard<std::mutex> lock(m_presenterMutex);
    return m_pPresenter;
}

int QGraphicsCardOutputWindow::PresentFrame(const ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> lock(m_presenterMutex);
    if (m_pPresenter) m_pPresenter->SetFrame(frame);
    else m_pending = frame;
    return -1;
}

QMenu* QGraphicsCardOutputWindow::CreateContextMenu()
{
    // No parent: stopping the output deletes this window, which must not take a menu with it.
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("退出"));
    return menu;
}

void QGraphicsCardOutputWindow::RequestStop()
{
    // Queued: the output (and this window) is deleted only after the menu has closed and the
    // window's own event handling has returned, never under a running exec() or handler.
    EventManager* bus = EventManager::instance();
    if (!bus) return;
    QMetaObject::invokeMethod(
        bus, [bus] { emit bus->inputDisplayCardStop(OutputEvents::DisplayCardStop()); }, Qt::QueuedConnection);
}

void QGraphicsCardOutputWindow::ShowContextMenu(const QPoint& pos)
{
    const std::unique_ptr<QMenu> menu(CreateContextMenu());
    // Only what exec() returns is acted on; the window may be gone by the time it returns.
    QAction* chosen = menu->exec(mapToGlobal(pos));
    if (chosen && chosen == menu->actions().value(0)) RequestStop();
}

void QGraphicsCardOutputWindow::closeEvent(QCloseEvent* event)
{
    if (m_bCloseAllowed) event->accept();
    else event->ignore();
}

void QGraphicsCardOutputWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(127, 127, 127));
}

void QGraphicsCardOutputWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const QSize size = event->size();
    if (size.width() == 0 || size.height() == 0) return;
    setFixedSize(size);
    std::lock_guard<std::mutex> lock(m_presenterMutex);
    if (!m_pPresenter) {
        m_pPresenter = new ZvPlayerQueue(1000, this);
        if (m_pending) m_pPresenter->SetFrame(m_pending);
        m_pending.reset();
    }
}
