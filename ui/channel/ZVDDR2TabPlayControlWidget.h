#pragma once
// ZVDDR2TabPlayControlWidget: the clip playlist page of one input channel, the remote control of
// that channel's strip. It never touches a source: every user action (add, delete, clear, play or
// pause, stop, previous, next, repeat, play mode, rate, seek, double click, reorder) becomes one
// PlayControlEvents::PlayControl record on the bus (signalChannelPlayStatus), and the page follows
// the strip's reports (source opened, play state, file changed, play time, source closed). It
// enables only the controls that fit the kind of source on the channel (m_nSourceType: -1 none,
// 0 image, 1 capture device, 2 media file, 3 network stream or guest, 5 DeckLink).
//
// GUI thread only.
#include "core/events/PlayControlEvents.h"

#include <QWidget>

class MTableWidget;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidgetItem;
class QVBoxLayout;

class ZVDDR2TabPlayControlWidget : public QWidget
{
    Q_OBJECT

public:
    ZVDDR2TabPlayControlWidget(int channel, QWidget* parent = nullptr);

    int Channel() const { return m_nChannel; }
    int SourceType() const { return m_nSourceType; }
    bool IsPlaying() const { return m_bPlaying; }
    bool IsRepeat() const { return m_bRepeat; }
    QString CurrentFile() const { return m_strCurrentFile; }
    QStringList Rows() const;
    // "hh:mm:ss" of whole seconds.
    static QString TimeText(qint64 seconds);
    // Slider position 0..1000 of a play time: 64-bit, so long files do not overflow.
    static int SliderPosition(qint64 playMs, qint64 totalMs);

    MTableWidget* m_pTableWidget = nullptr;
    QVBoxLayout* m_pMainLayout = nullptr;
    QSlider* horizontalSlider = nullptr;
    QWidget* widget_2 = nullptr;
    QPushButton* addDDR2PushButton = nullptr;
    QPushButton* deleteDDR2PushButton = nullptr;
    QPushButton* cleanUpDDR2PushButton = nullptr;
    QLabel* m_pLabelPlayTime = nullptr;
    QPushButton* previousMusicPushButton = nullptr;
    QPushButton* playPushButton = nullptr;
    QPushButton* pausePushButton = nullptr;
    QPushButton* nextMusicPushButton = nullptr;
    QPushButton* flushPushButton = nullptr;
    QLabel* label_6 = nullptr;
    QComboBox* m_pSpeedComboBox = nullptr;
    QCheckBox* m_cbItemOne = nullptr;
    QCheckBox* m_cbItemAll = nullptr;

public slots:
    void SlotValueChange(int value);
    void slotSliderDown();
    void slotSliderUp();
    void SlotAddFile();
    void SlotDelFile();
    void SlotClearFile();
    void SlotPlay();
    void SlotPause();
    void SlotBefore();
    void SlotAfter();
    void SlotRepeat();
    void SlotItemOneCheckBox(int state);
    void SlotItemAllCheckBox(int state);
    void tableWidgetSlot(QTableWidgetItem* item);
    void slotDoubleClicked(int row, int column);
    void slotcurrentIndex(int index);
    void slotinputSetChannelType(const PlayControlEvents::SetControlType& type);
    void slotinputPlayProcess(qlonglong channel, qlonglong playMs, qlonglong totalMs);
    void slotsNotifyDDR(qlonglong channel, bool playing, int kind);
    void slotsNotifyDDRPlayFileName(qlonglong channel, const QString& file, int index);
    void slotsinputListChange(int channel);
    void SlotUpdatePlayList(qlonglong channel, const QList<QString>& list,
                            const PlayControlEvents::SetControlType& type);
    void slotinputClearAllDDRInfo();

protected:
    // The files the user picks in the open dialog; empty when cancelled.
    virtual QStringList ChooseFiles();

private:
    void BuildForm();
    void BuildTable();
    void UpdateButtons();
    void Send(PlayControlEvents::PlayControl record);
    void SendMode();
    void ColourRows(int currentRow);
    void AppendRow(const QString& text);
    void ResetTime();

    bool m_bPlaying = false;
    int m_nChannel;
    QString m_strCurrentFile;
    QString m_strSelectedFile;
    bool m_bSliderPressed = false;
    bool m_bRepeat = false;
    int m_nSourceType = -1;
};
