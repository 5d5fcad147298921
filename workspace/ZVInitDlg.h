#pragma once
// ZVInitDlg: a start form with a heading over one recent-project entry and the buttons "打开",
// "新建" and "退出". Only "退出" acts: it closes the form. The start-up project itself is chosen
// by the application shell; this form reads no recent-project list and opens nothing.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QLabel;
class QPushButton;

class ZVInitDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVInitDlg(QWidget* parent = nullptr);
    ~ZVInitDlg() override;

private:
    void BuildForm();
    void RetranslateForm();

    QPushButton* pushButton = nullptr;
    QPushButton* InitDlgOpenObjectFilePushButton = nullptr;
    QPushButton* InitDlgNewProjectPushButton = nullptr;
    QPushButton* InitDlgClosePushButton = nullptr;
    QLabel* label = nullptr;
};
