#pragma once
// ZvSettingsPage: a page of a settings window built as page, page stack, window (the system
// settings window, and the small windows tests build alike). What the operator changes on a page
// waits for the window, not for the page: it stays while another page of the stack or another tab
// of the page is shown, and goes when the window is saved or cancelled, whichever page's button
// does it.
//  - SaveWindow (a page's Save or Confirm): the page whose button it is stores its form (also
//    unchanged, as its button always did), and so does every page of the stack that holds edits;
//    then the window closes. When a page cannot store what it holds, the stack shows that page
//    with its refusal (a message), nothing at all is stored and the window stays open.
//  - CancelWindow (a page's Cancel) closes the window and stores nothing.
// A page puts back what is stored when it is first shown after its window opened anew, so edits
// left in a window that closed in any way (Cancel, its close button, a hide) are gone then; a
// page that only became current again keeps them.
//
// A page that has edits no Save of another page should store (the encoder table, which the
// window asks about when it closes) leaves HasEditsToStore false.
//
// GUI thread only.
#include <QPointer>
#include <QWidget>

class ZvSettingsPage : public QWidget
{
    Q_OBJECT

public:
    explicit ZvSettingsPage(QWidget* parent = nullptr);
    ~ZvSettingsPage() override;

    // Whether the form holds edits that a Save anywhere in the window stores.
    virtual bool HasEditsToStore() const { return false; }

protected:
    // Puts what is stored back on the form.
    virtual void ShowStored() = 0;
    // Why the page cannot store its form (the text of the message the operator gets), or empty.
    // `own`: the page's own button saves the window. A page may show the tab the refusal concerns.
    virtual QString RefuseToStore(bool own);
    // Stores the form (`own` as above). Runs only after no page refused.
    virtual void StoreEdits(bool own);

    // The page's Save / Confirm and Cancel buttons.
    void SaveWindow();
    void CancelWindow();

    // Puts back what is stored on the first showing after the window opened anew. Pages that
    // override it call it first.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* Window() const;

    QPointer<QWidget> m_watchedWindow;  // the window whose hiding is watched
    bool m_bWindowReopened = true;      // the window was hidden since this page was last shown
};
