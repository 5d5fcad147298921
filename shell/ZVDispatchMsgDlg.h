#pragma once
// ZVDispatchMsgDlg: short text messages from the director to the remote guests that are online,
// and a running record of what was sent and of the guest-link notices. The record is a table and
// a log file "MsgLogFile/<start time>.log" under the current working folder, one file a run.
//
// The main window builds one at start-up and keeps it, so presence and notices are followed from
// the start whether or not the dialog is ever shown; closing it only hides it.
//
// Sending to one guest who has gone offline meanwhile sends nothing: the row and the log line say
// "未发送" and the typed text stays for another try. Notices never clear a half-typed message.
// Guest names and notices have their line breaks removed before they reach the log.
//
// Threads: GUI thread. Presence and notices come over the event bus, queued from the guest-link
// threads.
#include "shell/ZVBaseDlg.h"

#include <QFile>
#include <QMap>
#include <QTextStream>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

class ZVDispatchMsgDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVDispatchMsgDlg(QWidget* parent = nullptr);
    ~ZVDispatchMsgDlg() override;

    // The log file of this run (empty when it could not be opened).
    QString LogFilePath() const;
    // Online guests by id, ascending.
    const QMap<qint64, QString>& OnlineGuests() const { return m_guests; }

    QWidget* m_pWidgetTitle = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QWidget* m_pWidgetContent = nullptr;
    QTableWidget* m_pDispatchMsgTableWidget = nullptr;
    QLineEdit* m_pDispatchMsglineEdit = nullptr;
    QComboBox* m_pDispatchComBox = nullptr;
    QPushButton* m_pSendMsgButton = nullptr;

public slots:
    void slotsSendMsg();
    void slotsGetApp(long long id, QString name, bool online);
    void SlotNotifyMsg(const QString& text, int kind);

private:
    void BuildForm();
    void OpenLog();
    void RebuildTargets();
    void AddRow(const QString& time, const QString& who, const QColor& whoColour, const QString& text);
    void WriteLogLine(const QString& line);

    QMap<qint64, QString> m_guests;
    QFile m_logFile;
    QTextStream m_logStream;
};
