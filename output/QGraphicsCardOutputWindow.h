#pragma once
// QGraphicsCardOutputWindow: the frameless window that covers one monitor for the graphics-card
// output and shows the composed pictures through a presenter (ZvPlayerQueue), made at the
// window's first non-empty resize. It is grey until then. The user cannot close it with the
// window system's close command; its context menu's "退出" asks the main window to stop the
// output (EventManager::inputDisplayCardStop), queued: the stop deletes this window, so it runs
// after the menu has closed and the window's event handler has returned.
//
// Threads: a GUI-thread widget. PresentFrame may be called from the output's render thread:
// m_presenterMutex guards the presenter pointer and the picture that waits for it.
#include "framework/CFrameHolder.h"

#include <QWidget>

#include <mutex>

class QMenu;
class ZvPlayerQueue;

class QGraphicsCardOutputWindow : public QWidget {
    Q_OBJECT
public:
    explicit QGraphicsCardOutputWindow(QWidget* parent = nullptr);
    ~QGraphicsCardOutputWindow() override;

    // Hands the picture to the presenter; one that comes before the presenter exists is kept
    // and shown once it does. Returns -1.
    int PresentFrame(const ZvFrameHolder& frame);
    // The owner allows closing just before it deletes the window.
    void AllowClose() { m_bCloseAllowed = true; }
    ZvPlayerQueue* Presenter();
    // The context menu as ShowContextMenu opens it: one entry, "退出". The caller owns it; it
    // has no parent, so the window's deletion never deletes a running menu.
    QMenu* CreateContextMenu();
    // What choosing "退出" does: posts EventManager::inputDisplayCardStop to the event loop.
    static void RequestStop();

public slots:
    void ShowContextMenu(const QPoint& pos);

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::mutex m_presenterMutex;
    ZvPlayerQueue* m_pPresenter = nullptr; // owned
    ZvFrameHolder m_pending;
    bool m_bCloseAllowed = false;
};
