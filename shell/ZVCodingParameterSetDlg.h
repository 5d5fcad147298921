#pragma once
// ZVCodingParameterSetDlg: a form for the parameters of one encoder (name, type, picture size,
// bit rate, frame rate, key-frame interval, profile, zero latency, audio sample rate and bit rate)
// with fixed choice lists and a menu of common picture sizes. The form holds no record of its own:
// whoever wants the values reads the widgets. Save has no action; close and Cancel hide it.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QStringList>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

class ZVCodingParameterSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVCodingParameterSetDlg(QWidget* parent = nullptr);

    // The 39 entries of the picture-size menu, in menu order.
    static const QStringList& ResolutionEntries();
    // Width and height of a menu entry: the text before the first "(", split at "x", trimmed.
    static void SplitResolution(const QString& entry, QString& width, QString& height);

    QLineEdit* lineEdit = nullptr;   // encoder name
    QLineEdit* lineEdit_2 = nullptr; // encoder type
    QLineEdit* widthLineEdit = nullptr;
    QLineEdit* heightLineEdit = nullptr;
    QPushButton* resolutionRatioPushButton = nullptr;
    QComboBox* vedioCodingRatioComboBox = nullptr;
    QComboBox* frameRatioComboBox = nullptr;
    QComboBox* frameIntervalComboBox = nullptr;
    QComboBox* codingLevelComboBox = nullptr;
    QCheckBox* zeroDelayCodingCheckBox = nullptr;
    QComboBox* audioSampleComboBox = nullptr;
    QComboBox* audioCodingRatioComboBox = nullptr;
    QPushButton* codingParameterSetDlgClosePushButton = nullptr;
    QPushButton* codingParameterSetDlgConfirmPushButton = nullptr;
    QPushButton* codingParameterSetDlgCancelPushButton = nullptr;

public slots:
    // Runs the picture-size menu at the button and copies the chosen size into the two fields.
    void resolutionRatioSlot();

private:
    void BuildForm();
};
