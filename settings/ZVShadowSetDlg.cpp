/*
 * Lays out a form of five check boxes and eight slider rows under a title bar. The constructor
 * builds the frame and calls BuildTypes and BuildAdjustments, which each create, fill and return
 * one group box to be placed side by side. BuildAdjustments in turn calls AddAdjustmentRow for
 * indexes 0 to 7. The arrays in the class share these indexes: caption, slider and field number i
 * belong to the same row. The dialog's child tree owns the widgets, and the arrays merely point to
 * them.
 */
#include "settings/ZVShadowSetDlg.h"

#include "settings/ZvFormParts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QIcon>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace ZvFormParts;

namespace {

// Numbered Qt Designer style names: "checkBox", "checkBox_2", ...
QString Numbered(const char* base, int index)
{
    // The suffix is one higher than the index, and the first name has none: index 0 gives
    // "checkBox", index 1 "checkBox_2" and index 7 of "label" gives "label_8".
    return index == 0 ? QLatin1String(base) : QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(index + 1);
}

// The title is placed in the margin, so margin-top reserves the 3ex strip above the border in
// which it is drawn.
const char* const kGroupStyle =
    "QGroupBox{color:rgb(203,203,203);font:12pt \"宋体\";border:1px solid #434343;border-radius:8px;"
    "background:transparent;margin-top:3ex;}"
    "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;}";

// The box itself is a picture from the resources, one per state, so both images must be present
// for a tick to be visible.
const char* const kCheckStyle =
    "QCheckBox{color:#cbcbcb;font:12pt \"Consolas\";}"
    "QCheckBox:checked{color:#ffffff;}"
    "QCheckBox::indicator{width:15px;height:15px;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio150.png);}";

// The negative margins let the handle reach past the 5 pixel groove, 10 above and 12 below, which
// makes it 27 pixels tall. The minimum height of 32 keeps it from being cut off.
const char* const kSliderStyle =
    "QSlider{min-height:32px;}"
    "QSlider::groove:horizontal{height:5px;background:#3a3a3a;border:1px groove #434343;border-radius:3px;}"
    "QSlider::sub-page:horizontal{background:#ffffff;border-radius:3px;}"
    "QSlider::add-page:horizontal{background:#3a3a3a;border-radius:3px;}"
    "QSlider::handle:horizontal{width:16px;margin:-10px 0 -12px 0;"
    "border-image:url(:/ZVCorvanta/Resources/studio418.png);}";

const char* const kNumberStyle =
    "QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;border:1px solid #535353;border-radius:3px;}";

} // namespace

ZVShadowSetDlg::ZVShadowSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The style sheet below selects the dialog by this name, so an empty name has to be replaced
    // first. A name that is already set stays.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVShadowSetDlg"));
    setWindowTitle(QStringLiteral("ZVShadowSetDlg"));
    resize(956, 274);
    // The selector names the dialog, which keeps its background and border from being inherited by
    // the child widgets.
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:1px groove #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_9 = new QVBoxLayout(this);
    verticalLayout_9->setObjectName(QStringLiteral("verticalLayout_9"));
    // No margin here, so the title bar spans the full width; the two groups get their own side
    // margins of 14 further down.
    verticalLayout_9->setContentsMargins(0, 0, 0, 0);
    const TitleBar title = MakeTitleBar(this, QStringLiteral("shadowSetDlgChildWidget"), QStringLiteral("verticalLayout"),
                                        QStringLiteral("shadowSetLabel"), QStringLiteral("色键-阴影设置"),
                                        QStringLiteral("shadowSetDlgClosePushButton"), 29,
                                        QStringLiteral("background-color:#535353;border:none;"
                                                       "border-bottom:1px groove #4d4d4d;"));
    shadowSetDlgChildWidget = title.bar;
    shadowSetLabel = title.caption;
    shadowSetDlgClosePushButton = title.close;
    verticalLayout_9->addWidget(title.bar);

    auto* verticalLayout_8 = new QVBoxLayout;
    verticalLayout_8->setObjectName(QStringLiteral("verticalLayout_8"));
    verticalLayout_8->addSpacerItem(Spacer(Qt::Vertical));
    auto* horizontalLayout_13 = new QHBoxLayout;
    horizontalLayout_13->setObjectName(QStringLiteral("horizontalLayout_13"));
    auto* horizontalLayout_12 = new QHBoxLayout;
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->setSpacing(20);
    horizontalLayout_12->setContentsMargins(14, 0, 14, 0);
    // The call order decides the places: the types go left, the adjustments right. Each call also
    // sets its group box member.
    horizontalLayout_12->addWidget(BuildTypes());
    horizontalLayout_12->addWidget(BuildAdjustments());
    horizontalLayout_13->addLayout(horizontalLayout_12);
    verticalLayout_8->addLayout(horizontalLayout_13);
    verticalLayout_8->addSpacerItem(Spacer(Qt::Vertical));
    verticalLayout_9->addLayout(verticalLayout_8);
}

ZVShadowSetDlg::~ZVShadowSetDlg() = default;

