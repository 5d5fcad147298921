// Live push of the main window: the choice of the target (an activity of the service or a
// push entry the operator typed in), the encoder choice, the start and stop of the push on output
// line 0, the activity table and combo box, and the reactions to the service client's activity
// signals.
#include "mainwindow/ZVCorvanta.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "ui/guest/ZvActivityInfoDlg.h"
#include "ui/guest/ZvCreateActivityDlg.h"
#include "ui/guest/ZvRtmpLiveInfo.h"
#include "guest/ZVDBLXChannel.h"
#include "platform/ZvClock.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "shell/ZVLogInDlg.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QDateTime>
#include <QTableWidgetItem>

void SetStartButtonRunning(QPushButton* button, bool running);

namespace {

// The label is the combo box text and also the key by which StartLive, SelectLiveEncoder and
// SlotActivityChange find the activity again. The id keeps equal names apart: name "Final" with id
// 42 gives "Final-42".
QString LabelOf(const Activity& a)
{
    return a.name + QLatin1Char('-') + QString::number(a.id);
}

// Activity times are in milliseconds; the division drops the fraction, so 1700000000999 is shown
// as second 1700000000, in local time.
QString LocalTime(quint64 ms)
{
    return QDateTime::fromSecsSinceEpoch(qint64(ms / 1000)).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

void Notice(QWidget* parent, const QString& text, QDialogButtonBox::StandardButton button)
{
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), text, button, button);
}

// An invalid colour, the default, leaves the text in the table's own colour. The table takes
// ownership of the item once it is set.
QTableWidgetItem* Cell(const QString& text, const QColor& color = QColor())
{
    auto* item = new QTableWidgetItem(text);
    if (color.isValid())
        item->setForeground(color);
    return item;
}

} // namespace

