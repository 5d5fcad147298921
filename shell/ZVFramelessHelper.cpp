/*
 * Gives attached widgets frame-like dragging and resizing by filtering their events. Each widget
 * has one ZVFramelessWidgetState record in a map; eventFilter finds it and lets it decide whether
 * the widget sees the event. The records read the switches through a pointer to the helper's
 * private data.
 */
#include "shell/ZVFramelessHelper.h"

#include "shell/ZVFramelessWidgetState.h"

#include <QEvent>
#include <QWidget>

namespace {

// Shared by every helper of the process.
int g_edgeWidth = 5;
int g_captionHeight = 30;

} // namespace

ZVFramelessHelper::ZVFramelessHelper(QObject* parent) : QObject(parent), d(std::make_unique<ZVFramelessHelperPrivate>())
{
}

ZVFramelessHelper::~ZVFramelessHelper()
{
    // The map is emptied before the records are deleted, because restoring window flags can send
    // events back into eventFilter, which then finds no record.
    const auto records = d->widgets.values();
    d->widgets.clear();
    qDeleteAll(records);
}

void ZVFramelessHelper::AttachTo(QWidget* widget)
{
    if (!widget || d->widgets.contains(widget))
        return;
    d->widgets.insert(widget, new ZVFramelessWidgetState(d.get(), widget));
    widget->installEventFilter(this);
    // A widget that goes first is only forgotten: its record must not touch it.
    connect(widget, &QObject::destroyed, this, [this, widget] { delete d->widgets.take(widget); });
}

void ZVFramelessHelper::DetachFrom(QWidget* widget)
{
    // A null or unattached widget yields no record and is left untouched.
    ZVFramelessWidgetState* record = d->widgets.take(widget);
    if (!record)
        return;
    widget->removeEventFilter(this);
    // Without this, attaching the widget again would leave two destroyed handlers on it.
    disconnect(widget, &QObject::destroyed, this, nullptr);
    delete record;
}

void ZVFramelessHelper::EnableDragMove(bool enable)
{
    d->dragMove = enable;
}

void ZVFramelessHelper::EnableEdgeResize(bool enable)
{
    d->edgeResize = enable;
}

void ZVFramelessHelper::EnableMoveOutline(bool enable)
{
    // Outline switches must be pushed to the records, which create or delete their rubber band.
    // The drag and resize switches are simply read at each event.
    d->moveOutline = enable;
    UpdateOutlines();
}

void ZVFramelessHelper::EnableResizeOutline(bool enable)
{
    d->resizeOutline = enable;
    UpdateOutlines();
}

void ZVFramelessHelper::UpdateOutlines()
{
    for (ZVFramelessWidgetState* record : qAsConst(d->widgets))
        record->UpdateOutline();
}

void ZVFramelessHelper::SetEdgeWidth(int width)
{
    if (width != 0)
        g_edgeWidth = width;
}

void ZVFramelessHelper::SetCaptionHeight(int height)
{
    if (height != 0)
        g_captionHeight = height;
}

bool ZVFramelessHelper::IsDragMoveEnabled() const
{
    return d->dragMove;
}

bool ZVFramelessHelper::IsEdgeResizeEnabled() const
{
    return d->edgeResize;
}

bool ZVFramelessHelper::IsMoveOutlineEnabled() const
{
    return d->moveOutline;
}

bool ZVFramelessHelper::IsResizeOutlineEnabled() const
{
    return d->resizeOutline;
}

int ZVFramelessHelper::EdgeWidth()
{
    return g_edgeWidth;
}

int ZVFramelessHelper::CaptionHeight()
{
    return g_captionHeight;
}

bool ZVFramelessHelper::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::HoverMove: {
        // A watched object that is not a widget casts to null and finds no record. When
        // HandleEvent returns true, the widget does not receive the event.
        ZVFramelessWidgetState* record = d->widgets.value(qobject_cast<QWidget*>(watched));
        if (record)
            return record->HandleEvent(event);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
