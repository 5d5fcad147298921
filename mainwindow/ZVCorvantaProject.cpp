// Project new, open, save and save-as, and the recent-project list.
#include "mainwindow/ZVCorvanta.h"

#include "core/EventManager.h"
#include "ui/cg/ZVCGWindow.h"
#include "core/events/PlayControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "shell/ZVAddNewProjectDlg.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"
#include "shell/ZVMessageBoxDlg.h"
#include "ui/channel/ZVChannel.h"

#include <QDir>
#include <QFileDialog>

namespace {

void Tell(QWidget* parent, const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

QString ProgramFolder()
{
    return QDir(QString::fromStdString(GetExeDirectory())).absolutePath();
}

} // namespace

bool ZVCorvanta::RefuseProjectChange(const QString& verb)
{
    QString text;
    if (m_bLiveRunning)
        text = QStringLiteral("当前正在直播，请关闭直播后再%1工程").arg(verb);
    else if (m_bRecording)
        text = QStringLiteral("当前PGM正在录像，请关闭PGM录像后再%1工程").arg(verb);
    else if (m_bAudioRecording)
        text = QStringLiteral("当前音频正在录制，请关闭音频录制后再%1工程").arg(verb);
    else {
        for (int i = 1; i <= 4 && i <= m_listChannels.size(); ++i) {
            ZVChannel* channel = m_listChannels.at(i - 1);
            if (channel && channel->IsRecording()) {
                text = QStringLiteral("当前通道%1正在录制，请关闭通道录像后再%2工程").arg(i).arg(verb);
                break;
            }
        }
    }
    if (text.isEmpty())
        return false;
    Tell(this, text);
    return true;
}

void ZVCorvanta::SlotCreateFile()
{
    if (RefuseProjectChange(QStringLiteral("新建")))
        return;
    ZVAddNewProjectDlg dialog(this);
    if (dialog.exec() == QDialog::Accepted)
        CreateProjectFromMenu(dialog.GetProjectPath(), dialog.GetWidth(), dialog.GetHeight(), dialog.GetFrameRate());
    ProductionEpilogue();
}

void ZVCorvanta::CreateProjectFromMenu(const QString& path, int width, int height, int fps)
{
    StopAllOutputs();
    // Off before the save question, which then finds the project without a running delay.
    SwitchDelayOff();
    for (int channel = 1; channel <= 4; ++channel) {
        PlayControlEvents::SetControlType notice;
        notice.strName.clear();
        notice.nChannel = channel;
        notice.nSourceType = -1;
        emit EventManager::instance()->inputSetChannelType(notice);
    }
    m_iProjectWidth = width;
    m_iProjectHeight = height;
    m_iProjectFps = fps;
    AskSaveCurrentProject();
    CloseChannel();
    NewProject(path);
    RebuildProduction();
}

void ZVCorvanta::SlotOpenFile()
{
    if (RefuseProjectChange(QStringLiteral("打开")))
        return;
    QFileDialog dialog(this, QStringLiteral("打开xml工程文件"), ProgramFolder(), QStringLiteral("工程文件(*.xml)"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        OpenProjectFromMenu(dialog.selectedFiles().first());
    ProductionEpilogue();
}

void ZVCorvanta::OpenProjectFromMenu(const QString& path)
{
    // The file is read before anything of the current project is touched: a file that is not a
    // project leaves that project open and whole (its outputs, sources and path, so "保存"
    // still saves it), instead of a console emptied for nothing.
    ZvProjectData loaded;
    if (!ReadProjectFile(path, loaded)) {
        Tell(this, QStringLiteral("打开工程失败"));
        return;
    }
    StopAllOutputs();
    SwitchDelayOff();
    AskSaveCurrentProject();
    CloseChannel();
    AdoptProject(path, loaded);
    RebuildProduction();
}

void ZVCorvanta::NewProject(const QString& path)
{
    ShowProjectName(path);
    ZvProjectData fresh;
    fresh.InitNewProject(4, 2, m_iProjectWidth, m_iProjectHeight, m_iProjectFps);
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        static_cast<ZvProjectData&>(*m_pProjectModel) = fresh;
    }
    SaveProjectTo(path);
    // Reload only what was really written: after a failed save the new project stays in memory.
    if (m_strProjectPath == path) {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        m_pProjectModel->LoadProject(path);
    }
    UpdateRecentList(path, 4);
    // No old channel stays in the programme mix.
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    mix.listRemove = {1, 2, 3, 4};
    emit EventManager::instance()->inputSetMixAudio(mix);
    emit EventManager::instance()->SignalClearAllCG();
    emit EventManager::instance()->inputClearAllDDRInfo();
    ResetProjectPanels();
    TakeProjectDelay();
}

bool ZVCorvanta::ReadProjectFile(const QString& path, ZvProjectData& loaded)
{
    if (loaded.LoadConsoleProject(path))
        return true;
    ZVLOG_WARNING("%s is not a project the console can open", path.toLocal8Bit().constData());
    return false;
}

void ZVCorvanta::OpenProject(const QString& path)
{
    ZvProjectData loaded;
    if (!ReadProjectFile(path, loaded)) {
        Tell(this, QStringLiteral("打开工程失败"));
        return;
    }
    AdoptProject(path, loaded);
}

void ZVCorvanta::AdoptProject(const QString& path, const ZvProjectData& loaded)
{
    m_strProjectPath = path;
    ShowProjectName(path);
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        static_cast<ZvProjectData&>(*m_pProjectModel) = loaded;
    }
    UpdateRecentList(path, 5);
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    mix.listRemove = {1, 2, 3, 4};
    emit EventManager::instance()->inputSetMixAudio(mix);
    emit EventManager::instance()->SignalClearAllCG();
    emit EventManager::instance()->inputClearAllDDRInfo();
    ResetProjectPanels();
    TakeProjectDelay();
}

void ZVCorvanta::UpdateRecentList(const QString& path, int limit)
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    const QString ini = ZvProjectModel::ConfigIniPath();
    QStringList& list = model->GetRecentFiles(ini);
    const int found = list.indexOf(path);
    if (found >= 0) {
        list.move(found, 0);
    } else if (list.size() < limit) {
        list.prepend(path);
    } else {
        // Entries 0..limit-2 move down one place, entry limit-1 is lost, later ones stay.
        for (int i = limit - 1; i > 0; --i)
            list[i] = list[i - 1];
        list[0] = path;
    }
    const int written = qMin(list.size(), 5);
    for (int k = 1; k <= written; ++k)
        WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("file%1").arg(k), list.at(k - 1));
    WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("RecentOpenCount"), QString::number(written));
}

