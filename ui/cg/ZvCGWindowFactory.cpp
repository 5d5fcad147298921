/*
 * Supplies the CG engine with its widgets through the ZvCGViewFactory interface. Register hands
 * over the instance; after that the engine asks for a canvas per page, a window per layer, and the
 * panel tree and splash. The canvas and layer windows are wired to their page here, so user
 * actions in them reach it without further set-up.
 */
#include "ui/cg/ZvCGWindowFactory.h"

#include "cg/ZVCG.h"
#include "cg/ZVCGChannel.h"
#include "cg/ZVCGClock.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCGTimer.h"
#include "cg/ZVCGWord.h"
#include "cg/ZVXData.h"
#include "shell/ZVSplashScreen.h"
#include "ui/cg/CZvCGChannelWindow.h"
#include "ui/cg/CZvCGImageSeriseWindow.h"
#include "ui/cg/CZvCGTimerWindow.h"
#include "ui/cg/ZVCGClockWindow.h"
#include "ui/cg/ZVCGItemWindow.h"
#include "ui/cg/ZVCGShowWidget.h"
#include "ui/cg/ZVCGWordWindow.h"
#include "ui/cg/ZVXDataWindow.h"
#include "ui/cg/ZvCGCartoonTree.h"

void ZvCGWindowFactory::Register()
{
    // A function-local static is built once, even with several threads calling, and lives until
    // the process ends, so the registered pointer stays valid.
    static ZvCGWindowFactory factory;
    ZvCGViewFactory::Register(&factory);
}

QWidget* ZvCGWindowFactory::CreateCanvas(ZVCG* page)
{
    auto* canvas = new ZVCGShowWidget(nullptr);
    QObject::connect(canvas, &ZVCGShowWidget::signalCopyLayer, page, &ZVCG::signalCopyCurrentLayer);
    QObject::connect(canvas, &ZVCGShowWidget::signalPasteLayer, page, &ZVCG::signalPasteLayer);
    QObject::connect(canvas, &ZVCGShowWidget::signalDelteLayer, page, &ZVCG::signalDelLayer);
    QObject::connect(canvas, &ZVCGShowWidget::signalUpdataYPos, page, &ZVCG::signalUpdataYPos);
    QObject::connect(canvas, &ZVCGShowWidget::signalUpdataXPos, page, &ZVCG::signalUpdataXPos);
    return canvas;
}

ZvCGLayerView* ZvCGWindowFactory::CreateLayerView(QWidget* canvas, ZVCG* page, ZVCGSubItem* layer)
{
    ZVCGItemWindow* window = nullptr;
    // The type number alone decides the static_cast, and nothing checks it at run time: a layer's
    // number has to match its class. Types 1, 3 and 7 share the image window. An unlisted type
    // returns null before anything is connected.
    switch (layer->GetType()) {
    case 2:
        window = new ZVCGWordWindow(canvas, static_cast<ZVCGWord*>(layer));
        break;
    case 4:
        window = new CZvCGChannelWindow(canvas, static_cast<ZVCGChannel*>(layer));
        break;
    case 1:
    case 3:
    case 7:
        window = new CZvCGImageSeriseWindow(canvas, static_cast<ZVCGImageSerise*>(layer));
        break;
    case 5:
        window = new CZvCGTimerWindow(canvas, static_cast<ZVCGTimer*>(layer));
        break;
    case 6:
        window = new ZVCGClockWindow(canvas, static_cast<ZVCGClock*>(layer));
        break;
    case 8:
        window = new ZVXDataWindow(canvas, static_cast<ZVXData*>(layer));
        break;
    default:
        return nullptr;
    }
    // Direct: a page belongs to the CG thread that built it, but its editing
    // slots run on the GUI thread where its windows live.
    QObject::connect(window, &ZVCGItemWindow::signalChoose, page, &ZVCG::slotChooseItemByID, Qt::DirectConnection);
    // Queued, unlike the one above: the deletion is posted to the page's thread instead of running
    // inside the window's own emit.
    QObject::connect(window, &ZVCGItemWindow::signalDelLayer, page, &ZVCG::slotDelItemByID, Qt::QueuedConnection);
    return window;
}

std::unique_ptr<ZvCGCartoonPanels> ZvCGWindowFactory::CreateCartoonPanels(ZVCGSubItem* layer)
{
    return std::make_unique<ZvCGCartoonTree>(layer);
}

std::unique_ptr<ZvCGSplash> ZvCGWindowFactory::CreateSplash(int minimumDisplayMs)
{
    return std::make_unique<ZVSplashScreen>(minimumDisplayMs);
}
