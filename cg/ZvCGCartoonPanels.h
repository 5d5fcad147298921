#pragma once
// ZvCGCartoonPanels: the animation panels of one layer with a window: a tree with a
// title row (a show toggle) and a settings panel per animation. The window library
// implements it; the layer makes it through the registered ZvCGViewFactory when its
// window is attached and drops it when the window goes.
//
// Each animation's panel and title row are recorded on the animation itself
// (ZVCartoon::SetSetWidget / SetTreeItem); deleting the title row deletes both.
//
// GUI thread only.
#include <QString>

class ZVCartoon;
class ZVTreeWidget;
class QWidget;

class ZvCGCartoonPanels {
public:
    virtual ~ZvCGCartoonPanels() = default;

    // The tree (hidden until the CG window shows it).
    virtual ZVTreeWidget* GetTree() const = 0;
    // The tree's header after a rename of the layer.
    virtual void SetLayerName(const QString& name) = 0;
    // A title row and a settings panel for `cartoon`, whose panel edits the layer
    // through `layerWindow`.
    virtual void AddRows(ZVCartoon* cartoon, QWidget* layerWindow) = 0;
    // The window the cartoon's panel edits through; null without a panel.
    virtual QWidget* PanelWindow(const ZVCartoon* cartoon) const = 0;
    // Checks or unchecks the cartoon's title row (a real change toggles the layer's
    // TitleToggled); nothing without a row.
    virtual void SetTitleChecked(ZVCartoon* cartoon, bool checked) = 0;
    // Makes the cartoon's title row the tree's current row.
    virtual void MakeCurrent(ZVCartoon* cartoon) = 0;
    // Hand a value to the cartoon's settings panel, which shows and stores it.
    virtual void SetDelayTime(ZVCartoon* cartoon, float seconds) = 0;
    virtual void SetDuration(ZVCartoon* cartoon, float seconds) = 0;
    // Cuts the cartoon's panel off for good (it no longer writes to the cartoon).
    virtual void DetachPanel(ZVCartoon* cartoon) = 0;
};
