#pragma once
// ZVMsgDlg: the frameless yes/no/cancel box of the CG pages. Built on ZVCGBaseDlg with no parent
// and type 1 (the frameless helper's defaults: dragged by its title bar, resized at the edges).
//
//   ZVMsgDlg box(text, 2);
//   const bool yes = box.exec() == QDialog::Accepted;   // 1 after "是", 0 otherwise
//   // box.m_nResult tells the answers apart: 0 是, 1 否, 2 取消 or the close button
//
// Button count 2 or more shows "取消", "否" and "是"; 1 hides "取消"; 0 or less leaves "是"
// alone. The text is shown as plain text.
//
// GUI thread only.
#include "shell/ZVCGBaseDlg.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZVMsgDlg : public ZVCGBaseDlg
{
    Q_OBJECT

public:
    ZVMsgDlg(QString text, int buttons);
    ~ZVMsgDlg() override;

    // The form.
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* m_pTitleBar = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
    QPushButton* m_pClose = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* m_uiMsg = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QPushButton* m_pCancle = nullptr;
    QPushButton* m_pNo = nullptr;
    QPushButton* m_pYes = nullptr;

    int m_nButtonCount;
    int m_nResult = 0;  // 0 yes, 1 no, 2 cancel

public slots:
    void slotNo();
    void slotCancel();
    void slotYes();

private:
    void BuildForm();
};
