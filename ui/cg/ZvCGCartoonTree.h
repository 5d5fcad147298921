#pragma once
// ZvCGCartoonTree: the animation panels of one CG layer in the console's styled
// tree: per animation a title row (ZVCartoonTitle) with its settings panel
// (ZVCartoonSetWidget) as the child row. The tree owns the widgets set on its
// rows; deleting a title row deletes both.
//
// GUI thread only.
#include "cg/ZvCGCartoonPanels.h"

class ZVCGSubItem;

class ZvCGCartoonTree : public ZvCGCartoonPanels {
public:
    // An empty, hidden tree headed with the layer's name.
    explicit ZvCGCartoonTree(ZVCGSubItem* layer);
    ~ZvCGCartoonTree() override;

    ZvCGCartoonTree(const ZvCGCartoonTree&) = delete;
    ZvCGCartoonTree& operator=(const ZvCGCartoonTree&) = delete;

    ZVTreeWidget* GetTree() const override { return m_tree; }
    void SetLayerName(const QString& name) override;
    void AddRows(ZVCartoon* cartoon, QWidget* layerWindow) override;
    QWidget* PanelWindow(const ZVCartoon* cartoon) const override;
    void SetTitleChecked(ZVCartoon* cartoon, bool checked) override;
    void MakeCurrent(ZVCartoon* cartoon) override;
    void SetDelayTime(ZVCartoon* cartoon, float seconds) override;
    void SetDuration(ZVCartoon* cartoon, float seconds) override;
    void DetachPanel(ZVCartoon* cartoon) override;

private:
    ZVCGSubItem* m_layer;
    ZVTreeWidget* m_tree;
};
