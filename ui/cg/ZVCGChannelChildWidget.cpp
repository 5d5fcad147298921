/*
 * Builds a channel page from top to bottom: a channel ID selector, a checkable crop group with
 * four percentage margins, a row of edit buttons and a list. The constructor sets the order,
 * BuildCrop fills the group through AddMargin, and shared helpers from ZvCGPageParts supply the
 * common parts.
 */
#include "ui/cg/ZVCGChannelChildWidget.h"

#include "ui/cg/ZvCGPageParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvCGPageParts;

ZVCGChannelChildWidget::ZVCGChannelChildWidget(QWidget* parent) : QWidget(parent)
{
    SetUpPage(this, QStringLiteral("ZVCGChannelChildWidget"), 600, 446);
    auto* column = new QVBoxLayout(this);

    auto* idRow = new QHBoxLayout;
    label = Caption(this, QStringLiteral("label"), QStringLiteral("通道ID:"), Qt::AlignLeft);
    channelIDComboBox = new QComboBox(this);
    channelIDComboBox->setObjectName(QStringLiteral("channelIDComboBox"));
    channelIDComboBox->setMinimumSize(140, 34);
    idRow->addWidget(label);
    idRow->addWidget(channelIDComboBox);
    idRow->addStretch();
    column->addLayout(idRow);

    // Creates groupBox, so it has to run before the next line places it in the column.
    BuildCrop();
    column->addWidget(groupBox);
    AddEditRow(column, this, addPushButton, deletePushButton, cleanPushButton);
    listWidget = List(this);
    column->addWidget(listWidget);
}

ZVCGChannelChildWidget::~ZVCGChannelChildWidget() = default;

void ZVCGChannelChildWidget::BuildCrop()
{
    groupBox = new QGroupBox(QStringLiteral("启用剪裁"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    // A checkable QGroupBox starts out checked, and unchecking it disables the margin fields
    // inside.
    groupBox->setCheckable(true);
    groupBox->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    groupBox->setStyleSheet(QStringLiteral("QGroupBox{color:#cbcbcb;font:12pt \"宋体\";}"));
    auto* grid = new QGridLayout(groupBox);
    // Left and top share the first column, right and bottom the second. The field numbers follow
    // another order: lineEdit_2 is right and lineEdit_3 is top.
    lineEdit = AddMargin(grid, 0, 0, "label_2", QStringLiteral("左边："), "lineEdit", "label_6");
    lineEdit_3 = AddMargin(grid, 1, 0, "label_4", QStringLiteral("上边："), "lineEdit_3", "label_8");
    lineEdit_2 = AddMargin(grid, 0, 1, "label_3", QStringLiteral("右边："), "lineEdit_2", "label_7");
    lineEdit_4 = AddMargin(grid, 1, 1, "label_5", QStringLiteral("下边："), "lineEdit_4", "label_9");
}

// Each margin takes three grid cells for caption, field and unit, so column 0 covers grid columns
// 0 to 2 and column 1 covers 3 to 5. The percent sign is a separate label and not part of the
// field's text.
QLineEdit* ZVCGChannelChildWidget::AddMargin(QGridLayout* grid, int row, int column, const char* captionName,
                                             const QString& text, const char* fieldName, const char* unitName)
{
    auto* field = new QLineEdit(groupBox);
    field->setObjectName(QLatin1String(fieldName));
    field->setMaximumSize(120, 32);
    auto* unit = new QLabel(QStringLiteral("%"), groupBox);
    unit->setObjectName(QLatin1String(unitName));
    unit->setStyleSheet(QStringLiteral("color:#ff6024;font:12pt \"Consolas\";background-color:#3a3a3a;"));
    grid->addWidget(Caption(groupBox, QLatin1String(captionName), text, Qt::AlignLeft), row, column * 3);
    grid->addWidget(field, row, column * 3 + 1);
    grid->addWidget(unit, row, column * 3 + 2);
    return field;
}
