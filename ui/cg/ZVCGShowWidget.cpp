/*
 * Turns key presses into layer signals, paints the guide rectangle and moves item windows by drag
 * and drop. The press records where a drag may begin, the move packs the window's address and grab
 * point into mime data and blocks in the drag loop, and the drop, arriving inside that loop, finds
 * the window and moves it. m_dragStart links press and move; (0, 0) means no drag may start.
 */
#include "ui/cg/ZVCGShowWidget.h"

#include "cg/ZVCGGlobalSetting.h"

#include "ui/cg/ZVCGItemWindow.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>

ZVCGShowWidget::ZVCGShowWidget(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    m_cursor = QPixmap(QStringLiteral(":/ZVLive_Studio/Resources/cgcurs.png"));
}

ZVCGItemWindow* ZVCGShowWidget::ItemWindowAt(const QPoint& point) const
{
    return qobject_cast<ZVCGItemWindow*>(childAt(point));
}

// The address is compared with the direct children and not dereferenced, so one that names no
// window of this canvas gives null.
ZVCGItemWindow* ZVCGShowWidget::OwnWindow(qint64 address) const
{
    for (ZVCGItemWindow* window : findChildren<ZVCGItemWindow*>(QString(), Qt::FindDirectChildrenOnly))
        if (reinterpret_cast<qint64>(window) == address)
            return window;
    return nullptr;
}

// Qt maps a press that an item window passes up into canvas coordinates, so it can be compared
// with window->pos(). A press on bare canvas clears an earlier start.
void ZVCGShowWidget::mousePressEvent(QMouseEvent* event)
{
    if (!ItemWindowAt(event->pos())) {
        m_dragStart = QPoint(0, 0);
        QWidget::mousePressEvent(event);
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_dragStart = event->pos();
}

void ZVCGShowWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || m_dragStart == QPoint(0, 0))
        return;
    // With a start distance of 10, a move by (6, 5) adds up to 11 and starts the drag.
    if ((event->pos() - m_dragStart).manhattanLength() < QApplication::startDragDistance())
        return;
    ZVCGItemWindow* window = ItemWindowAt(m_dragStart);
    if (!window || !window->pixmap() || window->pixmap()->isNull())
        return;
    // The drag loop takes the real release, so the window is given one now to end its press.
    QMouseEvent release(QEvent::MouseButtonRelease, event->pos(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &release);

    // A window at (100, 50) with the pointer at (130, 70) gives (30, 20); a drop at (300, 200)
    // then puts its corner at (270, 180).
    const QPoint hotSpot = event->pos() - window->pos();
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << hotSpot << qint64(reinterpret_cast<qint64>(window));
    auto* data = new QMimeData;
    data->setData(QLatin1String(MimeType()), payload);

    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setDragCursor(m_cursor, Qt::MoveAction);
    drag->setHotSpot(hotSpot);
    QPixmap picture = *window->pixmap();
    {
        QPainter painter(&picture);
        painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        painter.fillRect(picture.rect(), QColor(0, 0, 0, 100));
    }
    drag->setPixmap(picture);
    window->hide();
    // dropEvent sets MoveAction once it has placed the window; any other result brings the hidden
    // window back where it stood.
    if (drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction) != Qt::MoveAction)
        window->show();
    event->accept();
}

void ZVCGShowWidget::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void ZVCGShowWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(MimeType()))) {
        event->ignore();
        return;
    }
    // The drag's default action is copy, so a move within this canvas has to be set explicitly.
    if (event->source() == this) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->acceptProposedAction();
    }
}

void ZVCGShowWidget::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasFormat(QLatin1String(MimeType())) || event->source() != this) {
        event->ignore();
        return;
    }
    QDataStream stream(event->mimeData()->data(QLatin1String(MimeType())));
    QPoint hotSpot;
    qint64 address = 0;
    stream >> hotSpot >> address;
    ZVCGItemWindow* window = OwnWindow(address);
    if (stream.status() != QDataStream::Ok || !window) {
        event->ignore();
        return;
    }
    QRect target = window->geometry();
    target.moveTopLeft(event->pos() - hotSpot);
    if (!target.intersects(rect()))
        return;
    // A hidden widget gets its move event when it is next shown, so show() also lets the window
    // pass its new position to the layer.
    window->move(target.topLeft());
    window->show();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

ZVCGShowWidget::~ZVCGShowWidget() = default;

void ZVCGShowWidget::keyPressEvent(QKeyEvent* event)
{
    const bool control = event->modifiers() == Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_C:
        if (control)
            emit signalCopyLayer(-1);
        break;
    case Qt::Key_V:
        if (control) {
            // Returning leaves the event accepted; the base call below ignores it, which hands the
            // key on to the parent.
            emit signalPasteLayer();
            return;
        }
        break;
    case Qt::Key_Up:
        emit signalUpdataYPos(-1);
        break;
    case Qt::Key_Down:
        emit signalUpdataYPos(1);
        break;
    case Qt::Key_Left:
        emit signalUpdataXPos(-1);
        break;
    case Qt::Key_Right:
        emit signalUpdataXPos(1);
        break;
    case Qt::Key_Delete:
        emit signalDelteLayer(-1);
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void ZVCGShowWidget::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    if (!store || !store->BorderSetting().isLine)
        return;
    const ZVCGBorderSetting& guide = store->BorderSetting();
    QPainter painter(this);
    QPen pen = painter.pen();
    pen.setWidth(guide.LineWidth);
    pen.setColor(guide.LineColour);
    painter.setPen(pen);
    // The margins count on both sides: a width of 1920 and a LeftWidth of 96 give a rectangle 1728
    // wide, from x 96 to 1824.
    painter.drawRect(guide.LeftWidth, guide.TopWidth, width() - 2 * guide.LeftWidth,
                     height() - 2 * guide.TopWidth);
}
