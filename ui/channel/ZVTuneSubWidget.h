#pragma once
// ZVTuneSubWidget: the fader strip of one input channel in the main window's audio console: the
// strip's name, the headset button that switches local monitoring of the channel, and the gain
// fader (-50 silence, 0 unity, +20 three times). Every change becomes an event on the bus that the
// channel's player or the audio mix applies; the strip does nothing to audio itself.
//
// This is the strip's core as the main window drives it (naming, the control keyboard's monitor
// keys and knobs); the mix and exclusive boxes and the balance rows grow on it.
//
// GUI thread only.
#include <QWidget>

class QLabel;
class QPushButton;
class QSlider;

class ZVTuneSubWidget : public QWidget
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

    QLabel* tuneSubWidgetNameLabel = nullptr;
    QPushButton* headsetPushButton = nullptr;
    QSlider* verticalSlider = nullptr;

public slots:
    void SlotSetChannelAudio(bool checked);
    void SlotVolChannelAudio(int value);

private:
    QString m_strName;
    qint64 m_nChannelId;
};
