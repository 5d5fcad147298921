/*
 * Lays out an information form with its own title bar and two framed groups of caption and value
 * rows. BuildForm describes each group as a table of Row entries, and BuildGroup turns such a
 * table into labels, so a new line of information is one more entry. Object names matter here: the
 * style sheets select by them, and BuildForm finds one value label again by its name. The
 * constructor connects the close button last, since BuildTitleBar creates it during BuildForm.
 */
#include "workspace/ZVLiveActivityMsgDlg.h"

#include "shell/ZvDialogParts.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Shown in every address row until the activity's own addresses reach this form.
const char* const kPlaceholderAddress = "http://www.example.com/live";

// The id selector keeps the border and background off the child widgets. It matches while the
// dialog carries this object name, which BuildForm sets if none was given before.
const char* const kDialogStyle =
    "QDialog#ZVLiveActivityMsgDlg{background-color:#636363; border:2px solid #4d4d4d;}";

const char* const kTitleBarStyle = "QWidget#liveActivityMsgDlgChildWidget{background-color:#535353;"
                                   " border:2px solid #4d4d4d; border-bottom:none;}";

// The top margin leaves a strip above the frame, and the title is placed in that margin, so it
// stands over the box and not on its border.
const char* const kGroupStyle =
    "QGroupBox{font: 12pt \"宋体\"; color:rgb(203,203,203); background-color:#3a3a3a;"
    " border:1px solid #434343; border-radius:8px; margin-top:5ex;}"
    "QGroupBox::title{subcontrol-origin:margin; subcontrol-position:top left; left:0px;"
    " padding:0px 1px;}";

const char* const kRowLabelStyle = "QLabel{font: 12pt \"宋体\"; color:#cbcbcb; background:transparent;}";

// Looks texts up under one fixed context, so the helpers outside the class and the methods share
// the same translations.
QString Tr(const char* text)
{
    return QCoreApplication::translate("ZVLiveActivityMsgDlg", text);
}

QLabel* RowLabel(const char* name, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFixedHeight(32);
    label->setStyleSheet(kRowLabelStyle);
    return label;
}

} // namespace

ZVLiveActivityMsgDlg::ZVLiveActivityMsgDlg(QWidget* parent)
    : ZVBaseDlg(parent)
{
    BuildForm();
    connect(liveActivityMsgDlgClosePushButton, &QPushButton::clicked, this, &ZVLiveActivityMsgDlg::close);
}

ZVLiveActivityMsgDlg::~ZVLiveActivityMsgDlg() = default;

void ZVLiveActivityMsgDlg::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVLiveActivityMsgDlg"));
    resize(742, 470);
    setWindowTitle(Tr("ZVLiveActivityMsgDlg"));
    setStyleSheet(kDialogStyle);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_10"));
    outer->setSpacing(6);
    // No margin at the left, top and right lets the title bar reach the dialog's edges; the body
    // layout below brings its own side margins.
    outer->setContentsMargins(0, 0, 0, 15);
    auto* column = new QVBoxLayout;
    column->setObjectName(QStringLiteral("verticalLayout_9"));
    column->setSpacing(6);
    column->addWidget(BuildTitleBar());

    auto* body = new QVBoxLayout;
    body->setObjectName(QStringLiteral("verticalLayout_8"));
    body->setSpacing(20);
    body->setContentsMargins(20, 10, 20, 0);
    // Each entry follows the field order of Row: layout name, caption name, value name, caption
    // text, value text. The first three are object names and stay untranslated.
    body->addWidget(BuildGroup("groupBox", "RTMP流输出", "verticalLayout_3", "verticalLayout_2", 80,
                               {{"horizontalLayout_2", "label_2", "label_5", "RTMP状态：", "开启"},
                                {"horizontalLayout_9", "label_3", "label_6", "连接次数：", "1"},
                                {"horizontalLayout_8", "label_4", "label_7", "数据传输：", "13.296kbps"}}));
    // The value name "label_13" is looked up again at the end of this method and the result is
    // used at once, so the two strings must change together.
    body->addWidget(BuildGroup("groupBox_2", "直播信息(单击地址复制)", "verticalLayout_6", "verticalLayout_5", 120,
                               {{"horizontalLayout_3", "label_8", "label_13", "直播流hls：", kPlaceholderAddress},
                                {"horizontalLayout_4", "label_9", "label_14", "直播流hdl：", kPlaceholderAddress},
                                {"horizontalLayout_5", "label_10", "label_15", "录播流hls：", kPlaceholderAddress},
                                {"horizontalLayout_6", "label_11", "label_16", "网页ifame地址：", kPlaceholderAddress},
                                {"horizontalLayout_7", "label_12", "label_17", "REMP地址：", kPlaceholderAddress}}));
    column->addLayout(body);
    outer->addLayout(column);

    // Only the first address can be selected and copied with the usual keys.
    findChild<QLabel*>(QStringLiteral("label_13"))
        ->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                  Qt::LinksAccessibleByMouse | Qt::TextEditable);
}

QWidget* ZVLiveActivityMsgDlg::BuildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("liveActivityMsgDlgChildWidget"));
    bar->setFixedHeight(30);
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(kTitleBarStyle);
    auto* column = new QVBoxLayout(bar);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(14, 0, 14, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    row->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(Tr("活动直播信息"), bar);
    title->setObjectName(QStringLiteral("label"));
    title->setFixedHeight(32);
    title->setStyleSheet(QStringLiteral("QLabel{font: 12pt \"宋体\"; color:white;}"));
    row->addWidget(title);
    // Pushes the close button to the right end of the bar.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    liveActivityMsgDlgClosePushButton = ZvDialogParts::MakeCloseButton(bar, QStringLiteral("liveActivityMsgDlgClosePushButton"));
    row->addWidget(liveActivityMsgDlgClosePushButton);
    column->addLayout(row);
    return bar;
}

// The group box is the parent of the labels and holds the outer layout, so deleting the box
// removes the whole block. The name and text pointers in the rows are read during this call and
// not kept.
QGroupBox* ZVLiveActivityMsgDlg::BuildGroup(const char* name, const char* title, const char* outerLayout,
                                            const char* innerLayout, int captionWidth, const QList<Row>& rows)
{
    auto* group = new QGroupBox(Tr(title), this);
    group->setObjectName(QString::fromLatin1(name));
    group->setStyleSheet(kGroupStyle);
    auto* outer = new QVBoxLayout(group);
    outer->setObjectName(QString::fromLatin1(outerLayout));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* inner = new QVBoxLayout;
    inner->setObjectName(QString::fromLatin1(innerLayout));
    inner->setSpacing(6);
    for (const Row& r : rows) {
        auto* row = new QHBoxLayout;
        row->setObjectName(QString::fromLatin1(r.layout));
        row->setSpacing(6);
        QLabel* caption = RowLabel(r.caption, Tr(r.captionText), group);
        // One width for the captions of a group lines up its values: with 120 and a spacing of 6,
        // each value starts 126 pixels from the left end of its row. The stretch of 1 below gives
        // the value the remaining width.
        caption->setFixedWidth(captionWidth);
        row->addWidget(caption);
        row->addWidget(RowLabel(r.value, Tr(r.valueText), group), 1);
        inner->addLayout(row);
    }
    outer->addLayout(inner);
    return group;
}
