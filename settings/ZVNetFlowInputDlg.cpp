/*
 * Lets the operator type a stream address and a buffer time and choose a stream type, and hands
 * them over as plain members. The constructor builds the form, connects the two buttons and makes
 * the shown type agree with the starting results. The setters write to the widgets alone, so the
 * results do not follow them. SlotAccept carries the data the other way: it checks the buffer time
 * first, then copies the three widgets into the results and ends the dialog. A refused value
 * returns before the first copy, so the results are replaced together or not at all.
 */
#include "settings/ZVNetFlowInputDlg.h"

#include "dialog/ZvDeviceDialogParts.h"
#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char kDialogStyle[] = "QWidget#ZVNetFlowInputDlg{background-color:#636363;border:2px solid #4d4d4d;}";
const char kTitleBarStyle[] =
    "QWidget#netFlowInputChildWidget{background-color:#535353;border:2px solid #535353;border-bottom:none;}";
const char kEditStyle[] =
    "QLineEdit{min-height:30px;max-height:30px;min-width:72px;color:#ffffff;font:12pt \"宋体\";"
    "background-color:#3a3a3a;border:1px inset #434343;border-radius:3px;padding-left:5px;padding-right:5px;}";
const char kTypeStyle[] =
    "QComboBox{min-height:30px;max-height:30px;min-width:200px;color:#ffffff;font:bold 12pt \"宋体\";"
    "background-color:rgb(58,58,58);border:1px inset #434343;border-radius:3px;padding-left:5px;}"
    "QComboBox::drop-down{border:none;width:20px;}"
    "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
    "QComboBox QAbstractItemView{color:#000000;background-color:#ffffff;font:bold 12pt \"宋体\";outline:none;}"
    "QComboBox QAbstractItemView::item{min-height:30px;}"
    "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}";
const char kRangeStyle[] = "QLabel{color:#ff6420;font:12pt \"宋体\";background:transparent;}";
const char kHelpStyle[] = "QTextEdit{font:12pt \"宋体\";border:none;background:transparent;}";
// A floor for what SetBufferTime puts in the field, not for what may be typed: SlotAccept takes
// 200 or 0 as they are.
const int kShownMinimumBufferMs = 500;

// The help's paragraphs: the private stream, RTMP, HLS and HTTP-FLV addresses.
const char* const kHelpLines[] = {
    "1.泽沃截屏服务器地址：zvdc://ip:port (例如 ：zvdc://0.0.0.0:6000)",
    "2.rtmp直播地址：rtmp://live.example.com/broadcast/activity/xxxxxx",
    "3.hls直播地址： http://live.example.com/xxx/xxx/real.m3u8",
    "4.hdl直播地址： http://live.example.com/xxx/xxx/xxx.flv",
};

QLabel* FieldLabel(QWidget* parent, const char* name, const QString& text)
{
    return ZvDeviceDialogParts::MakeFormLabel(parent, name, text);
}

// A label above its field, with a spacer after the label.
QVBoxLayout* LabelledField(QLabel* label, QWidget* field)
{
    // The returned layout has no parent; the caller must add it to another layout, which then owns
    // it. The label and the field already belong to the dialog.
    auto* group = new QVBoxLayout;
    group->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    group->addLayout(row);
    group->addWidget(field);
    return group;
}

} // namespace

// BuildForm must come first, since the rest of the constructor uses the widgets it creates.
ZVNetFlowInputDlg::ZVNetFlowInputDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    m_acceptConnection = connect(m_pSureButton, &QPushButton::clicked, this, &ZVNetFlowInputDlg::SlotAccept);
    m_cancelConnection = connect(m_pCancleButton, &QPushButton::clicked, this, &ZVNetFlowInputDlg::SlotCancle);
    // Digits alone can be typed, so no minus sign gets in, but the length is not limited and the
    // field may be emptied. SlotAccept therefore still has to handle an empty text and a number
    // too large for an int.
    m_pTimeLineEdit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]+$")), m_pTimeLineEdit));
    // With a plain list view as the popup, the item rules in kTypeStyle, such as the 30 pixel
    // minimum height, take effect.
    m_ptypeComboBox->setView(new QListView(m_ptypeComboBox));
    // These starting results must agree with the form: BuildFields gives the buffer field the text
    // "1500", and a freshly filled combo box stands at index 0, so index 1 has to be selected
    // here.
    m_iBufferTime = 1500;
    m_iStreamType = 1;
    m_ptypeComboBox->setCurrentIndex(1);
}

ZVNetFlowInputDlg::~ZVNetFlowInputDlg()
{
    disconnect(m_acceptConnection);
    disconnect(m_cancelConnection);
}

