#pragma once
// ZVPIPSetUpPreviewDlg: the small frameless "预览" window under the picture-in-picture settings
// window. Its inner area is the surface the set-up compositor (bus 11) shows the layout being
// edited on. Nothing opens it directly: it moves, shows and hides on the event bus's
// NotifyPIPSetUPDlgShow, which the layout list sends when it opens the settings window and the
// settings window sends while it is dragged and when it closes.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QGroupBox;

class ZVPIPSetUpPreviewDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVPIPSetUpPreviewDlg(QWidget* parent = nullptr);
    ~ZVPIPSetUpPreviewDlg() override;

    // The 444 x 260 area the set-up compositor renders into.
    QWidget* GetPreviewWidget() const { return m_pWidget; }

public slots:
    void SlotShowOrHide(int x, int y, bool bshow);

private:
    QGroupBox* m_pGroupBox;
    QWidget* m_pWidget;
};
