/*
 * Sends text notices to connected guests and keeps a table and a log file of what was sent and of
 * system notices. Guest notices from the EventManager pass through slotsGetApp into m_guests, from
 * which RebuildTargets refills the target list. slotsSendMsg turns the selected entry back into
 * guest ids and emits one request per guest addressed. Both sending and SlotNotifyMsg end in
 * AddRow and WriteLogLine. Entry 0 of the target list must stay the one for everybody, because
 * sending goes by that index.
 */
#include "shell/ZVDispatchMsgDlg.h"

#include "core/EventManager.h"
#include "core/events/DblmRequestKinds.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// This text is only a label: sending recognises everybody by index 0, so a guest with the very
// same name can still be addressed alone.
const QString kEverybody = QStringLiteral("所有");
const QString kNotSent = QStringLiteral("[未发送] ");
const QColor kEverybodyColour(255, 165, 0);
const QColor kSystemColour(0, 255, 0);
const QColor kNotSentColour(255, 80, 80);
const QColor kNormalColour(0xcb, 0xcb, 0xcb);

QString Now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// A name or notice written to the log stays on its own line.
QString OneLine(QString text)
{
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    return text;
}

// Tool tips guess rich text from their content; escaped and marked as rich text, a notice that
// looks like markup shows as the characters it holds.
QString PlainToolTip(const QString& text)
{
    return QStringLiteral("<qt>") + text.toHtmlEscaped() + QStringLiteral("</qt>");
}

} // namespace

ZVDispatchMsgDlg::ZVDispatchMsgDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The order matters: the connections need the widgets, and with the log opened before the bus
    // is connected the first notice can already be written.
    BuildForm();
    OpenLog();
    EventManager* bus = EventManager::instance();
    connect(m_pSendMsgButton, &QPushButton::clicked, this, &ZVDispatchMsgDlg::slotsSendMsg);
    connect(bus, &EventManager::NotifyApps, this, &ZVDispatchMsgDlg::slotsGetApp);
    connect(bus, &EventManager::NotifyMsg, this, &ZVDispatchMsgDlg::SlotNotifyMsg);
    connect(m_pCloseButton, &QPushButton::clicked, this, &QDialog::close);
}

ZVDispatchMsgDlg::~ZVDispatchMsgDlg()
{
    // The stream buffers in front of the file, so it is emptied first; closing the file earlier
    // would lose text still waiting in the stream.
    if (m_logFile.isOpen()) {
        m_logStream.flush();
        m_logFile.flush();
        m_logFile.close();
    }
}

QString ZVDispatchMsgDlg::LogFilePath() const
{
    return m_logFile.isOpen() ? QFileInfo(m_logFile).absoluteFilePath() : QString();
}

