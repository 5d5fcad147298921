// Program entry: the crash reporter, the Qt application, its images and fonts, logging from
// "config.ini" beside the program, the single-instance guard, the start-up project (the recent
// one, without a page), the main window and its graph, and the login; the event loop runs only
// after a successful login.
#include <QApplication>
#include <QDir>

#include "core/EventManager.h"
#include "core/ZvExceptionHandler.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "mainwindow/ZVCorvanta.h"
#include "platform/ZvBrokenPipe.h"
#include "platform/ZvFrameMemory.h"
#include "platform/ZvInstanceMutex.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVNewProjectDlg.h"
#include "shell/ZvStartProject.h"
#include "shell/ZvUiEnvironment.h"

#include <cstdlib>

int main(int argc, char* argv[])
{
    // The crash reporter comes first: everything after it may take long on a busy machine (the
    // display, the fonts, the project, the window's set-up), and a crash there leaves its report
    // too. Installing it needs neither the application nor the log: a failure to install it is
    // told on the standard error, and the console runs on without reports.
    ZvExceptionHandler::instance()->start();
    // A write on a socket the peer closed fails with EPIPE instead of ending the console.
    ZvBrokenPipe::IgnoreForProgram();
    platform::KeepFrameMemory();
    auto* app = new QApplication(argc, argv);
    ZvUiEnvironment::Install();
    InitLogging(argc, argv);
    EventManager::instance();

    auto* instanceMutex = new ZvInstanceMutex(QStringLiteral("ZelvoStudio5"));
    switch (instanceMutex->Create()) {
    case ZvInstanceMutex::kFailed:
        ZVMessageBoxDlg::ShowMessage(nullptr, QStringLiteral("提示"), QStringLiteral("创建Mutex失败!"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        std::exit(0);
    case ZvInstanceMutex::kAlreadyExists:
        delete instanceMutex;
        ZVMessageBoxDlg::ShowMessage(nullptr, QStringLiteral("提示"),
                                     QStringLiteral("程序已经运行了哦，请不要重新启动!"), QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
        delete app;
        return 1;
    case ZvInstanceMutex::kCreated:
        break;
    }

    auto* chooser = new ZVNewProjectDlg(nullptr);
    // Without a recent project: "default.xml" in the program's folder.
    auto* start = new ZvStartProject(chooser->GetSelectedProject(),
                                     QDir(QString::fromStdString(GetExeDirectory())).filePath(QStringLiteral("default.xml")));
    if (!start->Run()) {
        delete start;
        delete chooser;
        delete instanceMutex;
        delete app;
        return 0;
    }
    auto* path = new QString(start->Path());

    auto* window = new ZVCorvanta(instanceMutex, start->Width(), start->Height(), start->Fps(), *path);
    window->hide();
    window->InitChannels();
    window->ShowLogin();

    int result = 0;
    if (window->IsReady()) {
        window->show();
        result = app->exec();
    }
    delete window;
    delete path;
    delete start;
    delete chooser;
    delete app;
    return result;
}
