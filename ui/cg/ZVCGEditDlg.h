#pragma once
// ZVCGEditDlg: the CG text edit dialog of the CG page window. It lists the text
// layers of one page ("-<n>、<layer name>" under "文本") and edits the chosen
// layer's words in a ZVCGFileChildWidget. An applied word is written into the
// page object the window holds and signalWordChanged tells the window, which
// sends the page again to the buses it is on. The word history of each text
// layer is kept in the page's entry (mapWordHistory) for as long as the page
// stays in the window's list; the page file is never touched.
//
// The window creates one dialog, hands it the current page before each showing
// and takes the page away (SetPage(nullptr)) when that page leaves its list, so
// the dialog never edits a page that no longer exists. Not modal; the close
// button only hides it.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QModelIndex>
#include <QString>

class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTreeView;
class QWidget;
class ZVCGFileChildWidget;
struct ZVLuboCG;

class ZVCGEditDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVCGEditDlg(QWidget* parent = nullptr);

    // The page to edit; null empties the dialog.
    void SetPage(ZVLuboCG* page);
    ZVLuboCG* Page() const { return m_pLuboCG; }
    void ShowTextLayer(int layerIndex);

    // The form.
    QWidget* cgEditDlgChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* cgEditDlgClosePushButton = nullptr;
    QTreeView* treeView = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    ZVCGFileChildWidget* m_pFileChildWidget = nullptr;
    QStandardItemModel* m_pModel = nullptr;
    QStandardItem* m_pTextItem = nullptr;

signals:
    void signalWordChanged(ZVLuboCG* p);

public slots:
    void slotItemClicked(QModelIndex index);
    void slotItemWordChanged(int index, QString txt);
    void slotWordHistoryOperation(bool b, int index, QString txt);
    void slotWordHistoryClear(int index);

private:
    void BuildForm();

    ZVLuboCG* m_pLuboCG = nullptr;
};
