#pragma once
// CCheckDialog: the question the new-project dialog asks when the chosen project file already
// exists: overwrite it ("确认覆盖") or go back and choose another name ("取消覆盖"). The opener runs
// it modally and reads IsSure() afterwards; closing the window any other way counts as cancel.
//
// GUI thread only.
#include <QDialog>

class QLabel;
class QPushButton;

class CCheckDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CCheckDialog(QWidget* parent = nullptr);

    bool IsSure() const { return m_bSure; }

    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QPushButton* m_pSureButton = nullptr;
    QPushButton* m_pCancleButton = nullptr;

public slots:
    void OnSure();
    void OnCancle();

private:
    bool m_bSure = false;
};