// The combo box: "选择活动", the activity labels, the entry names; the current text is kept
// when an item with it exists again.
static void RebuildLiveCombo(QComboBox* combo, const QStringList& names)
{
    const QString current = combo->currentText();
    // Clearing and refilling would otherwise report selection changes that the operator did not
    // make.
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItem(QStringLiteral("选择活动"));
    combo->addItems(names);
    const int index = combo->findText(current);
    // Row 0 is the prompt. It equals no activity label, since those end in a dash and the id.
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

// Operator entries have no time window, so both date columns hold fixed placeholder text that is
// never parsed; StartLive skips its time check for them too.
static void AppendEntryRow(QTableWidget* table, const UserDefineFlowEntry& entry, const QString& state,
                           const QColor& color)
{
    const int row = table->rowCount();
    table->insertRow(row);
    table->setItem(row, 0, Cell(entry.name));
    table->setItem(row, 1, Cell(QStringLiteral("0000-00-00 00:00:00")));
    table->setItem(row, 2, Cell(QStringLiteral("9999-00-00 00:00:00")));
    table->setItem(row, 3, Cell(state, color));
}

// Runs the encoder dialog and writes the choice into output record 0. A cancelled dialog, an empty
// record list or a missing choice returns false and leaves the project as it was.
bool ZVCorvanta::SelectLiveEncoder()
{
    selectcoderdialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
    // Stays empty when the combo box shows an operator entry; StartLive fills in that address
    // later.
    QString pushUrl;
    for (const Activity& a : qAsConst(m_outputs.activities)) {
        if (LabelOf(a) == ui.selectLiveComboBox->currentText()) {
            pushUrl = a.urlGroup.pushUrl;
            break;
        }
    }
    if (records.empty() || !dialog.HasChosenSetting())
        return false;
    ZvEncoderSetting& push = records[0].pushSetting;
    push = dialog.ChosenSetting();
    push.videoParam.EncoderType = dialog.ChosenSetting().videoParam.EncoderType;
    push.videoParam.QualityLimits = dialog.ChosenSetting().videoParam.QualityLimits;
    // Set after the assignment of the whole setting, which would otherwise overwrite the target.
    push.target = pushUrl;
    // The changes were made on a copy, so they count only once the records are written back.
    ReplaceOutputRecords(m_pProjectModel, records);
    return true;
}

// Works as a toggle: it starts the push when none runs and stops it otherwise. Callers that want
// only one of the two must test m_bLiveRunning first, as slotsStopActivity does.
void ZVCorvanta::StartLive()
{
    EventManager* bus = EventManager::instance();
    if (!m_bLiveRunning) {
        // A refusal tells the lamps that no push runs, as every start and stop does.
        if (!SelectLiveEncoder()) {
            Notice(this, QStringLiteral("未选择编码器，请选择编码器后开始直播"), QDialogButtonBox::Yes);
            emit signalLive(false);
            return;
        }
        const QString target = ui.selectLiveComboBox->currentText();
        Activity activity;
        bool found = false;
        bool userDefined = false;
        for (const Activity& a : qAsConst(m_outputs.activities)) {
            if (LabelOf(a) == target) {
                activity = a;
                found = true;
                break;
            }
        }
        // Operator entries are searched only when no activity label matches, so an activity wins
        // if both have the same text.
        if (!found) {
            for (const UserDefineFlowEntry& entry : qAsConst(m_outputs.userEntries)) {
                if (entry.name == target) {
                    activity.name = entry.name;
                    activity.urlGroup.pushUrl = entry.address;
                    activity.liveCheckExempt = true;
                    // The credentials are held in m_outputs only for the duration of the start:
                    // refuse() clears them on failure, and the end of this method clears them on
                    // success.
                    m_outputs.pushUser = entry.user;
                    m_outputs.pushPassword = entry.password;
                    found = userDefined = true;
                    break;
                }
            }
        }
        if (!found) {
            Notice(this, QStringLiteral("未选择活动，请选择活动后开始直播"), QDialogButtonBox::Yes);
            emit signalLive(false);
            return;
        }
        ActivityEvents::SendActivityInfo send{true, activity};
        // The activity is announced before the time check and the start. From here on a failure
        // has to leave through refuse(), which sends the same activity with false; a plain return
        // would leave it announced.
        emit bus->inputSendActivity(send);
        // Withdraws the announcement when the push does not go on air after all.
        auto refuse = [&](const QString& text) {
            emit bus->inputSendActivity(ActivityEvents::SendActivityInfo{false, activity});
            m_outputs.pushUser.clear();
            m_outputs.pushPassword.clear();
            Notice(this, text, QDialogButtonBox::Yes);
            emit signalLive(false);
        };
        if (!userDefined) {
            // The clock is cut to whole seconds and scaled to the milliseconds of the activity
            // times. With an end of 1700000000000 a start 0.7 s later still counts as
            // 1700000000000 and is accepted; one second after the end it is refused.
            const qint64 now = QDateTime::currentSecsSinceEpoch() * 1000;
            if (now < qint64(activity.startTime)) {
                refuse(QStringLiteral("直播未开始"));
                return;
            }
            if (qint64(activity.endTime) < now) {
                refuse(QStringLiteral("直播已结束"));
                return;
            }
        } else {
            // SelectLiveEncoder found no activity for this text and stored an empty target, so the
            // entry's address must be in the record before the push starts.
            std::vector<ZvEncoderConfig> records = CopyOutputRecords(m_pProjectModel);
            if (!records.empty()) {
                records[0].pushSetting.target = activity.urlGroup.pushUrl;
                ReplaceOutputRecords(m_pProjectModel, records);
            }
        }
        // Every push begins with a fresh guest-link panel; its rows come with the member list.
        RenewGuestPanel();
        const bool started = StartUniqueName(QStringLiteral("rtmp"));
        m_outputs.liveStart = qint64(platform::timeGetTime());
        if (!started) {
            // -1 marks that no push is running; the stop branch sets the same value.
            m_outputs.liveStart = -1;
            // The failure count tells the two causes apart: an encoder that would not start, or no
            // encoder to start at all.
            refuse(m_outputs.encoderFailures > 0 ? QStringLiteral("编码器启动失败，请检查编码器设置后开始直播")
                                                 : QStringLiteral("未选择编码器，请选择编码器后开始直播"));
            return;
        }
        SetStartButtonRunning(ui.m_pStartLiveButton, true);
        m_bLiveRunning = true;
        // A copy is kept because a new activity list may replace m_outputs.activities during the
        // push; the stop branch then still withdraws the activity that was announced.
        m_outputs.liveActivity = activity;
        m_outputs.activityAnnounced = true;
        // Target and encoder settings are locked while the push runs and released in the stop
        // branch.
        ui.m_pSettingLiveEncoderButton->setEnabled(false);
        ui.selectLiveComboBox->setEnabled(false);
        // Guest audio is linked only for an activity with a non-zero id, because the calls below
        // identify the activity by it.
        if (m_pDBLXChannel && activity.id != 0) {
            // The guests hear the activity's return feeds; the server learns which activity is on air.
            m_pDBLXChannel->GetLiveStream(activity.id);
            m_pDBLXChannel->StartLinkAudio();
            m_pDBLXChannel->UpdateActivityID(activity.id, activity.name);
        }
        if (activity.interactEnable == 1) {
            ZVLOG_WARNING("Get DBLX APPINFO");
            emit bus->inputGetAllApp(qlonglong(activity.id));
        }
    } else {
        emit bus->NotifyDealyChannel(0);
        SetStartButtonRunning(ui.m_pStartLiveButton, false);
        StopUniqueName(QStringLiteral("rtmp"));
        if (m_pDBLXChannel)
            m_pDBLXChannel->StopLinkAudio();
        if (m_pDBConnectionDlg)
            m_pDBConnectionDlg->CloseAllLinks();
        if (m_pRtmpLiveInfo)
            m_pRtmpLiveInfo->ClearInfo();
        // The counters and labels return to their idle values, and the rate label gets its stored
        // style back along with the cleared data-loss flag.
        m_outputs.liveStart = -1;
        m_outputs.lostData = false;
        ui.uploadRateLabel->setStyleSheet(m_strUploadLabelStyle);
        ui.liveTimeLabel->setText(QStringLiteral("00:00:00"));
        ui.uploadRateLabel->setText(QStringLiteral("0 kbps"));
        m_bLiveRunning = false;
        ui.m_pSettingLiveEncoderButton->setEnabled(true);
        ui.selectLiveComboBox->setEnabled(true);
        // The flag pairs the withdrawal with the announcement of a successful start, so it is sent
        // once per push.
        if (m_outputs.activityAnnounced) {
            emit bus->inputSendActivity(ActivityEvents::SendActivityInfo{false, m_outputs.liveActivity});
            m_outputs.activityAnnounced = false;
        }
    }
    // Both a successful start and a stop arrive here; refused starts have returned earlier. The
    // service object gets the new state before the lamps are told.
    m_outputs.pushUser.clear();
    m_outputs.pushPassword.clear();
    ZvJavaGlobal::instance()->SetLiveRunning(m_bLiveRunning);
    emit signalLive(m_bLiveRunning);
}

// Rebuilds the table from nothing, with service activities first and operator entries after them,
// and fills the combo box in the same order. The list is then stored, as later lookups by label
// search it.
void ZVCorvanta::slotsReadyActivityList(const ActivityEvents::CReadyActivityOutputInfo& info)
{
    QTableWidget* table = ui.liveListTabTableWidget;
    table->setRowCount(0);
    QStringList names;
    for (int i = 0; i < info.activityList.size(); ++i) {
        const Activity& a = info.activityList.at(i);
        table->insertRow(i);
        table->setItem(i, 0, Cell(a.name));
        table->setItem(i, 1, Cell(LocalTime(a.startTime)));
        table->setItem(i, 2, Cell(LocalTime(a.endTime)));
        // Any value other than 0 or 1 leaves the state cell without an item.
        if (a.isLive == 1)
            table->setItem(i, 3, Cell(QStringLiteral("正在直播"), QColor(204, 50, 50)));
        else if (a.isLive == 0)
            table->setItem(i, 3, Cell(QStringLiteral("未直播"), QColor(80, 153, 37)));
        names << LabelOf(a);
    }
    for (const UserDefineFlowEntry& entry : qAsConst(m_outputs.userEntries)) {
        AppendEntryRow(table, entry, QStringLiteral("自定义推流直播"),
                       m_bLiveRunning ? QColor(QStringLiteral("#cbcbcb")) : QColor());
        names << entry.name;
    }
    RebuildLiveCombo(ui.selectLiveComboBox, names);
    m_outputs.activities = info.activityList;
}

// With the private flag set, no activity list is requested from the service.
void ZVCorvanta::slotsRefreshActivity()
{
    if (!ZvJavaGlobal::instance()->GetPrivateFlag())
        emit EventManager::instance()->inputReadyActivityList();
}

// Takes the combo box text. Only an activity with hasMultiList equal to 1 causes a request; the
// prompt and operator entry names normally match no label and do nothing.
void ZVCorvanta::SlotActivityChange(const QString& name)
{
    for (const Activity& a : qAsConst(m_outputs.activities)) {
        if (LabelOf(a) != name)
            continue;
        if (a.hasMultiList == 1) {
            ZVLOG_WARNING("name : %s , uuld : %llu", qPrintable(a.name), static_cast<unsigned long long>(a.id));
            CMulitListInfo request;
            request.id = a.id;
            emit EventManager::instance()->inputMulitActivityList(request);
        }
        return;
    }
}

void ZVCorvanta::selectLiveSlot(int) {}

void ZVCorvanta::slotsActivityInfo(const ActivityEvents::CSimpleActivityOutputInfo& info)
{
    // A non-zero code is a failure whose message goes to the operator. On success only the first
    // activity of the reply is shown, and an empty reply opens no dialog.
    if (info.nCode != 0) {
        Notice(this, info.strMsg, QDialogButtonBox::Ok);
        return;
    }
    if (info.activityList.isEmpty())
        return;
    ZvActivityInfoDlg dialog(this);
    dialog.resize(490, 400);
    dialog.SetActivityInfo(info.activityList.first());
    dialog.exec();
}

void ZVCorvanta::slotsStopActivity(const int& reason)
{
    // The test is needed because StartLive toggles: without it, a stop notice arriving while
    // nothing runs would start a push.
    if (m_bLiveRunning)
        StartLive();
    // Reason 0 means that the activity ended, and the lists stay as they are. Any other reason is
    // treated as a login elsewhere and drops the account's activities below.
    if (reason == 0) {
        emit EventManager::instance()->NotifyMsg(QStringLiteral("活动结束"), 1);
        Notice(this, QStringLiteral("活动结束"), QDialogButtonBox::Ok);
        return;
    }
    m_outputs.activities.clear();
    QTableWidget* table = ui.liveListTabTableWidget;
    table->setRowCount(0);
    QStringList names;
    // Operator entries do not belong to the service account, so they survive the logout and are
    // listed again.
    for (const UserDefineFlowEntry& entry : qAsConst(m_outputs.userEntries)) {
        AppendEntryRow(table, entry, QStringLiteral("未直播"), QColor(80, 153, 37));
        names << entry.name;
    }
    RebuildLiveCombo(ui.selectLiveComboBox, names);
    ui.m_pbLoginEx->setText(QStringLiteral("请登录"));
    emit EventManager::instance()->NotifyMsg(QStringLiteral("账号已经在别的机器登录，该活动停止，请重新登录"), 0);
    Notice(this, QStringLiteral("账号已经在别处登录，该活动停止，请重新登录"), QDialogButtonBox::Ok);
}

void ZVCorvanta::SlotUserDefineFlowConfig()
{
    ZVUserDefineLiveDlg dialog(QString(), QString(), QString(), QString(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The name is the text by which StartLive finds the entry, and the address is the push target,
    // so neither may be empty. User and password may be.
    if (dialog.m_strRtmpPushName.isEmpty() || dialog.m_strRtmpPushAddr.isEmpty()) {
        Notice(this, QStringLiteral("推流名称或推流地址为空"), QDialogButtonBox::Yes);
        return;
    }
    UserDefineFlowEntry entry{dialog.m_strRtmpUser, dialog.m_strRtmpPwd, dialog.m_strRtmpPushName,
                              dialog.m_strRtmpPushAddr};
    m_outputs.userEntries.append(entry);
    // The table only gains one row, while the combo box is refilled from both lists, in the order
    // slotsReadyActivityList uses.
    AppendEntryRow(ui.liveListTabTableWidget, entry, QStringLiteral("自定义推流直播"), QColor(QStringLiteral("#cbcbcb")));
    QStringList names;
    for (const Activity& a : qAsConst(m_outputs.activities))
        names << LabelOf(a);
    for (const UserDefineFlowEntry& e : qAsConst(m_outputs.userEntries))
        names << e.name;
    RebuildLiveCombo(ui.selectLiveComboBox, names);
}

void ZVCorvanta::SlotClickNewLivePushButton()
{
    ZvCreateActivityDlg dialog(this);
    dialog.setFixedSize(320, 350);
    dialog.exec();
}

void ZVCorvanta::SlotLoginRequest()
{
    // The running push belongs to an activity of the current account, so switching is refused
    // until it has stopped.
    if (m_bLiveRunning) {
        Notice(this, QStringLiteral("直播中不能切换账号"), QDialogButtonBox::Ok);
        return;
    }
    // The dialog is created at the first request and reused afterwards; as a child of the window
    // it is deleted with it.
    if (!m_pLoginDlg)
        m_pLoginDlg = new ZVLogInDlg(this);
    m_pLoginDlg->exec();
}

void ZVCorvanta::liveActivityMsgSlot()
{
    if (!m_pRtmpLiveInfo)
        return;
    // The addresses are filled in only during a push, but the window opens either way; showNormal
    // also brings it back from a minimised state.
    if (m_bLiveRunning)
        m_pRtmpLiveInfo->ShowActivityUrls();
    m_pRtmpLiveInfo->showNormal();
}

void ZVCorvanta::slotUpdateActivityInfo()
{
    QList<PushItem> pushes;
    ZvJavaGlobal::instance()->GetPushList(pushes);
    QTableWidget* table = ui.liveListTabTableWidget;
    QStringList names;
    for (int i = 0; i < pushes.size(); ++i) {
        // Inserting at i puts the push items at the top, in list order, and moves rows already
        // present below them.
        table->insertRow(i);
        auto* name = Cell(pushes.at(i).name);
        auto* address = Cell(pushes.at(i).uri);
        name->setTextAlignment(Qt::AlignCenter);
        address->setTextAlignment(Qt::AlignCenter);
        table->setItem(i, 0, name);
        table->setItem(i, 1, address);
        names << pushes.at(i).name;
    }
    RebuildLiveCombo(ui.selectLiveComboBox, names);
}

void ZVCorvanta::slotCutAllApp()
{
    if (m_pDBConnectionDlg)
        m_pDBConnectionDlg->CutAllLinks();
}

// Column 0 holds the plain name, not the label with the id, so both searches compare names.
// Operator entries are tried first; a match opens the editor, and otherwise the activity's details
// are requested.
void ZVCorvanta::slotDoubleClicked(int row, int)
{
    QTableWidget* table = ui.liveListTabTableWidget;
    if (row < 0 || row >= table->rowCount() || !table->item(row, 0))
        return;
    const QString text = table->item(row, 0)->text();
    int entryIndex = -1;
    // The loop runs to the end, so among entries with equal names the last one is opened.
    for (int i = 0; i < m_outputs.userEntries.size(); ++i)
        if (m_outputs.userEntries.at(i).name == text)
            entryIndex = i;
    if (entryIndex >= 0) {
        UserDefineFlowEntry& entry = m_outputs.userEntries[entryIndex];
        ZVUserDefineLiveDlg dialog(entry.password, entry.user, entry.name, entry.address, this);
        // The entry is replaced only if name and address are both filled, the same rule as for a
        // new entry; otherwise the old values stay.
        if (dialog.exec() == QDialog::Accepted && !dialog.m_strRtmpPushName.isEmpty() &&
            !dialog.m_strRtmpPushAddr.isEmpty())
            entry = UserDefineFlowEntry{dialog.m_strRtmpUser, dialog.m_strRtmpPwd, dialog.m_strRtmpPushName,
                                        dialog.m_strRtmpPushAddr};
        return;
    }
    // Points into the stored list and is used only until the id has been copied into the request.
    const Activity* match = nullptr;
    for (const Activity& a : qAsConst(m_outputs.activities))
        if (a.name == text)
            match = &a;
    if (match) {
        CSimpleActivityInfo request;
        request.id = match->id;
        emit EventManager::instance()->inputSimpleActivity(request);
    }
}
