#pragma once
// ZVCGWindow: the operator's CG page window (page 2 of the main window's work-page
// stack). It lists the CG pages the console knows -- pages read from page files
// and pages pushed by a remote title client -- with a thumbnail for every page
// from a file, lets the operator pick the current page, puts pages on PGM or PVW
// and takes them off, and opens the text edit dialog for the current page.
//
// The window draws nothing itself: it serialises a page as binary JSON and sends
// it with the page's id on the event bus (inputPGMCGSend / inputPVMCGSend); the
// overlay filters of the buses show it until the window cancels that id. Any
// number of pages can be on each bus; one page can be on both under one id.
//
// Pages enter the list unresolved; each is resolved on the CG thread (a
// ZVCGJsonThread) and comes back in slotAddCGFromThread. A page removed while it
// is being resolved never reaches a bus: its page object is destroyed on
// arrival. Remote pages ("init" of a logged-in client) go on PGM as soon as
// they are resolved, get no thumbnail and leave with the client's "delete" (by
// connection and name), a PGM clear, or the removal of all pages.
//
// Page bytes from files and clients are checked (CGPageObjectProblem) before a
// page is listed: a bad page is refused with a message and the list keeps the
// pages it had.
//
// The operator opens page files, deletes the current page or all pages from the
// context menu of the page area; the default page file for the project's size
// ("cg_demo/<width>_<height>.zv" in the program folder) is loaded on request.
//
// Page numbers (lamps of the control keyboard) are 1-based positions in the
// list; the page keys count thumbnails from the left.
//
// Threads: GUI thread only. Resolved page objects live on the CG thread and are
// handed back to it (PostDestroyCG) when their page leaves the list.
#include "ui/cg/ZVCGEditDlg.h"
#include "ui/cg/ZVLuboCG.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QScrollArea;
class ZVCG;
class ZVServerCGShowWindow;

class ZVCGWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGWindow(QWidget* parent = nullptr);
    ~ZVCGWindow() override;

    // Reads a page file and lists its pages; false when nothing was added
    // (refused file, size question answered No, no pages).
    bool LoadPageFile(const QString& path);
    // "<program folder>/cg_demo/<width>_<height>.zv" for the project's size.
    static QString DefaultPagePath();
    // Loads the default page file when there is one (at start and for every new or opened
    // project); false when there is none or it added nothing.
    bool LoadDefaultPages();
    // Asks for a page file (the window's context menu) and loads it.
    void OpenPageFile();

    void RemovePage(ZVLuboCG* page);
    bool RemovePageByName(const QString& source, const QString& name);
    void RemoveAllPages();
    void ResetPages();

    QList<ZVLuboCG*> Pages() const { return m_listCG; }
    ZVLuboCG* CurrentPage() const { return m_pCurrentCG; }
    ZVServerCGShowWindow* CurrentButton() const { return m_pCurrentButton; }
    ZVCGEditDlg* EditDialog() const { return m_pEditDlg; }
    // Pages listed but not yet back from the CG thread.
    int UnresolvedCount() const;

    // The form.
    QScrollArea* m_pShowArea = nullptr;
    QWidget* m_pContainer = nullptr;
    QHBoxLayout* m_pContainerLayout = nullptr;
    QWidget* widget_3 = nullptr;
    QPushButton* m_pbCGEdit = nullptr;
    QPushButton* m_pbSendPGMButton = nullptr;
    QPushButton* m_pbCanclePGMButton = nullptr;
    QPushButton* m_pbSendPVMButton = nullptr;
    QPushButton* m_pbCanclePVMButton = nullptr;

signals:
    void signalPGM_CG(int iIndex, bool bOn);
    void signalPVM_CG(int iIndex, bool bOn);

public slots:
    void onDelAllCGFile();
    void onDelCGFile();
    void slotAddCGFromWeb(QString strNewConnect, QByteArray stCG);
    void SlotDelCG(QString strConnect, QString strName);
    void slotSendPGM(QByteArray strJson, QUuid uuid);
    void onSendPGMButton();
    void onSendPVMButton();
    void onCanclePGMButton();
    void onCanclePVMButton();
    void SlotsUpdateCurrentCGName();
    void slotAddCGFromThread(ZVCG* pCG, QUuid uuid, QString strFileName, void* pUserData);
    void slotEdit();
    void slotPGM_CG(int iIndex);
    void slotPVM_CG(int iIndex);
    void slotClearAllPGMCG();
    void slotClearAllPVMCG();
    void slotWordChanged(ZVLuboCG* p);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Right click on the page area: open a page file, delete the current page, delete all.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildForm();
    int PageNumber(const ZVLuboCG* page) const;
    void SendPageToPGM(ZVLuboCG* page, int number);
    void SendPageToPVM(ZVLuboCG* page, int number);
    void CancelPageOnPGM(ZVLuboCG* page, int number);
    void CancelPageOnPVM(ZVLuboCG* page, int number);
    QByteArray Serialise(ZVLuboCG* page) const;
    // Buttons and thumbnails after a change of on-air flags.
    void ApplyDisplayRule();
    void UpdateButtons(bool bRemote, bool bOnPGM, bool bOnPVM);
    void RefreshCurrentThumbnail();
    void SelectAutomatically();
    // Takes the page off both buses, releases its object and thumbnail, and
    // drops it from the list.
    void DropPage(ZVLuboCG* page);
    void ListPage(const QByteArray& bytes, const QString& name, const QString& source, bool remote);
    void AddPageButton(ZVLuboCG* page);
    void PressPageKey(int iIndex, bool programme);

    QList<ZVLuboCG*> m_listCG;
    ZVLuboCG* m_pCurrentCG = nullptr;
    ZVServerCGShowWindow* m_pCurrentButton = nullptr;
    bool m_bSelectedOnce = false; // a thumbnail was made current since start or the last emptying
    QPointer<ZVCGEditDlg> m_pEditDlg; // child; created on first use
};
