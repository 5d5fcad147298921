#pragma once
// ZVSelectAudioOrVedioDeviceDlg: the small frameless form "选择音视频设备" with one editable
// drop-down list for a video capture device and one for an audio capture device. The console
// does not open it; the lists start empty and the confirm button has no action yet. Cancel and
// the close button close it.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZVSelectAudioOrVedioDeviceDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVSelectAudioOrVedioDeviceDlg(QWidget* parent = nullptr);
    ~ZVSelectAudioOrVedioDeviceDlg() override;

    // The form.
    QWidget* selectAudioOrVedioDeviceDlgChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* selectAudioOrVedioDeviceDlgClosePushButton = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* veidoDeviceComboBox = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* audioDeviceComboBox = nullptr;
    QPushButton* selectAudioOrVedioDeviceDlgConfirmPushButton = nullptr;
    QPushButton* selectAudioOrVedioDeviceDlgCancelPushButton = nullptr;

private:
    // One caption over one device list, added to `body` as the column `columnName`.
    QComboBox* AddDeviceRow(QVBoxLayout* body, const char* columnName, const char* rowName, QLabel*& caption,
                            const char* captionName, const QString& text, const char* listName);
};
