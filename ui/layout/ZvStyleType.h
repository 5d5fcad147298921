#pragma once
// ZvStyleType: the look hooks of the layout editors. An editor writes a state name into a
// widget's dynamic property "type" and the application style sheet picks the look by it; the
// widget has to be polished again for a changed property to take effect.
//
// GUI thread only.
#include <QString>

class QWidget;

namespace ZvStyleType {

// Sets "type" to `type` and re-polishes the widget.
void Set(QWidget* widget, const QString& type);
// Re-polishes the widget after a property change.
void Repolish(QWidget* widget);

} // namespace ZvStyleType
