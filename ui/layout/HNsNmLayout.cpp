/*
 * Removes the box layout's default spacing and margins on construction.
 */
#include "ui/layout/HNsNmLayout.h"

HNsNmLayout::HNsNmLayout(QWidget* parent) : QHBoxLayout(parent)
{
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
}

HNsNmLayout::~HNsNmLayout() = default;
