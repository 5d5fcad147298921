/*
 * Collects a name and three times, checks them, and turns them into a request on the event bus.
 * The reply comes back over the same bus, so sending and finishing are two separate slots joined
 * by the busy flag, which is set on sending and cleared by the reply. Changing the end time drives
 * the expiry time along with it.
 */
#include "ui/guest/ZvCreateActivityDlg.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"
#include "ui/layout/DefDateTimeEdit.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using namespace ZvActivityFormParts;

// BuildForm has to run first, since it creates the edits and buttons used here. Opened at
// 10:00:00, the form proposes an end of 10:30:00 and an expiry kExpiryAfterEndSecs after that, the
// same distance slotsDateTimeChanged keeps later.
ZvCreateActivityDlg::ZvCreateActivityDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    const QDateTime now = QDateTime::currentDateTime();
    m_form.start->setDateTime(now);
    m_form.end->setDateTime(now.addSecs(1800));
    m_form.expiry->setDateTime(now.addSecs(kExpiryAfterEndSecs + 1800));
    connect(m_pOK, &QPushButton::clicked, this, &ZvCreateActivityDlg::slotsOK);
    m_replyConnection = connect(EventManager::instance(), &EventManager::outputCreateActivity, this,
                                &ZvCreateActivityDlg::slotsCreateReturn);
    connect(m_form.end, &QDateTimeEdit::dateTimeChanged, this, &ZvCreateActivityDlg::slotsDateTimeChanged);
}

ZvCreateActivityDlg::~ZvCreateActivityDlg()
{
    // Cuts the bus connection before the members are torn down, so no reply reaches a
    // half-destroyed dialog.
    disconnect(m_replyConnection);
    ZVLOG_WARNING("called");
}

void ZvCreateActivityDlg::BuildForm()
{
    Frame frame = BuildFrame(this,
                             {QStringLiteral("ZvCreateActivityDlg"), QStringLiteral("创建活动"),
                              QStringLiteral("createActivityDlgWidget"), QStringLiteral("label_11"),
                              QStringLiteral("createActivitiesDlgClosePushButton")},
                             {{QStringLiteral("label"), QStringLiteral("直播名")},
                              {QStringLiteral("label_2"), QStringLiteral("开始时间")},
                              {QStringLiteral("label_3"), QStringLiteral("结束时间")},
                              {QStringLiteral("label_4"), QStringLiteral("过期时间")}},
                             QStringLiteral("m_pActivityName"));
    m_form = frame.columns;
    resize(336, 375);
    setMaximumWidth(336);
    m_pActivityName = m_form.name;
    m_pActivityName->setPlaceholderText(QStringLiteral("请输入直播名"));

    m_pOK = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK"), QStringLiteral("完成"), true);
    m_pOK_2 = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK_2"), QStringLiteral("取消"), false);
    m_pOK->setFlat(true);
    m_pOK_2->setFlat(true);
    // setStyleSheet replaces the whole sheet, so the pressed rule is appended to the one the
    // button already has.
    m_pOK_2->setStyleSheet(m_pOK_2->styleSheet() + QStringLiteral("QPushButton:pressed{background-color:#3a3a3a;}"));
    frame.buttons->addWidget(m_pOK);
    frame.buttons->addWidget(m_pOK_2);
    connect(m_pOK_2, &QPushButton::clicked, this, &QDialog::close);

    // Each call links one pair, so every call starts from the widget the previous one ended on.
    setTabOrder(m_pActivityName, m_pOK);
    setTabOrder(m_pOK, m_pOK_2);
    setTabOrder(m_pOK_2, frame.close);
}

void ZvCreateActivityDlg::Tell(const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// Overwrites the expiry on every change of the end, even one the operator set by hand; a custom
// expiry has to be entered after the end time.
void ZvCreateActivityDlg::slotsDateTimeChanged(const QDateTime& end)
{
    m_form.expiry->setDateTime(end.addSecs(kExpiryAfterEndSecs));
}

// The checks run in order and the first that fails shows its message and returns, so one problem
// is reported at a time and nothing is sent.
void ZvCreateActivityDlg::slotsOK()
{
    if (m_bBusy)
        return;
    if (m_pActivityName->text().isEmpty()) {
        Tell(QStringLiteral("请输入活动名称"));
        return;
    }
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime start = m_form.start->dateTime();
    const QDateTime end = m_form.end->dateTime();
    const QDateTime expiry = m_form.expiry->dateTime();
    // Equal times are refused, and so is a period already over: at 09:30, 08:00 to 09:00 fails on
    // the second test. A start in the past is accepted while the end is still ahead.
    if (start >= end || end < now) {
        Tell(QStringLiteral("结束时间必须大于开始时间"));
        return;
    }
    // An expiry equal to the end passes.
    if (expiry < end) {
        Tell(QStringLiteral("过期时间必须大于结束时间"));
        return;
    }
    if (!ZvJavaGlobal::instance()->IsLoggedIn()) {
        Tell(QStringLiteral("未登录状态下，无法创建活动"));
        return;
    }
    CCreateActivityInfo request;
    request.name = m_pActivityName->text();
    request.startTime = ServiceTimeText(start);
    request.endTime = ServiceTimeText(end);
    request.expireTime = ServiceTimeText(expiry);
    // Set before the emit: a receiver connected directly could answer inside it, and setting the
    // flag afterwards would then leave it on for good.
    m_bBusy = true;
    emit EventManager::instance()->inputCreateActivity(request);
}

void ZvCreateActivityDlg::slotsCreateReturn(const ActivityEvents::CCreateActivityOutputInfo& info)
{
    // Cleared ahead of both outcomes, so after a failure the operator can correct the input and
    // press the button again.
    m_bBusy = false;
    if (info.nCode != 0) {
        Tell(info.strMsg);
        return;
    }
    emit EventManager::instance()->inputReadyActivityList();
    accept();
}
