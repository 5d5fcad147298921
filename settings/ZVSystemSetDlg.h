#pragma once
// ZVSystemSetDlg: the small frameless form "系统设置" with the tabs "快捷键" (a two-column table
// and an Apply / Cancel row) and "预留功能" (empty). The console does not open it; the table
// holds row numbers as placeholders (rows 0 to 4 of 10) and Apply has no action yet. It reads
// and writes nothing. The shortcut keys themselves live on the system settings' shortcut page.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

class ZVSystemSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVSystemSetDlg(QWidget* parent = nullptr);
    ~ZVSystemSetDlg() override;

    // The form.
    QWidget* systemSetDlgChildWidget = nullptr;
    QLabel* systemSetLabel = nullptr;
    QPushButton* systemSetDlgClosePushButton = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* shortcutKeyTab = nullptr;
    QWidget* shortcutKeyTabChildWidget = nullptr;
    QTableWidget* tableWidget = nullptr;
    QPushButton* shortcutKeyTabConfirmPushButton = nullptr;
    QPushButton* shortcutKeyTabCancelPushButton = nullptr;
    QWidget* retainFunctionTab = nullptr;
    QWidget* retainFunctionTabChildWidget = nullptr;

private:
    void BuildShortcutTab();
    void BuildReservedTab();
    void FillTable();
};
