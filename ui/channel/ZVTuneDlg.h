#pragma once
// ZVTuneDlg: the "调音台设置" page of the system settings window: whether the programme audio mix
// runs automatic gain control ("启用AGC算法"). Storing the page (its Confirm, or a Save of another
// page while the box differs from the choice; see ZvSettingsPage) sends the choice to the
// programme mix on the bus; Confirm then closes the settings window, Cancel closes it and the
// change is gone when the window opens again. The choice
// lives only here, in the switching state (so a programme mix rebuilt for another project takes
// it) and in the mix filter: it is not stored, and each start begins with it off.
//
// GUI thread only.
#include "settings/ZvSettingsPage.h"

class QCheckBox;
class QGroupBox;
class QPushButton;

class ZVTuneDlg : public ZvSettingsPage
{
    Q_OBJECT

public:
    explicit ZVTuneDlg(QWidget* parent = nullptr);

    bool IsAgcEnabled() const { return m_bAgcEnabled; }
    bool HasEditsToStore() const override;

    QGroupBox* groupBox_2 = nullptr;
    QCheckBox* m_pUsingACGCheckBox = nullptr;
    QPushButton* soundConsoleTabConfirmPushButton = nullptr;
    QPushButton* soundConsoleTabCancelPushButton = nullptr;

public slots:
    void canfirmPushButtonSlot();
    void cancelPushButtonSlot();

protected:
    // The box shows the last confirmed choice.
    void ShowStored() override;
    void StoreEdits(bool own) override;

private:
    void BuildForm();

    bool m_bAgcEnabled = false;
};
