/*
 * A QPushButton that can take its object name at construction.
 */
#include "ui/widgets/ZVButton.h"

ZVButton::ZVButton(QWidget* parent) : QPushButton(parent)
{
}

ZVButton::ZVButton(const QString& name, QWidget* parent) : QPushButton(parent)
{
    setObjectName(name);
}

ZVButton::~ZVButton() = default;
