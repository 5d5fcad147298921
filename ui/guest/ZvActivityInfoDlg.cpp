/*
 * Shows one activity in the shared form, sends the edited values over EventManager and acts on the
 * reply from the same bus. SetActivityInfo must run before the operator confirms, since it alone
 * stores the id that the request carries. Changing the end time recomputes the expiry through a
 * signal, both when the operator edits it and when the form is filled, which is why the filling
 * order matters.
 */
#include "ui/guest/ZvActivityInfoDlg.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"
#include "ui/layout/DefDateTimeEdit.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvActivityFormParts;

namespace {

// The state texts of the service's activity states; other states show nothing.
QString StateText(qint32 state)
{
    switch (state) {
    case -2: return QStringLiteral("过期");
    case -1: return QStringLiteral("删除");
    case 0: return QStringLiteral("禁播");
    case 1: return QStringLiteral("正常");
    default: return QString();
    }
}

} // namespace

// The parent is deliberately not passed on: the dialog stands on its own on the desktop.
ZvActivityInfoDlg::ZvActivityInfoDlg(QWidget*) : ZVBaseDlg(nullptr)
{
    BuildForm();
    // The maximum of 320 by 408 set in BuildForm bounds this, so the width comes out at 320, not
    // 490.
    resize(490, 400);
    connect(m_pOK, &QPushButton::clicked, this, &ZvActivityInfoDlg::slotsUpadateActivityInfo);
    m_replyConnection = connect(EventManager::instance(), &EventManager::outputUpdateActivity, this,
                                &ZvActivityInfoDlg::slotsUpadateActivityRet);
    // Only the end editor drives the expiry; changing the start leaves it alone.
    connect(m_form.end, &QDateTimeEdit::dateTimeChanged, this, &ZvActivityInfoDlg::slotsDateTimeChanged);
}

ZvActivityInfoDlg::~ZvActivityInfoDlg()
{
    // Cut first, so that no reply reaches the slot while the dialog is being destroyed.
    disconnect(m_replyConnection);
    ZVLOG_WARNING("called");
}

void ZvActivityInfoDlg::BuildForm()
{
    Frame frame = BuildFrame(this,
                             {QStringLiteral("ZvActivityInfoDlg"), QStringLiteral("活动信息"),
                              QStringLiteral("activityInfoDlgChildWidget"), QStringLiteral("label_11"),
                              QStringLiteral("activityInfoDlgClosePushButton")},
                             {{QStringLiteral("label_8"), QStringLiteral("直播名:")},
                              {QStringLiteral("label_10"), QStringLiteral("开始时间:")},
                              {QStringLiteral("label_12"), QStringLiteral("结束时间:")},
                              {QStringLiteral("label_14"), QStringLiteral("过期时间:")},
                              {QStringLiteral("label_16"), QStringLiteral("活动状态:")}},
                             QStringLiteral("m_strName"));
    m_form = frame.columns;
    resize(320, 408);
    setMaximumSize(320, 408);
    m_strName = m_form.name;
    m_iIsLive = new QLabel(this);
    m_iIsLive->setObjectName(QStringLiteral("m_iIsLive"));
    m_iIsLive->setFixedHeight(32);
    m_iIsLive->setTextFormat(Qt::PlainText);
    m_iIsLive->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background:transparent;"));
    // Index 4 follows the name (0) and the three editors (1 to 3), ahead of the stretch, which
    // puts the state level with the fifth caption.
    m_form.fields->insertWidget(4, m_iIsLive);

    m_pOK = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK"), QStringLiteral("确认"), true);
    m_pOK->setMaximumSize(74, 32);
    m_pOK->setFlat(true);
    frame.buttons->addWidget(m_pOK);
}

void ZvActivityInfoDlg::SetActivityInfo(Activity activity)
{
    m_strId = QString::number(activity.id);
    m_strName->setText(activity.name);
    m_form.start->setDateTime(LocalFromServiceMs(qint64(activity.startTime)));
    // Setting the end moves the expiry along; the activity's own expiry then wins.
    m_form.end->setDateTime(LocalFromServiceMs(qint64(activity.endTime)));
    m_form.expiry->setDateTime(LocalFromServiceMs(qint64(activity.recordExpire)));
    const QString state = StateText(activity.state);
    // StateText returns an empty string for a state it does not list; the label then keeps what it
    // had, which is nothing on a new dialog.
    if (!state.isEmpty())
        m_iIsLive->setText(state);
}

// Replaces whatever expiry was shown with the end plus 259200 seconds: an end of 2 May 10:00 gives
// 5 May 10:00 when no clock change lies between.
void ZvActivityInfoDlg::slotsDateTimeChanged(const QDateTime& end)
{
    m_form.expiry->setDateTime(end.addSecs(kExpiryAfterEndSecs));
}

// Sends the id, name, start and end; the expiry is not copied into the request. The dialog stays
// open until slotsUpadateActivityRet sees a reply.
void ZvActivityInfoDlg::slotsUpadateActivityInfo()
{
    CUpdateActivityInfo request;
    request.id = m_strId.toULongLong();
    request.name = m_strName->text();
    request.startTime = ServiceTimeText(m_form.start->dateTime());
    request.endTime = ServiceTimeText(m_form.end->dateTime());
    emit EventManager::instance()->inputUpdateActivity(request);
}

void ZvActivityInfoDlg::slotsUpadateActivityRet(const ActivityEvents::CUpdateActivityOutputInfo& info)
{
    // Zero is the success code; any other value takes the message path below and keeps the entered
    // values on screen.
    if (info.nCode == 0) {
        emit EventManager::instance()->inputReadyActivityList();
        close();
        return;
    }
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), info.strMsg, QDialogButtonBox::Ok,
                                 QDialogButtonBox::Ok);
}

// Enables just the fields that the update request carries; the expiry editor is left as it is.
void ZvActivityInfoDlg::slotsChangeActivityInfo()
{
    m_strName->setEnabled(true);
    m_form.start->setEnabled(true);
    m_form.end->setEnabled(true);
}

void ZvActivityInfoDlg::closeEvent(QCloseEvent* event)
{
    ZVBaseDlg::closeEvent(event);
}
