#pragma once
// ZvStartProject: the project the console starts with. The console starts straight away with the
// recent project, or the program folder's "default.xml" when there is none; no page is shown.
//
// "config.ini", group "config", key "start_page" = 1 puts the start page before the login. The
// page offers the recent project, opening any project file, a new project (its settings asked in
// MediaConfigDialog, its file written at once so that the main window opens exactly that project)
// and leaving the program. A file dialog or new-project dialog that is cancelled, a chosen file that
// is no project ("打开工程失败"), or a new project whose file cannot be written, brings the page
// back. Closing the page without a choice starts as without the page.
//
//   ZvStartProject start(recent, defaultPath);
//   if (!start.Run()) return 0;              // the operator chose to leave
//   new ZVCorvanta(mutex, start.Width(), start.Height(), start.Fps(), start.Path());
//
// GUI thread only.
#include <QObject>
#include <QString>

class ZvStartProject : public QObject
{
    Q_OBJECT

public:
    enum Choice { kNone, kOpen, kNew, kRecent, kExit };

    ZvStartProject(const QString& recentPath, const QString& defaultPath, QObject* parent = nullptr);

    // True only when the settings ask for the start page.
    static bool PageWanted();
    // Picks the project; with the page asked for, shows it until a project is chosen.
    // False: the operator left on the page.
    bool Run();

    QString Path() const { return m_strPath; }
    // The size and rate the main window gives a project it has to make itself.
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    int Fps() const { return m_nFps; }

private:
    // One showing of the page; the choice made on it.
    Choice AskOnce();
    bool OpenChosenFile();
    bool CreateNewProject();
    void StartWithoutChoice();

    QString m_strRecent;
    QString m_strDefault;
    QString m_strPath;
    int m_nWidth = 1280;
    int m_nHeight = 720;
    int m_nFps = 25;
};
