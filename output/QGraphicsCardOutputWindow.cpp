#include "output/QGraphicsCardOutputWindow.h"

#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "player/ZvPlayerQueue.h"

#include <QCloseEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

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
    auto* menu = new QMenu(this);
    QAction* quit = menu->addAction(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, this, [] {
        if (EventManager* bus = EventManager::instance()) emit bus->inputDisplayCardStop(OutputEvents::DisplayCardStop());
    });
    return menu;
}

void QGraphicsCardOutputWindow::ShowContextMenu(const QPoint& pos)
{
    QMenu* menu = CreateContextMenu();
    menu->exec(mapToGlobal(pos));
    delete menu;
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
