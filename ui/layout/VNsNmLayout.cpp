/*
 * Removes the box layout's default spacing and margins on construction.
 */
#include "ui/layout/VNsNmLayout.h"

VNsNmLayout::VNsNmLayout(QWidget* parent) : QVBoxLayout(parent)
{
    setSpacing(0);
    setContentsMargins(0, 0, 0, 0);
}

VNsNmLayout::~VNsNmLayout() = default;
