#pragma once
// ZVKeyboardSetDlg: the control-keyboard page of the system settings window: the keyboard's blue
// backlight, its brightness (1 to 9) and the calibration of its T-bar and joystick. The page
// stores the two values in the project model, which writes them to "config.ini", and announces
// each change by a signal; it never talks to the keyboard itself (the settings window forwards
// the signals, the main window hands them to the keyboard handler).
//
// Building the page writes and emits nothing.
//
// GUI thread only.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

class ZVKeyboardSetDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ZVKeyboardSetDlg(QWidget* parent = nullptr);
    ~ZVKeyboardSetDlg() override;

    QLabel* label = nullptr;
    QPushButton* m_uiBackgroundBtn = nullptr;
    QLabel* label_2 = nullptr;
    QSlider* m_uiLuminosity = nullptr;
    QGroupBox* groupBox = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* m_uiAdjust = nullptr;

signals:
    void signalOpenBackground(bool bOpen);
    void signalAdjust();
    void signalChangeLuminosity(int iValue);

public slots:
    void slotOpenBackground(bool bOpen);
    void slotAdjust();
    void slotChangeLuminosity(int iValue);

private:
    void BuildForm();
};
