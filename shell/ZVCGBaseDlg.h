#pragma once
// ZVCGBaseDlg: frameless base of the CG pages' dialogs. Moving and resizing are done by a
// ZVFramelessHelper attached to the dialog from construction to destruction.
//
// The constructor sets the window flags to FramelessWindowHint alone, replacing the dialog's own
// flags: give such a dialog no parent, or it becomes a child widget of that parent. The type
// given to the constructor is only stored; the helper starts with its defaults (drag by the
// caption strip, resize at the edges, no outlines) until SetDlgType:
//   1     drag move and move outline on (edge resize and resize outline unchanged);
//   2     drag move, edge resize, move outline and resize outline on;
//   other all four off.
// A subclass calls SetTitleBar with its title widget: the caption strip, shared by all helpers
// of the process, becomes that widget's current height (a height of 0 keeps it).
//
// GUI thread only.
#include <QDialog>

class ZVFramelessHelper;

class ZVCGBaseDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ZVCGBaseDlg(QWidget* parent = nullptr, int type = 1);
    ~ZVCGBaseDlg() override;

    void SetDlgType(int type);
    void SetTitleBar(QWidget* titleBar);

    int DlgType() const { return m_nDlgType; }
    QWidget* TitleBar() const { return m_pTitleBar; }
    ZVFramelessHelper* FramelessHelper() const { return m_pHelper; }

private:
    int m_nDlgType;
    QWidget* m_pTitleBar = nullptr;   // not owned
    ZVFramelessHelper* m_pHelper;     // owned; deleted before the QDialog part goes
};
