/*
 * Sets up an empty page with a margin-free layout; its background rule selects the page by object
 * name, so the name and the style sheet must change together.
 */
#include "ui/guest/ZVconnectTabChildWidget.h"

#include <QVBoxLayout>

ZVconnectTabChildWidget::ZVconnectTabChildWidget(QWidget* parent) : ZVBaseDlg(parent)
{
    setObjectName(QStringLiteral("ZVconnectTabChildWidget"));
    resize(400, 300);
    setStyleSheet(QStringLiteral("QWidget#ZVconnectTabChildWidget\n{\n\tbackground: #343434;\n}"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    setWindowTitle(QStringLiteral("ZVconnectTabChildWidget"));
}
