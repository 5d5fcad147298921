/*
 * Writes the "type" property that style sheets select on and makes the widget's style evaluate its
 * rules again. Both functions ignore a null widget.
 */
#include "ui/layout/ZvStyleType.h"

#include <QVariant>
#include <QStyle>
#include <QWidget>

namespace ZvStyleType {

void Set(QWidget* widget, const QString& type)
{
    if (!widget)
        return;
    widget->setProperty("type", type);
    Repolish(widget);
}

void Repolish(QWidget* widget)
{
    if (!widget)
        return;
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace ZvStyleType