// Puts the check boxes in one column and the reset button in a second one beside it, and returns
// the group for the caller to place.
QGroupBox* ZVShadowSetDlg::BuildTypes()
{
    groupBox = new QGroupBox(QStringLiteral("类型效果"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setStyleSheet(QLatin1String(kGroupStyle));
    auto* verticalLayout_4 = new QVBoxLayout(groupBox);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(20);
    verticalLayout_4->addLayout(horizontalLayout_2);

    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // The position in this list is the index in shadowTypes and the source of the object name. The
    // list, the loop bound and the array size all have to stay at five entries.
    const QStringList texts = {QStringLiteral("阴影 1 - 地面左侧"), QStringLiteral("阴影 2 - 地面中央"),
                               QStringLiteral("阴影 3 - 地面右侧"), QStringLiteral("阴影 4 - 墙面左侧"),
                               QStringLiteral("阴影 5 - 墙面右侧")};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QCheckBox(texts[i], groupBox);
        box->setObjectName(Numbered("checkBox", i));
        box->setFixedHeight(32);
        box->setMinimumWidth(64);
        box->setStyleSheet(QLatin1String(kCheckStyle));
        verticalLayout_2->addWidget(box);
        // Check boxes under one parent are not exclusive by default, so ticking one leaves the
        // others as they are.
        shadowTypes[i] = box;
    }
    horizontalLayout_2->addLayout(verticalLayout_2);

    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    pushButton = MakeButton(groupBox, QStringLiteral("pushButton"), QStringLiteral("重置"),
                            QStringLiteral("QPushButton{color:rgb(203,203,203);font:12pt \"宋体\";"
                                           "background-color:rgb(103,103,103);border:1px solid #434343;"
                                           "border-top-left-radius:3px;border-bottom-left-radius:3px;}"
                                           "QPushButton:hover{background-color:rgb(115,115,115);}"
                                           "QPushButton:pressed,QPushButton:checked{background-color:rgb(58,58,58);}"));
    pushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio112.png")));
    pushButton->setIconSize(QSize(32, 32));
    verticalLayout_3->addWidget(pushButton);
    verticalLayout_3->addSpacerItem(Spacer(Qt::Vertical));
    horizontalLayout_2->addLayout(verticalLayout_3);
    return groupBox;
}

// Splits the eight rows into two columns of four and must create groupBox_2 before the first row,
// because AddAdjustmentRow uses it as the parent.
QGroupBox* ZVShadowSetDlg::BuildAdjustments()
{
    groupBox_2 = new QGroupBox(QStringLiteral("阴影设置"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setStyleSheet(QLatin1String(kGroupStyle));
    auto* verticalLayout_10 = new QVBoxLayout(groupBox_2);
    verticalLayout_10->setObjectName(QStringLiteral("verticalLayout_10"));
    auto* verticalLayout_7 = new QVBoxLayout;
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_10->addLayout(verticalLayout_7);
    auto* horizontalLayout_11 = new QHBoxLayout;
    horizontalLayout_11->setObjectName(QStringLiteral("horizontalLayout_11"));
    verticalLayout_7->addLayout(horizontalLayout_11);
    verticalLayout_7->addSpacerItem(Spacer(Qt::Vertical));

    // Entries 0 to 3 fill the left column and 4 to 7 the right, from top to bottom. Moving a text
    // changes which slider and field it describes.
    const QStringList texts = {QStringLiteral("阴影大小："), QStringLiteral("减少："), QStringLiteral("减少边缘："),
                               QStringLiteral("模糊："),     QStringLiteral("基线："), QStringLiteral("长度："),
                               QStringLiteral("角度："),     QStringLiteral("拓展：")};
    for (int half = 0; half < 2; ++half) {
        auto* column = new QVBoxLayout;
        column->setObjectName(half == 0 ? QStringLiteral("verticalLayout_5") : QStringLiteral("verticalLayout_6"));
        column->setSpacing(10);
        // half 0 runs i from 0 to 3 and half 1 from 4 to 7. The left captions have up to five
        // characters with the colon and get 74 pixels; the right ones have three and get 64.
        for (int i = half * 4; i < half * 4 + 4; ++i)
            AddAdjustmentRow(column, i, texts[i], half == 0 ? 74 : 64);
        horizontalLayout_11->addLayout(column);
    }
    return groupBox_2;
}

// The index is used on the three arrays without a check, so it must lie between 0 and 7, and each
// index should be used once, since a second call would overwrite the stored pointers.
void ZVShadowSetDlg::AddAdjustmentRow(QVBoxLayout* column, int index, const QString& text, int captionWidth)
{
    auto* row = new QHBoxLayout;
    // Rows 0 to 7 become horizontalLayout_3 to horizontalLayout_10, which fits between
    // horizontalLayout_2 of the types group and horizontalLayout_11 around the two columns.
    row->setObjectName(QStringLiteral("horizontalLayout_%1").arg(index + 3));
    captions[index] = new QLabel(text, groupBox_2);
    captions[index]->setObjectName(Numbered("label", index));
    captions[index]->setFixedSize(captionWidth, 32);
    captions[index]->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"Consolas\";border:none;"));
    // No range is set, so the slider has Qt's default of 0 to 99 and starts at 0, while the field
    // beside it starts empty.
    sliders[index] = new QSlider(Qt::Horizontal, groupBox_2);
    sliders[index]->setObjectName(Numbered("horizontalSlider", index));
    sliders[index]->setStyleSheet(QLatin1String(kSliderStyle));
    fields[index] = new QLineEdit(groupBox_2);
    fields[index]->setObjectName(Numbered("lineEdit", index));
    fields[index]->setFixedSize(62, 28);
    fields[index]->setStyleSheet(QLatin1String(kNumberStyle));
    // Caption and field have fixed widths, so the slider in between takes up the change when the
    // column gets wider.
    row->addWidget(captions[index]);
    row->addWidget(sliders[index]);
    row->addWidget(fields[index]);
    column->addLayout(row);
}