void ZVNetFlowInputDlg::BuildForm()
{
    // The selector in kDialogStyle contains this name; change both together or the dialog loses
    // its background and border.
    setObjectName(QStringLiteral("ZVNetFlowInputDlg"));
    resize(415, 565);
    setWindowTitle(QStringLiteral("ZVNetFlowInputDlg"));
    setStyleSheet(QString::fromUtf8(kDialogStyle));
    auto* verticalLayout_8 = new QVBoxLayout(this);
    verticalLayout_8->setSpacing(6);
    verticalLayout_8->setContentsMargins(2, 2, 2, 2);

    // The strip's object name is also the selector in kTitleBarStyle, so the two must stay equal.
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("netFlowInputChildWidget"), 30, QStringLiteral("label"), QStringLiteral("输入网络地址"),
        QStringLiteral("netFlowInputDlgClosePushButton"));
    netFlowInputChildWidget = title.strip;
    netFlowInputChildWidget->setStyleSheet(QString::fromUtf8(kTitleBarStyle));
    title.layout->setContentsMargins(14, 0, 14, 0);
    label = title.title;
    label->setFixedHeight(32);
    netFlowInputDlgClosePushButton = title.close;
    verticalLayout_8->addWidget(netFlowInputChildWidget);

    auto* verticalLayout_7 = new QVBoxLayout;
    verticalLayout_7->setSpacing(6);
    verticalLayout_7->setContentsMargins(20, 14, 20, 10);
    // The call order sets the order on screen: input fields above, help text below.
    BuildFields(verticalLayout_7);
    BuildHelp(verticalLayout_7);
    verticalLayout_8->addLayout(verticalLayout_7);

    line = ZvDeviceDialogParts::MakeLine(this, "line");
    verticalLayout_8->addWidget(line);
    m_pSureButton = ZvDeviceDialogParts::MakeConfirmButton(this, "m_pSureButton");
    m_pCancleButton = ZvDeviceDialogParts::MakeCancelButton(this, "m_pCancleButton");
    QHBoxLayout* horizontalLayout_3 = ZvDeviceDialogParts::MakeButtonRow(m_pSureButton, m_pCancleButton);
    horizontalLayout_3->setContentsMargins(0, 5, 20, 0);
    verticalLayout_8->addLayout(horizontalLayout_3);
    verticalLayout_8->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    // The form closes the dialog on cancel; SlotCancle itself has nothing to undo.
    connect(m_pCancleButton, &QPushButton::clicked, this, &QWidget::close);

    setTabOrder(m_pInputLineEdit, textEdit);
    setTabOrder(textEdit, m_pSureButton);
    setTabOrder(m_pSureButton, m_pCancleButton);
    setTabOrder(m_pCancleButton, netFlowInputDlgClosePushButton);
}

void ZVNetFlowInputDlg::BuildFields(QVBoxLayout* content)
{
    auto* verticalLayout_6 = new QVBoxLayout;
    verticalLayout_6->setSpacing(10);
    label_2 = FieldLabel(this, "label_2", QStringLiteral("视频网络地址:"));
    m_pInputLineEdit = new QLineEdit(this);
    m_pInputLineEdit->setObjectName(QStringLiteral("m_pInputLineEdit"));
    m_pInputLineEdit->setPlaceholderText(QStringLiteral("请输入视频网络流地址"));
    m_pInputLineEdit->setContextMenuPolicy(Qt::NoContextMenu);
    label_4 = FieldLabel(this, "label_4", QStringLiteral("缓冲时间(单位:毫秒)："));
    m_pTimeLineEdit = new QLineEdit(QStringLiteral("1500"), this);
    m_pTimeLineEdit->setObjectName(QStringLiteral("m_pTimeLineEdit"));
    for (QLineEdit* edit : {m_pInputLineEdit, m_pTimeLineEdit})
        edit->setStyleSheet(QString::fromUtf8(kEditStyle));
    // The text takes its upper bound from kLongestBufferMs, so it reads 0 to 10000 and follows a
    // change of the constant. While hidden, the label takes no room in the layout.
    m_pBufferRangeLabel = new QLabel(QStringLiteral("缓冲时间须在0到%1毫秒之间").arg(kLongestBufferMs), this);
    m_pBufferRangeLabel->setObjectName(QStringLiteral("m_pBufferRangeLabel"));
    m_pBufferRangeLabel->setStyleSheet(QString::fromUtf8(kRangeStyle));
    m_pBufferRangeLabel->hide();
    label_5 = FieldLabel(this, "label_5", QStringLiteral("类型："));
    m_ptypeComboBox = new QComboBox(this);
    m_ptypeComboBox->setObjectName(QStringLiteral("m_ptypeComboBox"));
    // The item's position is the result: SlotAccept stores the current index as m_iStreamType.
    // Reordering these entries would change the meaning of 0 and 1 for callers.
    m_ptypeComboBox->addItems({QStringLiteral("速度"), QStringLiteral("质量")});
    m_ptypeComboBox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ptypeComboBox->setStyleSheet(QString::fromUtf8(kTypeStyle));
    verticalLayout_6->addLayout(LabelledField(label_2, m_pInputLineEdit));
    verticalLayout_6->addLayout(LabelledField(label_4, m_pTimeLineEdit));
    verticalLayout_6->addWidget(m_pBufferRangeLabel);
    verticalLayout_6->addLayout(LabelledField(label_5, m_ptypeComboBox));
    content->addLayout(verticalLayout_6);
}

