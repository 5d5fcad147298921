#pragma once
// AudioOutputSelectionDialog: picks one sound output device (by the name the sound-card output
// opens) and a buffer size in frames (0 = unlimited). It only records the choice; the caller
// decides what to do with it (the programme sound-card output, the guest-link sound card).
//
// Two uses, fixed at construction:
//  - embedded: a page of the output settings window. Its title bar is hidden (EmbedAsPage), the
//    buttons hide the owner window, and a poller re-lists the devices every 60 s (the list is
//    rebuilt after each poll, dropping the selection).
//  - modal: a frameless window run with exec(), moved by dragging and resized from its corners.
//
//   AudioOutputSelectionDialog dialog(this, this, false);
//   dialog.SetCurrent(lastName, lastFrames);
//   if (dialog.exec() == QDialog::Accepted) use(dialog.GetDeviceName(), dialog.GetBufferFrames());
//
// Threads: everything on the GUI thread except the poller (embedded only), which enumerates the
// devices, writes the polled list under m_listMutex and emits signalUpdateList; the refresh slot
// runs queued on the GUI thread and reads the list under the same mutex. The destructor asks the
// poller to stop, wakes it and joins it; a stop request ends its wait at once.
#include "shell/ZVBaseDlg.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QVBoxLayout;

class AudioOutputSelectionDialog : public ZVBaseDlg {
    Q_OBJECT
public:
    AudioOutputSelectionDialog(QWidget* owner, QWidget* parent, bool embedded);
    ~AudioOutputSelectionDialog() override;

    // Hides the title bar, removes the content margins and drops the border (a page of a window).
    void EmbedAsPage();
    // Presets the buffer text and, for a listed name, selects its first (topmost) row.
    void SetCurrent(const QString& name, int frames);
    // The values stored by the last accept (empty and 0 before any).
    QString GetDeviceName() const { return m_strDeviceName; }
    int GetBufferFrames() const { return m_iBufferFrames; }
    bool IsEmbedded() const { return m_bEmbedded; }

    // The poller's wait between enumerations (tests); 0 restores 60 s. Read when a poller starts.
    static void SetPollIntervalForTesting(int milliseconds);

    QWidget* audioOutputSelectionDialogChildWidget = nullptr;
    QLabel* setLabel = nullptr;
    QPushButton* audioOutputSelectionDialogClosePushButton = nullptr;
    QLabel* label = nullptr;
    QListWidget* listWidget = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* m_pstBufferCounterLineEdit = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* m_pstAcceptButton = nullptr;
    QPushButton* m_pstRejectButton = nullptr;

signals:
    // Emitted by the poller after every successful enumeration.
    void signalUpdateList();

public slots:
    void SlotsignalUpdateList();
    void onAccept();
    void onReject();

protected:
    // Frameless moving and corner resizing in the modal window only.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void BuildForm();
    void PollLoop();
    void StopPoller();

    QWidget* m_pOwner = nullptr;
    const bool m_bEmbedded;
    QString m_strDeviceName;
    int m_iBufferFrames = 0;
    QVBoxLayout* m_pContentLayout = nullptr;

    std::thread m_poller;
    std::mutex m_stopMutex;            // guards m_bStopRequested; paired with m_stopWake
    std::condition_variable m_stopWake;
    bool m_bStopRequested = false;
    std::mutex m_listMutex;            // guards m_polledDevices
    QStringList m_polledDevices;
};
