#pragma once
// ZVTuneSubWidgetForPGM: the first strip of the audio console, the master of the programme audio:
// the fader and the level rows set the gain and the left and right levels of the programme mix,
// the headset button switches local monitoring of the programme, "输出静音" mutes the programme's
// audio output and "自动跟随" switches audio follows video (only the channel on the programme bus
// is heard; the channel strips' mix boxes are out of use). Like the channel strips it only emits
// events; the audio mix filter and the main window apply them. Channel 0 stands for the
// programme in these events.
//
// GUI thread only.
#include "ui/channel/ZvFaderStrip.h"

class ZVTuneSubWidgetForPGM : public ZvFaderStrip
{
    Q_OBJECT

public:
    explicit ZVTuneSubWidgetForPGM(QWidget* parent = nullptr);

    bool IsFollow() const { return m_bFollow; }

    QPushButton* m_pbFollow = nullptr;
    QPushButton* m_pbSlience = nullptr;

signals:
    void signalMonitorPGM(bool on);
    void signalMutePGM(bool muted);

public slots:
    // Kind 1 raises the fader by 5, any other kind lowers it by 5 (within its range).
    void slotChangePgmVol(int kind);
    void slotSetPgmVol(int value);
    void SlotSetChannelAudio(bool checked);
    void slotMonitorPGM();
    void slotMutePGM();
    void SlotVolChannelAudio(int value);
    void SlotFollow();
    void SlotSlience(bool checked);
    void slotRightBalance(int value);
    void slotLeftBalance(int value);

private:
    void BuildForm();
    void SendVolume(float gain, bool gainValid, int left, int right, int side);

    qint64 m_nChannelId = 0;
    bool m_bFollow = true;
};
