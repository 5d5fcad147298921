#pragma once
// ZVAdvancedSetDlg: the detailed colour-key form "色键-高级设置": matte separation, edge treatment,
// spill control and colour adjustment rows (a slider and an edit each) beside two panels kept
// for an alpha curve and a colour curve. It is a layout: only its close button does something.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QGridLayout;
class QGroupBox;
class QWidget;

class ZVAdvancedSetDlg : public ZVBaseDlg
{
public:
    explicit ZVAdvancedSetDlg(QWidget* parent = nullptr);
    ~ZVAdvancedSetDlg() override;

private:
    struct RowNames {
        const char* label;
        const char* slider; // empty: the row has a label "TextLabel" instead of a slider
        const char* edit;
    };
    QWidget* BuildTitle();
    QGroupBox* BuildGroup(const char* name, const char* title, const RowNames* rows, int count);
    QGroupBox* BuildCurvePanel(const char* name, const char* title);
};
