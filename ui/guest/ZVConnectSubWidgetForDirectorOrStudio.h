#pragma once
// ZVConnectSubWidgetForDirectorOrStudio: the director-mic row ("导播麦", mix 100, "mixdb") or the
// studio-mic row ("演播麦", mix 101, "mixzb") of the guest-link panel. It picks the single audio
// source of its return-feed mix: an input channel 1 to 4 (its "player") or an audio capture
// device, which the row opens itself as "input"(100 or 101). The headset button monitors the mix
// locally and the slider sets the row's own capture channel's volume in the mix.
//
// Menu entries carry what they choose as data (reset, a device's name, a channel number), so a
// device whose name happens to begin with "通道" stays a device and no text is ever compared.
//
// GUI thread only. The source menu runs a nested event loop while it is open.
#include "shell/ZVBaseDlg.h"

#include <QMenu>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QSlider;
class ZvPhysicalAudioDeviceFilter;

class ZVConnectSubWidgetForDirectorOrStudio : public ZVBaseDlg
{
    Q_OBJECT

public:
    static constexpr qint64 kDirectorMix = 100;
    static constexpr qint64 kStudioMix = 101;
    // What a source-menu entry chooses (the first item of its data).
    enum SourceKind { kSourceReset = 0, kSourceDevice = 1, kSourceChannel = 2 };

    ZVConnectSubWidgetForDirectorOrStudio(const QString& name, qint64 mixId, QWidget* parent = nullptr);
    ~ZVConnectSubWidgetForDirectorOrStudio() override;

    void ResetAudioSource();
    void addEnableSelectedAudio(QMenu* menu);

    qint64 MixId() const { return m_nMixId; }
    qint64 SourceIndex() const { return m_nMixId == kDirectorMix ? m_nDirectorIndex : m_nStudioIndex; }
    QString SourceText() const { return m_nMixId == kDirectorMix ? m_strDirectorText : m_strStudioText; }
    ZvPhysicalAudioDeviceFilter* CaptureFilter() const;
    bool MonitorFlag() const { return m_bMonitor; }
    QMenu* SourceMenu() { return &m_menu; }

public slots:
    void SlotSetChannelAudio();
    // Applies a source-menu entry (one of addEnableSelectedAudio's) without showing the menu.
    void SlotIndexChannelAudio(QAction* action);
    void SlotVolChannelAudio(int value);
    void SlotMenmu();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildForm();
    void ChooseDevice(const QString& text, const QString& deviceName);
    void ChooseChannel(const QString& text, qint64 channel);
    void ChangeSource(const QString& text, qint64 newIndex, const std::function<void()>& link);
    void UnlinkSource(qint64 index);
    QString MixName() const;

    QLabel* m_pNameLabel = nullptr;
    QPushButton* m_pHeadsetButton = nullptr;
    QSlider* m_pSlider = nullptr;
    QPushButton* m_pSourceButton = nullptr;

    qint64 m_nMixId = kDirectorMix;
    bool m_bMonitor = false;
    std::unique_ptr<ZvPhysicalAudioDeviceFilter> m_pDirectorCapture;
    std::unique_ptr<ZvPhysicalAudioDeviceFilter> m_pStudioCapture;
    QString m_strDirectorText;
    QString m_strStudioText;
    qint64 m_nDirectorIndex = -1;
    qint64 m_nStudioIndex = -1;
    QMenu m_menu;
};
