#pragma once
// A desktop of two monitors side by side for tests of what the program puts on which monitor: a
// nested X server (Xephyr) with two screens joined by Xinerama (left at (0, 0), right beside it),
// shown inside a private Xvfb. RandR is left out of the nested server, so Qt takes its monitors
// from Xinerama and lists both, each with its place on the one desktop. Xvfb alone cannot do this:
// its Xinerama heads all sit at (0, 0).
//
//   zvtest::TwoScreenDesktop desktop(QSize(1280, 720));
//   desktop.Start();
//   child.setProcessEnvironment(desktop.ClientEnvironment());  // the program sees two screens
//   QImage shot = desktop.Screenshot();                        // the whole 2560 x 720 desktop
//
// Both servers end with the object (and with the test process). Main thread only.
#include <QImage>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>

#include <memory>

namespace zvtest {

class ChildProcess;
class TempFolder;
class XvfbServer;

class TwoScreenDesktop
{
public:
    explicit TwoScreenDesktop(QSize monitor = QSize(1280, 720));
    ~TwoScreenDesktop();
    TwoScreenDesktop(const TwoScreenDesktop&) = delete;
    TwoScreenDesktop& operator=(const TwoScreenDesktop&) = delete;

    // Returns once the nested server accepts clients; throws with its log otherwise.
    void Start(int timeoutMs = 15000);
    QString Display() const;  // the nested server's ":<n>"
    QSize Monitor() const { return m_monitor; }
    // For X clients of the two-monitor desktop (DISPLAY, QT_QPA_PLATFORM=xcb, private runtime folder).
    QProcessEnvironment ClientEnvironment() const;
    // The whole desktop as it is shown now (ffmpeg's X11 grabber); null when it cannot be taken.
    QImage Screenshot() const;

private:
    QSize m_monitor;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<XvfbServer> m_host;
    std::unique_ptr<ChildProcess> m_nested;
    int m_display = -1;
};

} // namespace zvtest