void ZVDispatchMsgDlg::OpenLog()
{
    QDir folder(QStringLiteral("MsgLogFile")); // under the current working folder
    // Both early returns leave the file closed; the dialog then works on without a log, as
    // WriteLogLine checks for an open file.
    if (!folder.exists() && !QDir().mkpath(folder.path()))
        return;
    // The name holds the local time to the second, without colons, which Windows forbids in file
    // names. Append keeps the text already there when a second dialog opens a log within the same
    // second.
    m_logFile.setFileName(folder.filePath(
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss")) + QStringLiteral(".log")));
    if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    m_logStream.setDevice(&m_logFile);
    // Fixes the encoding, which would otherwise follow the system locale and might lose Chinese
    // text.
    m_logStream.setCodec("UTF-8");
}

void ZVDispatchMsgDlg::WriteLogLine(const QString& line)
{
    if (!m_logFile.isOpen())
        return;
    m_logStream << line << '\n';
    m_logStream.flush();
}

void ZVDispatchMsgDlg::slotsGetApp(long long id, QString name, bool online)
{
    // Only a change of state alters the map: a known guest reported online again keeps the first
    // name, and an unknown one reported offline is ignored. The rebuild runs in all four cases and
    // puts the selection back on entry 0.
    const bool known = m_guests.contains(id);
    if (known && !online)
        m_guests.remove(id);
    else if (!known && online)
        m_guests.insert(id, name);
    RebuildTargets();
}

void ZVDispatchMsgDlg::RebuildTargets()
{
    // An emptied box has index -1, which slotsSendMsg reads as no target chosen; with no guests it
    // is left that way.
    m_pDispatchComBox->clear();
    if (m_guests.isEmpty())
        return;
    // Goes in first to get index 0. The entries hold names alone, without ids, so slotsSendMsg has
    // to look a single guest up by name.
    m_pDispatchComBox->addItem(kEverybody);
    for (const QString& name : m_guests)
        m_pDispatchComBox->addItem(name);
    m_pDispatchComBox->setCurrentIndex(0);
}

void ZVDispatchMsgDlg::slotsSendMsg()
{
    const QString text = m_pDispatchMsglineEdit->text();
    const QString target = m_pDispatchComBox->currentText();
    const int index = m_pDispatchComBox->currentIndex();
    if (text.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请输入字幕"));
        return;
    }
    if (index < 0) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请选择发送对象"));
        return;
    }

    EventManager* bus = EventManager::instance();
    bool sent = false;
    // With guests 5 "A" and 9 "B", index 0 sends to both; index 2 with target "B" skips 5, sends
    // to 9 and stops.
    for (auto it = m_guests.cbegin(); it != m_guests.cend(); ++it) {
        if (index != 0 && it.value() != target)
            continue;
        emit bus->signalDBRequest(static_cast<uint64_t>(it.key()), DBLM_REQ_TEXT, DBLM_RTMP_DIRECTOR, text);
        sent = true;
        if (index != 0)
            break; // a name shared by two guests reaches the one with the lower id
    }

    const QString time = Now();
    const QColor colour = !sent ? kNotSentColour : index == 0 ? kEverybodyColour : kNormalColour;
    const QString shown = sent ? text : kNotSent + text;
    AddRow(time, target, colour, shown);
    // When nothing was sent the text stays in the field, ready to be sent again.
    if (sent)
        m_pDispatchMsglineEdit->clear();
    m_pDispatchMsgTableWidget->scrollToBottom();
    // The line reads time, target and text, two spaces apart, and includes the not-sent mark
    // because the shown text is written.
    WriteLogLine(time + QStringLiteral("  ") + OneLine(target) + QStringLiteral("  ") + shown);
}

void ZVDispatchMsgDlg::SlotNotifyMsg(const QString& text, int kind)
{
    m_pDispatchMsgTableWidget->scrollToBottom();
    // Kinds other than 1 leave no row and no log line.
    if (kind != 1)
        return;
    AddRow(Now(), QStringLiteral("系统"), kSystemColour, text);
    m_pDispatchMsgTableWidget->scrollToBottom();
    // Unlike a sent message, a notice is logged as its text alone; line breaks are taken out here,
    // while the table row gets the text unchanged.
    WriteLogLine(OneLine(text));
}

void ZVDispatchMsgDlg::AddRow(const QString& time, const QString& who, const QColor& whoColour, const QString& text)
{
    QTableWidget* table = m_pDispatchMsgTableWidget;
    // The count before the insert is the index of the new last row. The row must exist before
    // setItem, and the table then owns the items.
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, new QTableWidgetItem(time));
    auto* whoItem = new QTableWidgetItem(who);
    whoItem->setForeground(whoColour);
    table->setItem(row, 1, whoItem);
    auto* textItem = new QTableWidgetItem(text);
    textItem->setToolTip(PlainToolTip(text));
    table->setItem(row, 2, textItem);
}

void ZVDispatchMsgDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVDispatchMsgDlg"));
    setWindowTitle(QStringLiteral("ZVDispatchMsgDlg"));
    resize(684, 358);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_pWidgetTitle = new QWidget(this);
    m_pWidgetTitle->setObjectName(QStringLiteral("m_pWidgetTitle"));
    m_pWidgetTitle->setFixedHeight(33);
    m_pWidgetTitle->setAttribute(Qt::WA_StyledBackground, true);
    m_pWidgetTitle->setStyleSheet(QStringLiteral("QWidget#m_pWidgetTitle{background-color:#535353;}"
                                                 "QLabel{color:white;font:12pt \"宋体\";}"));
    auto* titleLayout = new QHBoxLayout(m_pWidgetTitle);
    titleLayout->setContentsMargins(10, 0, 4, 0);
    auto* title = new QLabel(QStringLiteral("调度消息"), m_pWidgetTitle);
    title->setObjectName(QStringLiteral("label"));
    titleLayout->addWidget(title);
    titleLayout->addStretch(1);
    m_pCloseButton = new QPushButton(m_pWidgetTitle);
    m_pCloseButton->setObjectName(QStringLiteral("m_pCloseButton"));
    m_pCloseButton->setFixedSize(26, 26);
    // Auto-default is off here and on the send button, so Return in the message field makes the
    // dialog press neither.
    m_pCloseButton->setAutoDefault(false);
    m_pCloseButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed{border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    titleLayout->addWidget(m_pCloseButton);
    outer->addWidget(m_pWidgetTitle);

    m_pWidgetContent = new QWidget(this);
    m_pWidgetContent->setObjectName(QStringLiteral("m_pWidgetContent"));
    m_pWidgetContent->setAttribute(Qt::WA_StyledBackground, true);
    m_pWidgetContent->setStyleSheet(QStringLiteral("QWidget#m_pWidgetContent{background-color:#636363;}"));
    auto* body = new QVBoxLayout(m_pWidgetContent);
    body->setContentsMargins(20, 22, 20, 22);
    body->setSpacing(16);
    outer->addWidget(m_pWidgetContent, 1);

    m_pDispatchMsgTableWidget = new QTableWidget(0, 3, m_pWidgetContent);
    QTableWidget* table = m_pDispatchMsgTableWidget;
    table->setObjectName(QStringLiteral("m_pDispatchMsgTableWidget"));
    table->horizontalHeader()->setVisible(false);
    table->verticalHeader()->setVisible(false);
    table->setShowGrid(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The time and name columns fit their contents and the text gets the rest of the width.
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->setStyleSheet(QStringLiteral("QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;"
                                        "border:none;}"
                                        "QTableWidget::item:selected{color:white;background-color:rgb(0,170,255);}"));
    body->addWidget(table, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    m_pDispatchMsglineEdit = new QLineEdit(m_pWidgetContent);
    m_pDispatchMsglineEdit->setObjectName(QStringLiteral("m_pDispatchMsglineEdit"));
    m_pDispatchMsglineEdit->setPlaceholderText(QStringLiteral("请输入调度消息"));
    m_pDispatchMsglineEdit->setFixedHeight(32);
    m_pDispatchMsglineEdit->setMinimumWidth(74);
    m_pDispatchMsglineEdit->setStyleSheet(QStringLiteral(
        "QLineEdit{font:12pt \"宋体\";color:#cbcbcb;background-color:#1e1e1e;border:none;}"));
    row->addWidget(m_pDispatchMsglineEdit, 1);
    m_pDispatchComBox = new QComboBox(m_pWidgetContent);
    m_pDispatchComBox->setObjectName(QStringLiteral("m_pDispatchComBox"));
    m_pDispatchComBox->setMinimumSize(120, 32);
    m_pDispatchComBox->setView(new QListView(m_pDispatchComBox));
    m_pDispatchComBox->setStyleSheet(QStringLiteral(
        "QComboBox{font:12pt \"宋体\";color:#cbcbcb;background-color:#1e1e1e;border:none;padding-left:6px;}"
        "QComboBox QAbstractItemView::item{min-height:30px;}"
        "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
    row->addWidget(m_pDispatchComBox);
    m_pSendMsgButton = new QPushButton(QStringLiteral("发送"), m_pWidgetContent);
    m_pSendMsgButton->setObjectName(QStringLiteral("m_pSendMsgButton"));
    m_pSendMsgButton->setFixedSize(72, 30);
    m_pSendMsgButton->setAutoDefault(false);
    m_pSendMsgButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;font:12pt \"宋体\";background-color:rgb(255,100,32);border-radius:3px;}"));
    row->addWidget(m_pSendMsgButton);
    body->addLayout(row);

    // Each call places the second widget right after the first, so the chain is built in this
    // order: field, target, send, table, close.
    setTabOrder(m_pDispatchMsglineEdit, m_pDispatchComBox);
    setTabOrder(m_pDispatchComBox, m_pSendMsgButton);
    setTabOrder(m_pSendMsgButton, m_pDispatchMsgTableWidget);
    setTabOrder(m_pDispatchMsgTableWidget, m_pCloseButton);
}