void ZVNetFlowInputDlg::BuildHelp(QVBoxLayout* content)
{
    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setSpacing(0);
    label_3 = FieldLabel(this, "label_3", QStringLiteral("输入源类型："));
    label_3->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background:transparent;padding-left:2px;"));
    auto* row = new QHBoxLayout;
    row->addWidget(label_3);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_2->addLayout(row);
    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    // Disabled, so the help can't be edited, selected or focused.
    textEdit->setEnabled(false);
    textEdit->setContextMenuPolicy(Qt::NoContextMenu);
    textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit->setMinimumHeight(160);
    textEdit->setStyleSheet(QString::fromUtf8(kHelpStyle));
    QString html;
    // Each line is escaped before it enters the HTML, so a character such as an ampersand in an
    // address shows literally. The loop variable hides the member of the same name inside the
    // loop.
    for (const char* line : kHelpLines)
        html += QStringLiteral("<p style=\"margin:0;\"><span style=\"font-family:'SimSun'; color:#cbcbcb;\">%1</span></p>")
                    .arg(QString::fromUtf8(line).toHtmlEscaped());
    textEdit->setHtml(html);
    // The CJK fonts standing in for "SimSun" have a much taller natural line than it: closer
    // lines keep the four paragraphs inside the box, as they are on the operators' machines.
    QTextCursor cursor(textEdit->document());
    // Must follow setHtml, which replaces the document and its formats. The selection covers the
    // whole text so that every paragraph gets the new height, and merging keeps the zero margins
    // from the HTML. The 80 is a percentage: a line naturally 20 pixels high takes 16.
    cursor.select(QTextCursor::Document);
    QTextBlockFormat lines;
    lines.setLineHeight(80, QTextBlockFormat::ProportionalHeight);
    cursor.mergeBlockFormat(lines);
    verticalLayout_2->addWidget(textEdit);
    content->addLayout(verticalLayout_2);
}

// Shown exactly as given; trimming happens in SlotAccept. GetUrl keeps returning the earlier
// result until then.
void ZVNetFlowInputDlg::SetUrl(const QString& url)
{
    m_pInputLineEdit->setText(url);
}

// There is no upper limit here: 300 or a negative value shows "500", but 12000 shows "12000",
// which SlotAccept refuses unless the operator lowers it.
void ZVNetFlowInputDlg::SetBufferTime(int ms)
{
    m_pTimeLineEdit->setText(QString::number(ms < kShownMinimumBufferMs ? kShownMinimumBufferMs : ms));
}

void ZVNetFlowInputDlg::SetStreamType(int type)
{
    // Passing the type straight through could leave the combo box without a selection, and
    // SlotAccept would then store -1.
    m_ptypeComboBox->setCurrentIndex(type == 1 ? 1 : 0);
}

void ZVNetFlowInputDlg::SlotAccept()
{
    bool ok = false;
    const QString typed = m_pTimeLineEdit->text();
    // toInt returns 0 and clears ok both for an empty text and for an int overflow, so the test
    // below also looks at the text. "10000" passes, "10001" is above the limit, "99999999999"
    // fails to convert and is refused, and an empty text goes through.
    const int ms = typed.toInt(&ok, 10);
    // An emptied field is a buffer of 0; one longer than a channel plays is refused, the range shown.
    if ((!ok && !typed.isEmpty()) || ms > kLongestBufferMs) {
        m_pBufferRangeLabel->show();
        m_pTimeLineEdit->setFocus();
        // With the text selected, the next digit typed replaces the refused number.
        m_pTimeLineEdit->selectAll();
        return;
    }
    // Clears the message left by an earlier refusal, which would otherwise still show if the same
    // dialog were opened again.
    m_pBufferRangeLabel->hide();
    m_strUrl = m_pInputLineEdit->text().trimmed();
    m_iBufferTime = ok ? ms : 0;
    m_iStreamType = m_ptypeComboBox->currentIndex();
    // Comes last because it ends exec(), after which the caller reads the results.
    accept();
}

void ZVNetFlowInputDlg::SlotCancle() {}
