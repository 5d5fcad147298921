// The main window's small commands and the notices it mirrors into its form: the title editor,
// help, about and project information, the update offer, the dispatch panel, channel names,
// level bars, programme silence and the control keyboard's monitor keys and knobs.
#include "mainwindow/ZVCorvanta.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/events/VersionEvents.h"
#include "mixing/ZVPGMChannel.h"
#include "shell/ZvCheckVersionDlg.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVAboutSoftwareDlg.h"
#include "shell/ZVDispatchMsgDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVProjectAttributeDlg.h"
#include "ui/channel/ZVDDR2TabChildWidget.h"
#include "ui/channel/ZVTuneSubWidget.h"
#include "ui/channel/ZVTuneSubWidgetForPGM.h"
#include "ui/guest/ZvRtmpLiveInfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProcess>
#include <QUrl>

namespace {

QString ProgramFolder()
{
    return QString::fromStdString(GetExeDirectory());
}

// A level from 0 to 1 on a bar of 0 to 99; a full-scale level stays at the top.
int BarValue(double level)
{
    return static_cast<int>(level * 100);
}

} // namespace

void ZVCorvanta::InitCommands()
{
    // Notices come from guests and servers too: shown as the characters they are.
    ui.m_pbNotifyMsg->setTextFormat(Qt::PlainText);

    auto* strips = new QHBoxLayout(ui.scrollAreaWidgetContentsTune);
    strips->setAlignment(Qt::AlignLeft);
    strips->setContentsMargins(2, 2, 6, 2);
    strips->setSpacing(2);
    m_pTuneSubWidgetForPGM = new ZVTuneSubWidgetForPGM;
    strips->addWidget(m_pTuneSubWidgetForPGM);
    connect(this, &ZVCorvanta::signalChangePgmVol, m_pTuneSubWidgetForPGM, &ZVTuneSubWidgetForPGM::slotChangePgmVol);
    for (int i = 1; i <= 4; ++i) {
        auto* strip = new ZVTuneSubWidget(QString::number(i), i);
        strips->addWidget(strip);
        m_listTuneWidgets.push_back(strip);
    }

    // The clip player panel lives in the page stack's page 1 and goes with the window.
    m_pDDR2TabChildWidget = new ZVDDR2TabChildWidget;
    ui.verticalLayout_23->addWidget(m_pDDR2TabChildWidget);

    m_pDispatchMsgDlg = new ZVDispatchMsgDlg(this);
    m_pCheckVersionDlg = new ZvCheckVersionDlg(this);
    m_pRtmpLiveInfo = new ZvRtmpLiveInfo(this);
    connect(EventManager::instance(), &EventManager::inputCompeleteVersionCheck, this,
            &ZVCorvanta::slotsDispatchVersionReturn);
    m_bSliderShow = true;
}

void ZVCorvanta::CGEdit()
{
    // The editor runs on its own: it is neither waited for nor stopped with the console.
    const QString path = QDir::toNativeSeparators(ProgramFolder() + QStringLiteral("/CG/Quorlen"));
    ZVLOG_ERROR("打开程序：%s .", path.toLocal8Bit().constData());
    QProcess::startDetached(path, QStringList());
}

void ZVCorvanta::SlotGetHelpInfo()
{
    // Opened by its absolute path with the desktop's viewer for the file's type. A desktop that
    // has no viewer for it, or no file to show, reports nothing itself: the operator is told.
    const QString help = ProgramFolder() + QStringLiteral("/help.chm");
    if (QFileInfo::exists(help) && QDesktopServices::openUrl(QUrl::fromLocalFile(help)))
        return;
    ZVLOG_WARNING("help file %s cannot be opened", qPrintable(help));
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                 QStringLiteral("无法打开帮助文件：%1").arg(QDir::toNativeSeparators(help)),
                                 QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void ZVCorvanta::CGClear()
{
    emit EventManager::instance()->inputPGMCGClear();
}

void ZVCorvanta::SlotAboutSoft()
{
    ZVAboutSoftwareDlg dialog(this);
    dialog.exec();
}

void ZVCorvanta::SlotShowProjectInfo()
{
    ZVProjectAttributeDlg dialog(this);
    dialog.exec();
}

void ZVCorvanta::slotsDispatchVersionReturn(const VersionEvents::struCheckVersion& version)
{
    if (!m_pCheckVersionDlg)
        return;
    m_pCheckVersionDlg->resize(500, 380);   // the dialog's fixed size holds
    m_pCheckVersionDlg->SetDlgInfo(version.strCurrentVersion, version.strServerVersion, version.strLastVersion,
                                   version.strDownloadURL, version.strRemark, version.bForce);
}

void ZVCorvanta::UpdateVersion()
{
    if (ZvJavaGlobal::instance()->IsVersionIsCurrent()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("软件已是最新版本"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    if (m_pCheckVersionDlg)
        m_pCheckVersionDlg->show();
}

void ZVCorvanta::slotsCheckVerison()
{
    UpdateVersion();
}

void ZVCorvanta::slotsDispatchMsg()
{
    if (m_pDispatchMsgDlg)
        m_pDispatchMsgDlg->show();
}

void ZVCorvanta::slotsNotifyNameChange(const long long& channel, const QString& name)
{
    if (channel < 1 || channel > 4 || name.isEmpty())
        return;
    const int index = static_cast<int>(channel) - 1;
    ui.saftyChannelComboBox->setItemText(index, name);
    if (index < static_cast<int>(m_listTuneWidgets.size()))
        m_listTuneWidgets[index]->SetChannelName(name);
}

void ZVCorvanta::slotsNotifyChannelVol(const long long& channel, const double& left, const double& right)
{
    const int preview = m_pConfiguration ? m_pConfiguration->m_iPVMIndex.load() : -1;
    if (m_pPGMChannel && (m_pPGMChannel->IsBlackScreen() || m_pPGMChannel->IsOutputSilenced())) {
        ui.PGMLeftVerticalSlider->setValue(0);
        ui.PGMRightVerticalSlider->setValue(0);
    } else if (channel == 0) {
        ui.PGMLeftVerticalSlider->setValue(BarValue(left));
        ui.PGMRightVerticalSlider->setValue(BarValue(right));
    }
    if (channel == preview) {
        ui.PVMLeftVerticalSlider->setValue(BarValue(left));
        ui.PVMRightVerticalSlider->setValue(BarValue(right));
    }
}

void ZVCorvanta::slotSetSliderShow()
{
    m_bSliderShow = !m_bSliderShow;
    emit EventManager::instance()->NotifySlider(m_bSliderShow);
}

void ZVCorvanta::slotssignalUpdateChannelAudio(const long long& channel, const bool& silence)
{
    if (channel != 0)
        return;
    m_bPGMMonitorSilence = silence;
    if (m_pPGMChannel)
        m_pPGMChannel->SetMonitorSilence(silence);
}

void ZVCorvanta::slotssignalUpdateChannelOutAudio(const long long& channel, const bool& silence)
{
    if (channel != 0 || !m_pPGMChannel)
        return;
    m_pPGMChannel->SetOutputSilence(silence);
}

void ZVCorvanta::slotMonitorChannel(int channelId)
{
    for (ZVTuneSubWidget* strip : m_listTuneWidgets) {
        if (strip->GetChannelId() == channelId) {
            strip->ToggleChannelAudio();
            return;
        }
    }
}

void ZVCorvanta::slotSetChannnelVol(int channelId, int volume)
{
    for (ZVTuneSubWidget* strip : m_listTuneWidgets) {
        if (strip->GetChannelId() == channelId) {
            strip->SetVolume(volume);
            return;
        }
    }
}
