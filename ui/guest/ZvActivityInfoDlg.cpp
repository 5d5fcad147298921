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
    resize(490, 400);
    connect(m_pOK, &QPushButton::clicked, this, &ZvActivityInfoDlg::slotsUpadateActivityInfo);
    m_replyConnection = connect(EventManager::instance(), &EventManager::outputUpdateActivity, this,
                                &ZvActivityInfoDlg::slotsUpadateActivityRet);
    connect(m_form.end, &QDateTimeEdit::dateTimeChanged, this, &ZvActivityInfoDlg::slotsDateTimeChanged);
}

ZvActivityInfoDlg::~ZvActivityInfoDlg()
{
    disconnect(m_replyConnection);
    ZVLOG_WARNING("called");
}

void ZvActivityInfoDlg::BuildForm()
{
    StyleFrame(this, QStringLiteral("ZvActivityInfoDlg"));
    setWindowTitle(QStringLiteral("活动信息"));
    setModal(true);
    resize(320, 408);
    setMaximumSize(320, 408);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 12);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("activityInfoDlgChildWidget"), 30, QStringLiteral("label_11"), QStringLiteral("活动信息"),
        QStringLiteral("activityInfoDlgClosePushButton"));
    outer->addWidget(title.strip);

    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(8, 20, 12, 16);
    columns->setSpacing(6);
    m_form.labels = new QVBoxLayout;
    m_form.labels->setSpacing(20);
    const char* const captions[][2] = {{"label_8", "直播名:"},   {"label_10", "开始时间:"}, {"label_12", "结束时间:"},
                                       {"label_14", "过期时间:"}, {"label_16", "活动状态:"}};
    for (const auto& c : captions)
        m_form.labels->addWidget(MakeRowLabel(this, QLatin1String(c[0]), QString::fromUtf8(c[1])));
    m_form.labels->addStretch(1);
    m_form.fields = new QVBoxLayout;
    m_form.fields->setSpacing(20);
    m_strName = m_form.name = MakeNameEdit(this, QStringLiteral("m_strName"));
    m_form.fields->addWidget(m_strName);
    m_iIsLive = new QLabel(this);
    m_iIsLive->setObjectName(QStringLiteral("m_iIsLive"));
    m_iIsLive->setFixedHeight(32);
    m_iIsLive->setTextFormat(Qt::PlainText);
    m_iIsLive->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background:transparent;"));
    m_form.fields->addWidget(m_iIsLive);
    m_form.fields->addStretch(1);
    AddTimeEditors(this, m_form);
    columns->addLayout(m_form.labels);
    columns->addLayout(m_form.fields, 1);
    outer->addLayout(columns, 1);
    outer->addWidget(MakeSeparator(this));

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 12, 12, 0);
    buttons->addStretch(1);
    m_pOK = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK"), QStringLiteral("确认"), true);
    m_pOK->setFixedSize(72, 30);
    m_pOK->setMaximumSize(74, 32);
    m_pOK->setFlat(true);
    buttons->addWidget(m_pOK);
    outer->addLayout(buttons);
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
    if (!state.isEmpty())
        m_iIsLive->setText(state);
}

void ZvActivityInfoDlg::slotsDateTimeChanged(const QDateTime& end)
{
    m_form.expiry->setDateTime(end.addSecs(kExpiryAfterEndSecs));
}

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
    if (info.nCode == 0) {
        emit EventManager::instance()->inputReadyActivityList();
        close();
        return;
    }
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), info.strMsg, QDialogButtonBox::Ok,
                                 QDialogButtonBox::Ok);
}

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
