#pragma once
// ZvCreateActivityDlg: "创建活动", where the operator creates a live activity on the service: a
// name and the start, end and recording-expiry times. "完成" checks the input (name given, end
// after start and not past, expiry not before the end, logged in), sends inputCreateActivity and
// waits for outputCreateActivity; while it waits, "完成" does nothing. A failure reply shows the
// service's message and leaves the dialog open; success asks for the ready list again and ends
// exec() with Accepted. Every outputCreateActivity on the bus ends the wait, whoever asked.
//
// GUI thread only.
#include "core/events/ActivityEvents.h"
#include "ui/guest/ZvActivityFormParts.h"
#include "shell/ZVBaseDlg.h"

class QDateTime;
class QLineEdit;
class QPushButton;

class ZvCreateActivityDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvCreateActivityDlg(QWidget* parent = nullptr);
    ~ZvCreateActivityDlg() override;

    bool IsWaiting() const { return m_bBusy; }

public slots:
    void slotsOK();
    void slotsCreateReturn(const ActivityEvents::CCreateActivityOutputInfo& info);
    void slotsDateTimeChanged(const QDateTime& end);

private:
    void BuildForm();
    void Tell(const QString& text);

    ZvActivityFormParts::Columns m_form;
    QLineEdit* m_pActivityName = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pOK_2 = nullptr;
    QMetaObject::Connection m_replyConnection;
    bool m_bBusy = false;
};
