/*
 * A QLineEdit subclass that adds no behaviour of its own.
 */
#include "ui/widgets/ZVLineEdit.h"

ZVLineEdit::ZVLineEdit(QWidget* parent) : QLineEdit(parent)
{
}

ZVLineEdit::~ZVLineEdit() = default;
