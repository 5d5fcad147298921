#pragma once
// ZVAudioOutputSetDlg: a bare form for choosing an audio output device: an empty device box, an
// empty table and two buttons. It fills no list and stores nothing; "确定" has no action, "取消"
// and the close button hide it. The programme's sound card is chosen in the output settings.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QComboBox;
class QPushButton;
class QTableWidget;

class ZVAudioOutputSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVAudioOutputSetDlg(QWidget* parent = nullptr);

    QComboBox* comboBox = nullptr;
    QTableWidget* tableWidget = nullptr;
    QPushButton* audioOutputSetDlgConfirmPushButton = nullptr;
    QPushButton* audioOutputSetDlgCancelPushButton = nullptr;
};
