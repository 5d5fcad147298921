/*
 * Decides which project file the console opens and leaves its path, size and rate in members for
 * the caller to read after Run. Without the start page the path comes straight from the recent or
 * default one. With it, Run loops: AskOnce shows the page and returns a choice, and the open and
 * new handlers either settle the path or return false, which shows the page again. Members are
 * written only once a choice has succeeded, so a failed attempt leaves nothing behind.
 */
#include "shell/ZvStartProject.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectData.h"
#include "dialog/CFirstOpenDialog.h"
#include "dialog/MediaConfigDialog.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QDir>
#include <QFileDialog>

namespace {

QString ProgramFolder()
{
    return QDir(QString::fromStdString(GetExeDirectory())).absolutePath();
}

} // namespace

ZvStartProject::ZvStartProject(const QString& recentPath, const QString& defaultPath, QObject* parent)
    : QObject(parent), m_strRecent(recentPath), m_strDefault(defaultPath)
{
}

bool ZvStartProject::PageWanted()
{
    // Compared as text after trimming: " 1 " asks for the page, while "01" or "true" does not.
    const QString value = ReadIniValue(ProgramFolder() + QStringLiteral("/config.ini"), QStringLiteral("config"),
                                       QStringLiteral("start_page"))
                              .trimmed();
    return value == QStringLiteral("1");
}

bool ZvStartProject::Run()
{
    if (!PageWanted()) {
        StartWithoutChoice();
        return true;
    }
    for (;;) {
        switch (AskOnce()) {
        case kExit:
            return false;
        case kRecent:
            m_strPath = m_strRecent;
            return true;
        case kOpen:
            if (OpenChosenFile())
                return true;
            // Leaves only the switch; the for loop then shows the page again.
            break;
        case kNew:
            if (CreateNewProject())
                return true;
            break;
        case kNone:
            StartWithoutChoice();
            return true;
        }
    }
}

ZvStartProject::Choice ZvStartProject::AskOnce()
{
    // The page announces the choice on the event bus; it is acted on once the page has closed.
    Choice choice = kNone;
    EventManager* bus = EventManager::instance();
    // The links are kept because each lambda writes to the local `choice` by reference. One left
    // connected would write to a dead stack variable at the next such signal on the bus.
    const QList<QMetaObject::Connection> links = {
        connect(bus, &EventManager::inputOpenFile, this, [&choice] { choice = kOpen; }),
        connect(bus, &EventManager::inputNewFile, this, [&choice] { choice = kNew; }),
        connect(bus, &EventManager::inputOpenLastRecentFile, this, [&choice] { choice = kRecent; }),
        connect(bus, &EventManager::inputCloseProject, this, [&choice] { choice = kExit; }),
    };
    {
        // The inner scope destroys the page before Run opens a file or new-project dialog. If
        // several signals arrive, the last one decides.
        CFirstOpenDialog page;
        page.SetRecentFile(m_strRecent);
        page.ShowStartPage();
    }
    for (const QMetaObject::Connection& link : links)
        disconnect(link);
    return choice;
}

bool ZvStartProject::OpenChosenFile()
{
    QFileDialog dialog(nullptr, QStringLiteral("打开xml工程文件"), ProgramFolder(), QStringLiteral("工程文件(*.xml)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    const QString path = dialog.selectedFiles().first();
    // A file that is no project is refused here, while the page is up: the main window is
    // only built for a project it can open.
    ZvProjectData probe;
    // The probe is loaded only to test the file and is then discarded; just the path is kept.
    if (!probe.LoadConsoleProject(path)) {
        ZVLOG_WARNING("%s chosen on the start page is not a project", path.toLocal8Bit().constData());
        ZVMessageBoxDlg::ShowMessage(nullptr, QStringLiteral("提示"), QStringLiteral("打开工程失败"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return false;
    }
    m_strPath = path;
    return true;
}

bool ZvStartProject::CreateNewProject()
{
    MediaConfigDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ZvProjectData project;
    project.InitNewProject(dialog.m_nChannelCount, 2, dialog.m_nWidth, dialog.m_nHeight, dialog.m_nFrameRate);
    // Written before any member changes, so a failed save leaves path, size and rate as they were.
    if (!project.SaveProject(dialog.m_strProjectPath)) {
        ZVLOG_WARNING("new project %s could not be written", qPrintable(dialog.m_strProjectPath));
        ZVMessageBoxDlg::ShowMessage(nullptr, QStringLiteral("提示"), QStringLiteral("文件保存失败"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return false;
    }
    m_strPath = dialog.m_strProjectPath;
    // Only a new project replaces the 1280 x 720, 25 fps defaults; the other choices set the path
    // alone.
    m_nWidth = dialog.m_nWidth;
    m_nHeight = dialog.m_nHeight;
    m_nFps = dialog.m_nFrameRate;
    return true;
}

void ZvStartProject::StartWithoutChoice()
{
    // An empty recent path means there is none, and the default is taken.
    m_strPath = m_strRecent.isEmpty() ? m_strDefault : m_strRecent;
}
