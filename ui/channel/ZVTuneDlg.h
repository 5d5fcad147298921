#pragma once
// ZVTuneDlg: the "调音台设置" page of the system settings window: whether the programme audio mix
// runs automatic gain control ("启用AGC算法"). Confirming sends the choice to the programme mix on
// the bus and closes the settings window; cancelling closes it and forgets the change. The choice
// lives only here, in the switching state (so a programme mix rebuilt for another project takes
// it) and in the mix filter: it is not stored, and each start begins with it off.
//
// GUI thread only.
#include <QWidget>

class QCheckBox;
class QGroupBox;
class QPushButton;

class ZVTuneDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVTuneDlg(QWidget* parent = nullptr);

    bool IsAgcEnabled() const { return m_bAgcEnabled; }

    QGroupBox* groupBox_2 = nullptr;
    QCheckBox* m_pUsingACGCheckBox = nullptr;
    QPushButton* soundConsoleTabConfirmPushButton = nullptr;
    QPushButton* soundConsoleTabCancelPushButton = nullptr;

public slots:
    void canfirmPushButtonSlot();
    void cancelPushButtonSlot();

protected:
    // The box shows the last confirmed choice, so an unconfirmed change is gone.
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void HideSettingsWindow();

    bool m_bAgcEnabled = false;
};
