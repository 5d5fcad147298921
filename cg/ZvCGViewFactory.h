#pragma once
// ZvCGViewFactory: makes the windows of the CG engine -- a page's editing canvas, a
// layer's window by its kind, a layer's animation panels and the loading splash. The
// window library implements it and registers it once before any page gets a canvas;
// without a registered factory pages have no canvas, layers draw their own pictures
// and the splash operations do nothing.
//
// Threads: Register and Registered may run on any thread; every Create runs on the
// GUI thread.
#include <memory>

class QWidget;
class ZVCG;
class ZVCGSubItem;
class ZvCGCartoonPanels;
class ZvCGLayerView;
class ZvCGSplash;

class ZvCGViewFactory {
public:
    virtual ~ZvCGViewFactory() = default;

    // The process-wide factory (the registered one stays until the process ends).
    static void Register(ZvCGViewFactory* factory);
    static ZvCGViewFactory* Registered();

    // The editing canvas of `page` (not shown, no parent), its edit keys connected to
    // the page's signals.
    virtual QWidget* CreateCanvas(ZVCG* page) = 0;
    // The window of `layer` on `canvas`, by the layer's kind, its choose and delete
    // requests connected to `page`; null for a kind without a window.
    virtual ZvCGLayerView* CreateLayerView(QWidget* canvas, ZVCG* page, ZVCGSubItem* layer) = 0;
    // The animation panels of `layer` (an empty, hidden tree).
    virtual std::unique_ptr<ZvCGCartoonPanels> CreateCartoonPanels(ZVCGSubItem* layer) = 0;
    // A splash that stays at least `minimumDisplayMs` on screen.
    virtual std::unique_ptr<ZvCGSplash> CreateSplash(int minimumDisplayMs) = 0;
};
