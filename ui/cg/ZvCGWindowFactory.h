#pragma once
// ZvCGWindowFactory: the console's windows for the CG engine -- the editing canvas
// (ZVCGShowWidget), one item window per layer kind, the animation panel tree and
// the loading splash. Register() makes the one instance the engine's view factory;
// the console does so before it builds anything that draws titles.
//
// GUI thread only (Register may run on any thread).
#include "cg/ZvCGViewFactory.h"

class ZvCGWindowFactory : public ZvCGViewFactory {
public:
    // Registers the process-wide instance; calling it again changes nothing.
    static void Register();

    QWidget* CreateCanvas(ZVCG* page) override;
    ZvCGLayerView* CreateLayerView(QWidget* canvas, ZVCG* page, ZVCGSubItem* layer) override;
    std::unique_ptr<ZvCGCartoonPanels> CreateCartoonPanels(ZVCGSubItem* layer) override;
    std::unique_ptr<ZvCGSplash> CreateSplash(int minimumDisplayMs) override;
};