bool ZVCorvanta::SaveProjectTo(const QString& path)
{
    ZvProjectData copy;
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        copy = *m_pProjectModel;
    }
    if (copy.SaveProject(path)) {
        m_strProjectPath = path;
        emit EventManager::instance()->NotifyMsg(QStringLiteral("工程文件保存成功."), 0);
        return true;
    }
    Tell(this, QStringLiteral("文件保存失败"));
    return false;
}

void ZVCorvanta::CollectPanelsIntoProject()
{
    for (ZVChannel* channel : m_listChannels) {
        if (channel)
            channel->SaveToProject();
    }
    for (ZVCornerMarkBaseWidget* panel : m_listCornerMarks)
        panel->SavePicturePath();
}

void ZVCorvanta::SlotSaveFile()
{
    if (m_strProjectPath.isEmpty()) {
        // A project with no file of its own (its first save failed, or the start-up file could
        // not be read): saving nothing without a word would look like a save.
        bool present = false;
        {
            QMutexLocker lock(&m_pProjectModel->ProjectMutex());
            present = m_pProjectModel->IsValid();
        }
        Tell(this, present ? QStringLiteral("当前工程还没有工程文件，请用“另存为”保存") : QStringLiteral("没有工程"));
        return;
    }
    CollectPanelsIntoProject();
    SaveProjectTo(m_strProjectPath);
}

void ZVCorvanta::SlotSaveOther()
{
    bool present = false;
    {
        QMutexLocker lock(&m_pProjectModel->ProjectMutex());
        present = m_pProjectModel->IsValid();
    }
    if (!present) {
        Tell(this, QStringLiteral("没有工程"));
        return;
    }
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存工程"),
                                                      ProgramFolder() + QStringLiteral("/untitled.xml"),
                                                      QStringLiteral("工程文件(*.xml)"));
    if (path.isEmpty())
        return;
    // The same content as "保存" (the channels' sources and the corner logos), under the new name,
    // which becomes the project's, is shown in the top bar and heads the recent list as an opened
    // project would: the next start opens it.
    CollectPanelsIntoProject();
    if (!SaveProjectTo(path))
        return;
    ShowProjectName(path);
    UpdateRecentList(path, 5);
}

void ZVCorvanta::AskSaveCurrentProject()
{
    if (!m_strProjectPath.isEmpty()) {
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                        QStringLiteral("是否需要保存当前配置"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        if (answer == QDialogButtonBox::Yes)
            SlotSaveFile();
    }
    m_strProjectPath.clear();
}

void ZVCorvanta::ResetProjectPanels()
{
    DropSystemConfigDlg();
    if (m_pCGWindow) {
        m_pCGWindow->ResetPages();
        m_pCGWindow->LoadDefaultPages();
    }
    if (m_pSubtitleTabChildWidget)
        m_pSubtitleTabChildWidget->ClearList();
    for (ZVCornerMarkBaseWidget* panel : m_listCornerMarks)
        panel->ResetState();
    if (m_pClockTabChildWidget)
        m_pClockTabChildWidget->ResetTargets();
}
