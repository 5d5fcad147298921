/*
 * Assembles one panel column out of separately callable pieces. BuildColumn comes first, because
 * the layout it returns is what the title bar, slider area and button area are appended to, so the
 * order of the calls is the order from top to bottom. Label, headset button and slider are created
 * as children of the row, which therefore deletes them, and are handed back through reference
 * parameters. ShowName can run at any time after the title bar exists.
 */
#include "ui/guest/ZvConnectRowForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

namespace ZvConnectRowForm {

// The object name does double duty: it names the row and is the selector in its style sheet, so
// the border and background match this row and not the widgets inside it. Renaming the row later
// would lose the frame.
QVBoxLayout* BuildColumn(QWidget* row, const char* objectName, const QSize& initial)
{
    row->setObjectName(QLatin1String(objectName));
    row->resize(initial);
    row->setWindowTitle(QLatin1String(objectName));
    row->setStyleSheet(QStringLiteral("QWidget#%1\n{\n\tbackground-color: #535353;\n\tborder: 1px groove #4d4d4d;\n}")
                           .arg(QLatin1String(objectName)));
    auto* outer = new QVBoxLayout(row);
    outer->setObjectName(QStringLiteral("verticalLayout_5"));
    outer->setSpacing(6);
    outer->setContentsMargins(0, 0, 0, 0);
    // Created without a parent because addLayout below gives it to the outer layout.
    auto* column = new QVBoxLayout();
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(6);
    outer->addLayout(column);
    return column;
}

// Overwrites both reference parameters. The label and the button share a height of 22, and the
// button's width is fixed too, so the label takes the rest of the bar.
void BuildTitleBar(QWidget* row, QVBoxLayout* column, QLabel*& nameLabel, QPushButton*& headset)
{
    auto* bar = new QHBoxLayout();
    bar->setObjectName(QStringLiteral("horizontalLayout_3"));
    bar->setSpacing(0);
    nameLabel = new QLabel(QStringLiteral("名字"), row);
    nameLabel->setObjectName(QStringLiteral("connectSubWidgetNameLabel"));
    nameLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    nameLabel->setFixedHeight(22);
    nameLabel->setStyleSheet(QStringLiteral(
        "color:#cbcbcb;font:10pt \"宋体\";background:transparent;border:none;border-bottom:1px solid #2d2d2d;"));
    headset = new QPushButton(row);
    headset->setObjectName(QStringLiteral("headsetPushButton"));
    headset->setCheckable(true);
    headset->setFixedSize(22, 22);
    headset->setStyleSheet(QStringLiteral(
        "QPushButton{background:transparent;border:none;image:url(:/ZVCorvanta/Resources/tune/studio144.png);}"
        "QPushButton:hover{background-color:#737373;}"
        "QPushButton:checked{background-color:#3a3a3a;}"));
    bar->addWidget(nameLabel);
    bar->addWidget(headset);
    column->addLayout(bar);
}

// The minimum comes from the caller while the top of the range stays 20.
QHBoxLayout* BuildSliderArea(QWidget* row, QVBoxLayout* column, QSlider*& slider, int minimum,
                             const QString& grooveImage)
{
    auto* area = new QHBoxLayout();
    area->setObjectName(QStringLiteral("horizontalLayout_4"));
    area->setSpacing(6);
    area->setContentsMargins(8, 0, 0, 0);
    auto* inner = new QHBoxLayout();
    inner->setObjectName(QStringLiteral("horizontalLayout_2"));
    inner->setSpacing(0);
    slider = new QSlider(Qt::Vertical, row);
    slider->setObjectName(QStringLiteral("verticalSlider"));
    slider->setRange(minimum, 20);
    // QSlider clamps the value to its range, so a minimum of -60 starts at 0 but a minimum of 5
    // would start at 5.
    slider->setValue(0);
    slider->setMinimumSize(66, 216);
    // The handle is 32 px wide on a 20 px groove; the -6 px margin lets it stick out on both sides
    // (20 + 6 + 6 = 32).
    slider->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical{border-image:url(%1);width:20px;}"
        "QSlider::handle:vertical{image:url(:/ZVCorvanta/Resources/studio176.png);width:32px;height:32px;"
        "margin:0px -6px;}")
                              .arg(grooveImage));
    inner->addWidget(slider);
    area->addLayout(inner);
    // Takes the spare width, which keeps the slider, and whatever the caller adds to the returned
    // layout, at the left.
    area->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(area);
    return inner;
}

// Two equal expanding spacers share the spare height, so the widgets stay centred as a block. An
// empty list leaves just the spacers.
void BuildButtonArea(QVBoxLayout* column, int topMargin, const QList<QWidget*>& widgets)
{
    auto* buttons = new QVBoxLayout();
    buttons->setObjectName(QStringLiteral("verticalLayout"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(4, topMargin, 4, 0);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    for (QWidget* widget : widgets)
        buttons->addWidget(widget);
    buttons->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    column->addLayout(buttons);
}

void ShowName(QLabel* label, const QString& name)
{
    // The tool tip keeps a long name readable when the label is too narrow for it.
    label->setText(name);
    label->setToolTip(name);
}

}  // namespace ZvConnectRowForm
