#pragma once
// ZVShortcutKeyDlg: the first page of the system settings window. It lists the console's keyboard
// shortcuts in six small read-only tables (row 0 the actions, row 1 the keys; the PGM/PVW table
// has a heading row and one row for each bus). The page stores and emits nothing: the keys are
// handled by the main window's key handler and global hot keys once "Ctrl+Alt+Esc" switched
// them on.
//
// GUI thread only.
#include <QWidget>

class QLabel;
class QScrollArea;
class QTableWidget;

class ZVShortcutKeyDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVShortcutKeyDlg(QWidget* parent = nullptr);
    ~ZVShortcutKeyDlg() override;

    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_9 = nullptr;
    QTableWidget* m_pShortcutTable = nullptr;
    QTableWidget* m_pPGMOrPVMTable = nullptr;
    QTableWidget* m_pTPoleTable = nullptr;
    QTableWidget* m_pPlayControlTable = nullptr;
    QTableWidget* m_pEffectTable = nullptr;
    QTableWidget* m_pVolumeTable = nullptr;

private:
    QTableWidget* AddSection(QLabel*& title, const char* titleName, const QString& titleText,
                             const char* tableName, int rows, int columns, int minimumHeight);
};
