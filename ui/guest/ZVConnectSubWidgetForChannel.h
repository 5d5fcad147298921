#pragma once
// ZVConnectSubWidgetForChannel: one guest's column in the guest-link panel. It shows whether the
// guest is offline, online, being asked to link or linked; its connect button asks the guest to
// link or hangs up; while linked, three exclusive buttons choose the return feed the guest hears
// (director mic, none, studio mic), the headset button puts the guest into local monitoring and
// the slider sets the guest's gain in the guest mix "mixapp" (102).
//
// The row sends nothing to the network itself: requests leave as signalDBRequest, audio changes
// as inputSetMixAudio / signalUpdateGuestAudio / InputGuestVolume (events of their own: a guest id
// may equal a channel's number); the server's answers come
// back as signalAppOn / signalAppAccpetConnection / signalAppExit, which every row receives and
// filters by its guest id.
//
// GUI thread only (the server's answers arrive queued from the signalling client's thread).
#include "shell/ZVBaseDlg.h"

#include <cstdint>

class QLabel;
class QPushButton;
class QSlider;

namespace InputEvents {
struct ZvRmoteInfo;
struct ZvAPPConnectInfo;
}  // namespace InputEvents

class ZVConnectSubWidgetForChannel : public ZVBaseDlg
{
    Q_OBJECT

public:
    enum LinkState { kOnlineIdle = 0, kRequesting = 1, kLinked = 2, kOffline = 3 };
    static constexpr int kGuestMixIndex = 102;

    ZVConnectSubWidgetForChannel(const QString& name, uint64_t guestId, QWidget* parent = nullptr);
    ~ZVConnectSubWidgetForChannel() override;

    int GetLinkState() const { return m_nLinkState; }
    void SetLinkState(int state);
    void ResetChannelAudio();

    uint64_t GuestId() const { return m_nGuestId; }
    QString GuestName() const { return m_strName; }
    bool ChannelAudioFlag() const { return m_bChannelAudio; }

    // Volume slider value -> linear gain: v / 50 + 1 below 0, v / 10 + 1 from 0 up.
    static float GainOfSlider(int value);

public slots:
    void SlotSetChannelAudio();
    void SlotDB();
    void SlotZB();
    void SlotClose();
    void SlotConnectRequest();
    void slotAppOn(const InputEvents::ZvRmoteInfo& info);
    void slotAppAccpetConnection(const InputEvents::ZvAPPConnectInfo& info);
    void SlotVolChannelAudio(int value);
    void slotAppExit(uint64_t guestId);

protected:
    // A row is never dragged: the events go on to the panel.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void ShowLinkState(int state);
    void CheckCloseMic();
    void SwitchFeed(bool inGuestMix, int feed, const QString& text);

    QLabel* m_pNameLabel = nullptr;
    QPushButton* m_pHeadsetButton = nullptr;
    QPushButton* m_pDirectorButton = nullptr;
    QPushButton* m_pCloseButton = nullptr;
    QPushButton* m_pStudioButton = nullptr;
    QSlider* m_pSlider = nullptr;
    QPushButton* m_pConnectButton = nullptr;

    uint64_t m_nGuestId = 0;
    bool m_bChannelAudio = true;
    QString m_strName;
    int m_nLinkState = kOffline;
    QList<QMetaObject::Connection> m_connections;
};
