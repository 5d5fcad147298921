#pragma once
// ZvActivityInfoDlg: "活动信息", the details of one live activity (name, start, end and
// recording-expiry times in local time, state) in which the operator changes the name and the
// start and end times. "确认" sends inputUpdateActivity as it stands (no checks, no waiting; the
// expiry is shown only); a success reply (outputUpdateActivity) asks for the ready list again and
// closes the dialog, a failure shows the service's message and leaves it open. Every reply on
// the bus is taken, whoever asked.
//
// The dialog has no parent: the main window runs it with exec() and destroys it afterwards.
//
// GUI thread only.
#include "core/events/Activity.h"
#include "core/events/ActivityEvents.h"
#include "ui/guest/ZvActivityFormParts.h"
#include "shell/ZVBaseDlg.h"

class QCloseEvent;
class QDateTime;
class QLabel;
class QLineEdit;
class QPushButton;

class ZvActivityInfoDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvActivityInfoDlg(QWidget* parent = nullptr);
    ~ZvActivityInfoDlg() override;

    void SetActivityInfo(Activity activity);

public slots:
    void slotsChangeActivityInfo();
    void slotsUpadateActivityInfo();
    void slotsUpadateActivityRet(const ActivityEvents::CUpdateActivityOutputInfo& info);
    void slotsDateTimeChanged(const QDateTime& end);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();

    ZvActivityFormParts::Columns m_form;
    QLineEdit* m_strName = nullptr;
    QLabel* m_iIsLive = nullptr;
    QPushButton* m_pOK = nullptr;
    QString m_strId;
    QMetaObject::Connection m_replyConnection;
};
