#pragma once
// A private X server (Xvfb) for tests that need a real display: frameless drags driven by
// xdotool, screenshots, hot keys, two program instances. Xvfb picks a free display number itself
// (-displayfd), so any number of test programs can run one at the same time; it listens on its
// Unix socket only and ends with the test process.
//
//   zvtest::XvfbServer x;
//   x.Start();                                  // DISPLAY in this process now names it
//   QProcess p;  p.setProcessEnvironment(x.ClientEnvironment());   // DISPLAY, QT_QPA_PLATFORM=xcb
//   x.XdoTool({"mousemove", "120", "40", "mousedown", "1"});
//   QImage shot = x.Screenshot();               // the whole desktop
//
// The test programs themselves stay on Qt's offscreen platform: what must be drawn on the X
// server runs in a child process (the program, tools/screenshots) with ClientEnvironment().
// Stop() (and the destructor) ends the server, which removes its socket and lock file, and
// restores DISPLAY. Main thread only.
//
// Several screens side by side, as one desktop whose screens do not all start at (0, 0):
//   zvtest::XvfbServer x({QSize(800, 600), QSize(1024, 768)});   // screens at x 0 and 800
// Xvfb cannot place its screens, so it only hosts a nested server (Xephyr) whose Xinerama heads
// sit left to right, tops at 0; RandR is off there, so Qt takes one screen per head, each with its
// place on the one desktop. Display(), ClientEnvironment(), XdoTool() and Screenshot() then name
// the nested server. The nested server keeps the pointer within the first screen's height: pointer
// work on a taller screen stays above that.
#include "tests/support/ToolProcess.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zvtest {

class ChildProcess;
class TempFolder;

class XvfbServer
{
public:
    explicit XvfbServer(QSize screen = QSize(1920, 1080), int depth = 24);
    explicit XvfbServer(const std::vector<QSize>& screensLeftToRight, int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Returns once the server accepts clients; throws with its log when it does not in timeoutMs
    // (a bound for a machine busy with other tests: an idle one starts it in a quarter second).
    void Start(int timeoutMs = 60000);
    void Stop();
    bool IsRunning() const;

    QString Display() const;  // ":<n>", empty while stopped
    int DisplayNumber() const { return m_display; }
    QSize ScreenSize() const { return m_screen; }  // the whole desktop
    // The screens' rectangles on the desktop, left to right.
    std::vector<QRect> ScreenRects() const;
    // For X clients: DISPLAY, QT_QPA_PLATFORM=xcb, a private XDG_RUNTIME_DIR, no Wayland.
    QProcessEnvironment ClientEnvironment() const;
    QString Log() const;

    // Runs xdotool on this display; throws when it fails.
    ToolResult XdoTool(const QStringList& args, int timeoutMs = 10000) const;
    // The place of the X window `window` (its id) on the desktop, as the server has it.
    QRect WindowGeometry(const QString& window) const;
    // The whole desktop as it is shown now (ffmpeg's X11 grabber); null when it cannot be taken.
    QImage Screenshot() const;

private:
    // Starts `program` with `args` (which make it write its display number to its standard output)
    // in `server`; returns the display number or throws with the log `logName`.
    int StartServer(ChildProcess& server, const QString& program, const QStringList& args,
                    const QProcessEnvironment& env, const QString& logName, int timeoutMs);

    std::vector<QSize> m_screens;
    QSize m_screen;
    int m_depth;
    int m_display = -1;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_nested;  // the side-by-side screens' server, hosted by m_server
    bool m_hadDisplay = false;
    QByteArray m_savedDisplay;
};

} // namespace zvtest
