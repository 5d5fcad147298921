/*
 * Lays out a fixed form from small static tables. The constructor stacks a title strip over three
 * equally wide columns; BuildGroup turns each table into a framed grid of caption, slider and
 * edit, and BuildCurvePanel adds a titled frame with nothing inside. No pointers to the controls
 * are kept, so the object names given here are what identifies them afterwards.
 */
#include "ui/cg/ZVAdvancedSetDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// The selectors carry no object name, so setting this on a group box also styles the labels and
// edits inside it. The top margin leaves room for the title, which is positioned relative to the
// margin and not the border.
const char* const kGroupStyle =
    "QGroupBox{color:#cbcbcb;font:15px \"宋体\";border:1px solid #4F4F4F;border-radius:4px;margin-top:10px;}"
    "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 3px;}"
    "QLabel{color:#cbcbcb;font:14px \"宋体\";}"
    "QLineEdit{color:#cbcbcb;background-color:#3a3a3a;border:1px solid #4F4F4F;}";

} // namespace

ZVAdvancedSetDlg::ZVAdvancedSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The style sheet below selects the dialog by this name, so the two have to change together.
    setObjectName(QStringLiteral("ZVAdvancedSetDlg"));
    setWindowTitle(QStringLiteral("ZVAdvancedSetDlg"));
    resize(1265, 551);
    setStyleSheet(QStringLiteral("QDialog#ZVAdvancedSetDlg{background-color:#636363;border:1px groove #4d4d4d;}"));

    auto* layout = new QVBoxLayout(this);
    // Leaves one pixel free on each side so that the child widgets do not cover the dialog's
    // border.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(BuildTitle());

    // Each table is passed as a bare pointer, so its row count goes along as a separate argument
    // to BuildGroup. Adding or removing a row means changing that number too: too high reads past
    // the table, too low drops rows from the form.
    static const RowNames separate[] = {
        {"开启阈值：", "horizontalSlider", "lineEdit"},   {"透明度：", "horizontalSlider_2", "lineEdit_2"},
        {"高亮：", "horizontalSlider_3", "lineEdit_3"},     {"阴影：", "horizontalSlider_4", "lineEdit_4"},
        {"alpah曲线：", "horizontalSlider_5", "lineEdit_5"}};
    static const RowNames border[] = {
        {"缩小边缘：", "horizontalSlider_6", "lineEdit_6"}, {"柔化边缘：", "horizontalSlider_7", "lineEdit_7"},
        {"锐化边缘：", "horizontalSlider_8", "lineEdit_8"}, {"锐化范围：", "horizontalSlider_9", "lineEdit_9"}};
    static const RowNames overflow[] = {{"基色：", "", "lineEdit_10"},
                                        {"阈值：", "horizontalSlider_11", "lineEdit_11"},
                                        {"柔化：", "horizontalSlider_12", "lineEdit_12"}};
    // Slider and edit numbers do not run in step here: horizontalSlider_10 pairs with lineEdit_13
    // and horizontalSlider_13 with lineEdit_14. Look up a pair through its row, not by a shared
    // number.
    static const RowNames colour[] = {
        {"对比度：", "horizontalSlider_10", "lineEdit_13"}, {"亮度：", "horizontalSlider_13", "lineEdit_14"},
        {"色调：", "horizontalSlider_14", "lineEdit_15"},   {"饱和度：", "horizontalSlider_15", "lineEdit_16"}};

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 8, 12, 12);
    auto* left = new QVBoxLayout;
    left->addWidget(BuildGroup("imageMattingSeparateGroupBox", "抠像分离", separate, 5));
    left->addWidget(BuildGroup("borderDisposeGroupBox", "边沿处理", border, 4));
    auto* middle = new QVBoxLayout;
    middle->addWidget(BuildGroup("overflowControlGroupBox", "溢出控制", overflow, 3));
    middle->addWidget(BuildGroup("colorAdjustgroupBox", "颜色调整", colour, 4));
    auto* right = new QVBoxLayout;
    right->addWidget(BuildCurvePanel("alphaGrphaGroupBox", "alpha曲线图"));
    right->addWidget(BuildCurvePanel("colorGraphGroupBox", "颜色曲线图"));
    // Equal stretch factors share the spare width evenly among the three columns.
    body->addLayout(left, 1);
    body->addLayout(middle, 1);
    body->addLayout(right, 1);
    layout->addLayout(body);
}

ZVAdvancedSetDlg::~ZVAdvancedSetDlg() = default;

QWidget* ZVAdvancedSetDlg::BuildTitle()
{
    auto* title = new QWidget(this);
    title->setObjectName(QStringLiteral("advancedSetDlgChildWidget"));
    title->setFixedHeight(33);
    title->setStyleSheet(QStringLiteral("QWidget#advancedSetDlgChildWidget{background-color:#535353;}"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(14, 0, 6, 0);
    auto* label = new QLabel(QStringLiteral("色键-高级设置"), title);
    label->setObjectName(QStringLiteral("advancedSetLabel"));
    label->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";"));
    row->addWidget(label);
    row->addStretch();
    auto* close = new QPushButton(title);
    close->setObjectName(QStringLiteral("advancedSetDlgPushButton"));
    close->setFixedSize(26, 26);
    // Without this, Enter in one of the edits could press the button as the dialog's default and
    // close the form.
    close->setAutoDefault(false);
    close->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    row->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    return title;
}

// Table row i becomes grid row i, with the caption in column 0, the slider or its substitute label
// in column 1 and the edit in column 2. The box owns the controls and the dialog owns the box.
QGroupBox* ZVAdvancedSetDlg::BuildGroup(const char* name, const char* title, const RowNames* rows, int count)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setStyleSheet(QString::fromUtf8(kGroupStyle));
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(12, 18, 12, 10);
    grid->setHorizontalSpacing(10);
    for (int i = 0; i < count; ++i) {
        grid->addWidget(new QLabel(QString::fromUtf8(rows[i].label), box), i, 0);
        // Tests the first character, so a row without a slider needs an empty string; a null
        // pointer would be dereferenced here.
        if (*rows[i].slider) {
            auto* slider = new QSlider(Qt::Horizontal, box);
            slider->setObjectName(QString::fromLatin1(rows[i].slider));
            grid->addWidget(slider, i, 1);
        } else {
            grid->addWidget(new QLabel(QStringLiteral("TextLabel"), box), i, 1);
        }
        auto* edit = new QLineEdit(box);
        edit->setObjectName(QString::fromLatin1(rows[i].edit));
        // Beside a slider only the edit's width is fixed and the layout decides its height;
        // without one the size is fixed at 62 by 28.
        if (*rows[i].slider)
            edit->setFixedWidth(62);
        else
            edit->setFixedSize(62, 28);
        grid->addWidget(edit, i, 2);
    }
    return box;
}

// The box gets no layout, so content added later has to bring its own. Its style names only
// QGroupBox, so labels or edits placed inside would not pick up the look of the other groups.
QGroupBox* ZVAdvancedSetDlg::BuildCurvePanel(const char* name, const char* title)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), this);
    box->setObjectName(QString::fromLatin1(name));
    box->setStyleSheet(QStringLiteral(
        "QGroupBox{color:#cbcbcb;font:12pt \"宋体\";border:1px solid #4F4F4F;border-radius:4px;margin-top:10px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 3px;}"));
    return box;
}
