/*
 * Lays out a settings form in the constructor: a captioned combo box, a row of edit buttons and a
 * list, stacked in one column. The shared pieces come from the ZvCGPageParts helpers.
 */
#include "ui/cg/ZVCGClockChildWidget.h"

#include "ui/cg/ZvCGPageParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvCGPageParts;

ZVCGClockChildWidget::ZVCGClockChildWidget(QWidget* parent) : QWidget(parent)
{
    SetUpPage(this, QStringLiteral("ZVCGClockChildWidget"), 400, 300);
    auto* column = new QVBoxLayout(this);
    auto* formatRow = new QHBoxLayout;
    label = Caption(this, QStringLiteral("label"), QStringLiteral("预设格式："), Qt::AlignRight);
    formatComboBox = new QComboBox(this);
    formatComboBox->setObjectName(QStringLiteral("formatComboBox"));
    formatRow->addWidget(label);
    formatRow->addWidget(formatComboBox, 1);
    column->addLayout(formatRow);
    // Must come before the style sheet below: the button pointers passed in are null until this
    // call, and cleanPushButton is used right after it.
    AddEditRow(column, this, addPushButton, deletePushButton, cleanPushButton);
    // This page's clean button sits in a groove frame.
    cleanPushButton->setStyleSheet(
        QStringLiteral("QPushButton{border:1px groove #434343;background-color:rgb(103,103,103);}"));
    listWidget = List(this);
    column->addWidget(listWidget);
}

ZVCGClockChildWidget::~ZVCGClockChildWidget() = default;
