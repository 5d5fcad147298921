#pragma once
// ZVAboutSoftwareDlg: the program's version with its product and maker information. The version
// is the product version read from the program's version resource at start-up (empty when the
// main window did not obtain it); the other lines come from the same resource where it has them.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QLabel;

class ZVAboutSoftwareDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVAboutSoftwareDlg(QWidget* parent = nullptr);

    QLabel* m_labSoftWareVersion = nullptr;
    QLabel* m_labProductName = nullptr;
    QLabel* m_labCompanyName = nullptr;
    QLabel* m_labCopyright = nullptr;

private:
    QString m_strVersion;
    QString m_strProductName;
    QString m_strCompanyName;
    QString m_strCopyright;
};
