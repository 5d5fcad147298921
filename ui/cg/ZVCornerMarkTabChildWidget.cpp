/*
 * Builds a dark page filled by one scroll area around an empty content widget. The constructor
 * does all the work, and the class adds no behaviour afterwards.
 */
#include "ui/cg/ZVCornerMarkTabChildWidget.h"

#include <QScrollArea>
#include <QVBoxLayout>

ZVCornerMarkTabChildWidget::ZVCornerMarkTabChildWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCornerMarkTabChildWidget"));
    setWindowTitle(QStringLiteral("ZVCornerMarkTabChildWidget"));
    resize(659, 252);
    // A plain QWidget paints a style-sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector uses the object name set above, so both have to change together, or the page
    // loses its background.
    setStyleSheet(QStringLiteral("QWidget#ZVCornerMarkTabChildWidget\n{\n\tbackground-color: #343434;\n}"));

    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setStyleSheet(QStringLiteral("background-color: rgb(52, 52, 52);"));
    scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget hands it to the scroll area, which then owns and
    // resizes it.
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 656, 249);
    scrollArea->setWidget(scrollAreaWidgetContents);
    column->addWidget(scrollArea);
}

ZVCornerMarkTabChildWidget::~ZVCornerMarkTabChildWidget() = default;
