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
//
// The test programs themselves stay on Qt's offscreen platform: what must be drawn on the X
// server runs in a child process (the program, tools/screenshots) with ClientEnvironment().
// Stop() (and the destructor) ends the server, which removes its socket and lock file, and
// restores DISPLAY. Main thread only.
#include "tests/support/ToolProcess.h"

#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

namespace zvtest {

class ChildProcess;
class TempFolder;

class XvfbServer
{
public:
    explicit XvfbServer(QSize screen = QSize(1920, 1080), int depth = 24);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    // Returns once the server accepts clients; throws with its log when it does not in timeoutMs.
    void Start(int timeoutMs = 15000);
    void Stop();
    bool IsRunning() const;

    QString Display() const;  // ":<n>", empty while stopped
    int DisplayNumber() const { return m_display; }
    QSize ScreenSize() const { return m_screen; }
    // For X clients: DISPLAY, QT_QPA_PLATFORM=xcb, a private XDG_RUNTIME_DIR, no Wayland.
    QProcessEnvironment ClientEnvironment() const;
    QString Log() const;

    // Runs xdotool on this display; throws when it fails.
    ToolResult XdoTool(const QStringList& args, int timeoutMs = 10000) const;

private:
    QSize m_screen;
    int m_depth;
    int m_display = -1;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<ChildProcess> m_server;
    bool m_hadDisplay = false;
    QByteArray m_savedDisplay;
};

} // namespace zvtest
