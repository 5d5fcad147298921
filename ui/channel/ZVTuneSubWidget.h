#pragma once
// ZVTuneSubWidget: the fader strip of one input channel in the main window's audio console: the
// strip's name, the headset button that switches local monitoring of the channel, the "混音" and
// "独占" boxes that put the channel into the programme audio mix or make it the only one heard,
// the gain fader (-50 silence, 0 unity, +20 three times) and the left and right level rows.
// Every change becomes an event on the bus that the channel's player or the audio mix applies;
// the strip does nothing to audio itself.
//
// Exclusive mode is kept in step across the four strips through the switcher state's follow and
// exclusive flags and the bus notices NotifyDZCancle (another strip went exclusive),
// NotifyDBCancle (exclusive mode ended) and NotifyFollow (the programme strip switched audio
// follows video).
//
// GUI thread only.
#include "ui/channel/ZvFaderStrip.h"

class QCheckBox;

class ZVTuneSubWidget : public ZvFaderStrip
{
    Q_OBJECT

public:
    ZVTuneSubWidget(const QString& name, qint64 channelId, QWidget* parent = nullptr);

    qint64 GetChannelId() const { return m_nChannelId; }
    // Toggles the headset button; its toggled() handler does the switching.
    void ToggleChannelAudio();
    // Sets the fader; a change runs the fader's handler.
    void SetVolume(int value);
    // Shows `name` without any "通道" as the name label's text and tool tip.
    void SetChannelName(QString name);

    // Gain of a fader position: v / 50 + 1 below unity, v / 10 + 1 from unity up.
    static float GainOf(int value);

    QWidget* SpaceWidget = nullptr;
    QCheckBox* audioMixCheckBox = nullptr;
    QCheckBox* monopolizeCheckBox = nullptr;

public slots:
    void SlotSetChannelAudio(bool checked);
    void SlotVolChannelAudio(int value);
    void slotRightBalance(int value);
    void slotLeftBalance(int value);
    void SlotMixCheckBox(int state);
    void SlotmonopolizeCheckBox(int state);
    void slotNotifyDBCancle();
    void slotNotifyDZCancle(qlonglong channel);
    void slotNotifyFollow(bool follow);

private:
    void BuildForm();
    void SendBalance(int value, int side);
    // {mix 0, add, remove} on the bus.
    static void SendMix(std::initializer_list<qint64> add, std::initializer_list<qint64> remove);
    static void SetFollowFlag(bool on);
    static void SetExclusiveFlag(bool on);
    static bool ExclusiveFlag();

    QString m_strName;
    qint64 m_nChannelId;
    // False while the strip itself unchecks its exclusive box: that change is not acted on.
    bool m_bAcceptExclusiveChange = true;
};
