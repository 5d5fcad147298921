/*
 * A QLabel that takes its object name at construction.
 */
#include "ui/widgets/ZVLabel.h"

ZVLabel::ZVLabel(const QString& name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
}

ZVLabel::~ZVLabel() = default;
