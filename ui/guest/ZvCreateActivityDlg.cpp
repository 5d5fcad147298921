#include "ui/guest/ZvCreateActivityDlg.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"
#include "ui/layout/DefDateTimeEdit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvActivityFormParts;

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
    disconnect(m_replyConnection);
    ZVLOG_WARNING("called");
}

void ZvCreateActivityDlg::BuildForm()
{
    StyleFrame(this, QStringLiteral("ZvCreateActivityDlg"));
    setWindowTitle(QStringLiteral("创建活动"));
    setModal(true);
    resize(336, 375);
    setMaximumWidth(336);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 12);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("createActivityDlgWidget"), 30, QStringLiteral("label_11"), QStringLiteral("创建活动"),
        QStringLiteral("createActivitiesDlgClosePushButton"));
    outer->addWidget(title.strip);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(8, 20, 12, 16);
    columns->setSpacing(6);
    m_form.labels = new QVBoxLayout;
    m_form.labels->setSpacing(20);
    m_form.labels->addWidget(MakeRowLabel(this, QStringLiteral("label"), QStringLiteral("直播名")));
    m_form.labels->addWidget(MakeRowLabel(this, QStringLiteral("label_2"), QStringLiteral("开始时间")));
    m_form.labels->addWidget(MakeRowLabel(this, QStringLiteral("label_3"), QStringLiteral("结束时间")));
    m_form.labels->addWidget(MakeRowLabel(this, QStringLiteral("label_4"), QStringLiteral("过期时间")));
    m_form.labels->addStretch(1);
    m_form.fields = new QVBoxLayout;
    m_form.fields->setSpacing(20);
    m_pActivityName = m_form.name = MakeNameEdit(this, QStringLiteral("m_pActivityName"));
    m_pActivityName->setPlaceholderText(QStringLiteral("请输入直播名"));
    m_form.fields->addWidget(m_pActivityName);
    m_form.fields->addStretch(1);
    AddTimeEditors(this, m_form);
    columns->addLayout(m_form.labels);
    columns->addLayout(m_form.fields, 1);
    outer->addLayout(columns, 1);
    outer->addWidget(MakeSeparator(this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 12, 12, 0);
    buttons->addStretch(1);
    m_pOK = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK"), QStringLiteral("完成"), true);
    m_pOK_2 = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK_2"), QStringLiteral("取消"), false);
    m_pOK->setFlat(true);
    m_pOK_2->setFlat(true);
    m_pOK_2->setStyleSheet(m_pOK_2->styleSheet() + QStringLiteral("QPushButton:pressed{background-color:#3a3a3a;}"));
    buttons->addWidget(m_pOK);
    buttons->addWidget(m_pOK_2);
    outer->addLayout(buttons);
    connect(m_pOK_2, &QPushButton::clicked, this, &QDialog::close);

    setTabOrder(m_pActivityName, m_pOK);
    setTabOrder(m_pOK, m_pOK_2);
    setTabOrder(m_pOK_2, title.close);
}

void ZvCreateActivityDlg::Tell(const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void ZvCreateActivityDlg::slotsDateTimeChanged(const QDateTime& end)
{
    m_form.expiry->setDateTime(end.addSecs(kExpiryAfterEndSecs));
}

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
    if (start >= end || end < now) {
        Tell(QStringLiteral("结束时间必须大于开始时间"));
        return;
    }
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
    m_bBusy = true;
    emit EventManager::instance()->inputCreateActivity(request);
}

void ZvCreateActivityDlg::slotsCreateReturn(const ActivityEvents::CCreateActivityOutputInfo& info)
{
    m_bBusy = false;
    if (info.nCode != 0) {
        Tell(info.strMsg);
        return;
    }
    emit EventManager::instance()->inputReadyActivityList();
    accept();
}
