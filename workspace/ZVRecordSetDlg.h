#pragma once
// ZVRecordSetDlg: the small "录制设置" dialog listing the recording formats AVI, MPEG2 and MP4,
// each with a check box and two square buttons. The formats are offered only; the close button
// closes the dialog and nothing reads the check boxes yet.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QCheckBox;
class QHBoxLayout;
class QPushButton;

class ZVRecordSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVRecordSetDlg(QWidget* parent = nullptr);
    ~ZVRecordSetDlg() override;

private:
    void BuildForm();
    QWidget* BuildTitleBar();
    QHBoxLayout* BuildFormatRow(const QString& format, const QString& firstButton, const QString& secondButton);

    QPushButton* recordSetDlgClosepushButton = nullptr;
};
