#pragma once
// The built program run on a private X server (XvfbServer), as an operator would run it: from a
// program folder of its own (a copy of the program, its config.ini, log folder and projects),
// its windows found by title and driven with xdotool.
//
//   zvtest::XvfbServer x;  x.Start();
//   zvtest::ConsoleFolder folder;                  // skip the test unless folder.Ok()
//   folder.SetConfig("service_host", ...);
//   zvtest::XvfbConsole console(x, folder, x.ClientEnvironment());
//   QString login = console.WaitForWindow("ZVLogInDlg");
//   console.Keys(login, {{"type", "operator"}});
//
// Main thread only.
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <QList>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStringList>

namespace zvtest {

class XvfbServer;

// A program folder with a copy of the built program; its config.ini holds only what SetConfig
// writes, so the program starts as a new installation does.
class ConsoleFolder
{
public:
    ConsoleFolder();
    // The program as built beside the test program.
    static QString BuiltProgram();
    bool Ok() const { return m_ok; }
    QString Path() const { return m_folder.Path(); }
    QString Program() const { return m_folder.FilePath(QStringLiteral("ZVCorvanta")); }
    QString FilePath(const QString& name) const { return m_folder.FilePath(name); }
    // Sets `key` of group "config" in its config.ini.
    void SetConfig(const QString& key, const QString& value);
    // Everything the program has logged so far, file after file, in whole lines: its files are
    // written through a buffer, so the line one of them ends in may be cut where the buffer was
    // last flushed; that piece is left out, never joined to the start of the next file.
    QString LogText() const { return LogText(Path()); }
    // The same for the program run from `programFolder` (its "log" folder), whoever started it.
    static QString LogText(const QString& programFolder);

private:
    TempFolder m_folder{QStringLiteral("zv-console")};
    bool m_ok = false;
};

// One running copy of the program and the X windows it shows.
class XvfbConsole
{
public:
    // Starts the program; `workingFolder` is its current folder (where its file dialogs open),
    // the program folder when empty.
    XvfbConsole(const XvfbServer& x, const ConsoleFolder& folder, const QProcessEnvironment& env,
                const QString& workingFolder = QString());
    // A copy of the program that something else started (a script), known by its process id; it
    // is left running when this object goes.
    XvfbConsole(const XvfbServer& x, qint64 pid);
    ~XvfbConsole();

    bool Started() const { return m_started; }
    bool Running() const;
    // The process of a copy started here (not of an attached one).
    ChildProcess& Process() { return m_process; }

    // The visible top-level windows of this copy titled exactly `title`.
    QStringList Windows(const QString& title) const;
    // Waits until a window titled `title` is shown; its id, or empty.
    QString WaitForWindow(const QString& title, int timeoutMs = 60000);
    // The window's place on the screen.
    QRect Geometry(const QString& window) const;
    // Gives `window` the keyboard (there is no window manager), then runs each xdotool command
    // (one "type" or "key" with its arguments) on its own.
    void Keys(const QString& window, const QList<QStringList>& commands);
    // A left click at `point` of `window` (window coordinates).
    void Click(const QString& window, const QPoint& point, int repeat = 1);
    // A click that opens a pop-up (a menu, a combo box's list): waits until the window is ready
    // at `point` (WaitUntilReadyAt), clicks once and returns once one more window of the program
    // is shown; false when the window is not ready or no pop-up shows within timeoutMs.
    bool ClickToOpen(const QString& window, const QPoint& point, int timeoutMs = 20000);
    // Waits until the screen around `point` of `window` is drawn (not one plain colour) and the
    // same on two looks in a row; false when it is not within timeoutMs.
    bool WaitUntilReadyAt(const QString& window, const QPoint& point, int timeoutMs);
    // A click on a pop-up's entry: returns once the pop-up is gone.
    bool ClickToClose(const QString& window, const QPoint& point, int timeoutMs = 10000);
    // Every shown window of this copy, pop-ups included.
    QStringList AllWindows() const;

private:
    const XvfbServer& m_x;
    qint64 Pid() const;

    ChildProcess m_process;
    qint64 m_attached = 0;   // the process id of an attached copy
    bool m_started = false;
};

} // namespace zvtest
