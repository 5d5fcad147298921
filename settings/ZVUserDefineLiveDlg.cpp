/*
 * Lets the user edit the name, address, user name and password of a push target. The constructor
 * builds the form and copies the given values both into the string members and into the fields.
 * From then on the two are separate: typing changes only the fields, and SlotApply is the one
 * place that copies them back before it accepts the dialog. Closing or cancelling therefore leaves
 * the members with the values they had before. The address is the only value that is altered on
 * the way, by TrimSpaces.
 */
#include "settings/ZVUserDefineLiveDlg.h"

#include "shell/ZvDialogParts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kCaptionStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";
// The :disabled rule dims the text, which shows that the name of an existing push is locked.
const char kEditStyle[] = "QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                          "border:1px inset #434343;border-radius:3px;padding-left:5px;padding-right:5px;}"
                          "QLineEdit:disabled{color:#9a9a9a;}";

QLabel* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedHeight(32);
    label->setStyleSheet(QLatin1String(kCaptionStyle));
    return label;
}

QLineEdit* Field(QWidget* parent, const char* name, const QString& placeholder)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    // Switches off the field's own right-click menu; the keyboard shortcuts for copy and paste
    // still work.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setFixedHeight(30);
    edit->setStyleSheet(QLatin1String(kEditStyle));
    return edit;
}

// The mark after a field: "*" in orange for a required one, empty otherwise.
QLabel* Mark(QWidget* parent, const char* name, bool required)
{
    // The empty label still takes at least 6 pixels, so an optional field also keeps some space on
    // its right.
    auto* label = new QLabel(required ? QStringLiteral("*") : QString(), parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumSize(6, 32);
    label->setStyleSheet(QStringLiteral("color:#ff6420;font:9pt \"宋体\";background:transparent;"));
    return label;
}

} // namespace

// The arguments run password, user, name, address, which is not the order on screen. All four are
// QStrings, so a swapped pair compiles without complaint.
ZVUserDefineLiveDlg::ZVUserDefineLiveDlg(QString password, QString user, QString pushName, QString pushAddress,
                                         QWidget* parent)
    : ZVBaseDlg(parent)
{
    // Must come first, since the fields and buttons used below do not exist before it.
    BuildForm();
    // The members start with the given values, so they are meaningful even if the user never
    // applies. The address is stored here as it came, untrimmed.
    m_strRtmpPwd = password;
    m_strRtmpUser = user;
    m_strRtmpPushName = pushName;
    m_strRtmpPushAddr = pushAddress;
    m_LineRtmpPwd->setText(password);
    m_LineRtmpUser->setText(user);
    m_LineRtmpPushName->setText(pushName);
    m_LineRtmpPushAddr->setText(pushAddress);
    connect(m_pbApply, &QPushButton::clicked, this, &ZVUserDefineLiveDlg::SlotApply);
    // The second connection of this button: BuildForm has already tied it to close(). Qt calls
    // slots in the order they were connected, so close() runs first and SlotCancle after it.
    connect(m_pbCanle, &QPushButton::clicked, this, &ZVUserDefineLiveDlg::SlotCancle);
    // An existing push keeps its name; only its address, user and password change.
    if (!pushName.isEmpty())
        m_LineRtmpPushName->setEnabled(false);
}

ZVUserDefineLiveDlg::~ZVUserDefineLiveDlg()
{
    // With no signal and no slot named, each call removes every connection from that button to
    // this dialog, including the close() connection made in BuildForm.
    disconnect(m_pbApply, nullptr, this, nullptr);
    disconnect(m_pbCanle, nullptr, this, nullptr);
}

void ZVUserDefineLiveDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVUserDefineLiveDlg"));
    setWindowTitle(QStringLiteral("ZVUserDefineLiveDlg"));
    resize(382, 355);
    // Limits only the height: the dialog can be made wider, but not taller than 355 pixels.
    setMaximumHeight(355);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVUserDefineLiveDlg{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->setSpacing(0);

    auto* titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("userDefineLiveDlgChildWidget"));
    titleBar->setFixedHeight(30);
    titleBar->setAttribute(Qt::WA_StyledBackground, true);
    titleBar->setStyleSheet(QStringLiteral("QWidget#userDefineLiveDlgChildWidget{background-color:#535353;}"));
    auto* title = new QHBoxLayout(titleBar);
    title->setContentsMargins(14, 0, 2, 0);
    auto* label = new QLabel(QStringLiteral("自定义推流地址"), titleBar);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";background:transparent;"));
    title->addWidget(label);
    // The expanding spacer pushes the close button to the right end of the title bar.
    title->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    userDefineLiveDlgClosePushButton =
        ZvDialogParts::MakeCloseButton(titleBar, QStringLiteral("userDefineLiveDlgClosePushButton"));
    title->addWidget(userDefineLiveDlgClosePushButton);
    // Closes without going through SlotApply, so typed text is not taken over.
    connect(userDefineLiveDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    outer->addWidget(titleBar);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(6);
    fields->setVerticalSpacing(20);
    fields->setContentsMargins(20, 30, 20, 0);
    QLabel* label_5 = Caption(this, "label_5", QStringLiteral("用户密码："));
    label_5->setMinimumWidth(64);
    // Column 0 holds the captions and column 1 the fields; the row numbers here must match the
    // order of the rows table below.
    fields->addWidget(Caption(this, "label_2", QStringLiteral("推流名称：")), 0, 0);
    fields->addWidget(Caption(this, "label_3", QStringLiteral("推流地址：")), 1, 0);
    fields->addWidget(Caption(this, "label_4", QStringLiteral("用户名称：")), 2, 0);
    fields->addWidget(label_5, 3, 0);
    m_LineRtmpPushName = Field(this, "m_LineRtmpPushName", QStringLiteral("请输入推流名称"));
    m_LineRtmpPushAddr = Field(this, "m_LineRtmpPushAddr", QStringLiteral("请输入推流地址"));
    m_LineRtmpUser = Field(this, "m_LineRtmpUser", QStringLiteral("请输入服务器用户名称(选填)"));
    m_LineRtmpPwd = Field(this, "m_LineRtmpPwd", QStringLiteral("请输入服务器用户密码(选填)"));
    // Only the display is masked. text() still returns the characters typed, which SlotApply
    // relies on.
    m_LineRtmpPwd->setEchoMode(QLineEdit::Password);
    // The index in this table is the grid row: entry 1, the address, lands beside the caption in
    // row 1. The flag only chooses which mark is drawn.
    const struct {
        QLineEdit* edit;
        const char* mark;
        bool required;
    } rows[] = {{m_LineRtmpPushName, "label_7", true},
                {m_LineRtmpPushAddr, "label_6", true},
                {m_LineRtmpUser, "label_9", false},
                {m_LineRtmpPwd, "label_8", false}};
    for (int r = 0; r < 4; ++r) {
        // Field and mark share a small layout of their own, which keeps them 2 pixels apart inside
        // a single grid cell.
        auto* row = new QHBoxLayout;
        row->setSpacing(2);
        row->addWidget(rows[r].edit);
        row->addWidget(Mark(this, rows[r].mark, rows[r].required));
        fields->addLayout(row, r, 1);
    }
    outer->addLayout(fields);
    outer->addSpacing(20);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color: rgb(99, 99, 99);"));
    outer->addWidget(line);
    outer->addSpacing(20);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->setContentsMargins(0, 0, 20, 0);
    // The stretch before the buttons keeps them at the right.
    buttons->addStretch(1);
    m_pbApply = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pbApply"), QStringLiteral("应用"), true);
    m_pbCanle = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pbCanle"), QStringLiteral("取消"), false);
    buttons->addWidget(m_pbApply);
    buttons->addWidget(m_pbCanle);
    connect(m_pbCanle, &QPushButton::clicked, this, &QDialog::close);
    outer->addLayout(buttons);
    outer->addStretch(1);

    // Follows the order on screen, then the buttons, and ends at the title bar. A disabled name
    // field is passed over, so for an existing push the address is the first field reached.
    setTabOrder(m_LineRtmpPushName, m_LineRtmpPushAddr);
    setTabOrder(m_LineRtmpPushAddr, m_LineRtmpUser);
    setTabOrder(m_LineRtmpUser, m_LineRtmpPwd);
    setTabOrder(m_LineRtmpPwd, m_pbApply);
    setTabOrder(m_pbApply, m_pbCanle);
    setTabOrder(m_pbCanle, userDefineLiveDlgClosePushButton);
}

// Removes plain spaces from both ends; tabs and spaces inside the address stay, unlike with
// QString::trimmed, which also strips tabs and line breaks. For "  ab " the size is 5, end drops
// to 4, begin rises to 2, and mid(2, 2) gives "ab".
QString ZVUserDefineLiveDlg::TrimSpaces(const QString& address)
{
    int begin = 0, end = address.size();
    while (end > 0 && address.at(end - 1) == QLatin1Char(' '))
        --end;
    // The test against end comes first. For a string of spaces only, end is already 0, so nothing
    // is read and the result is empty.
    while (begin < end && address.at(begin) == QLatin1Char(' '))
        ++begin;
    return address.mid(begin, end - begin);
}

// The members are written before accept(), because a caller waiting in exec() may read them as
// soon as it returns. A disabled name field still returns its text, so an existing push keeps its
// name. Name, user and password are taken exactly as typed, spaces included.
void ZVUserDefineLiveDlg::SlotApply()
{
    m_strRtmpPwd = m_LineRtmpPwd->text();
    m_strRtmpUser = m_LineRtmpUser->text();
    m_strRtmpPushName = m_LineRtmpPushName->text();
    m_strRtmpPushAddr = TrimSpaces(m_LineRtmpPushAddr->text());
    accept();
}

// Copies nothing, so the members keep their earlier values. If the dialog is already closed,
// hiding it again has no effect.
void ZVUserDefineLiveDlg::SlotCancle()
{
    hide();
}
