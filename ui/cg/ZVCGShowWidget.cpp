#include "ui/cg/ZVCGShowWidget.h"

#include "cg/ZVCGGlobalSetting.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPen>

ZVCGShowWidget::ZVCGShowWidget(QWidget* parent)
    : QWidget(parent)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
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
    painter.drawRect(guide.LeftWidth, guide.TopWidth, width() - 2 * guide.LeftWidth,
                     height() - 2 * guide.TopWidth);
}
