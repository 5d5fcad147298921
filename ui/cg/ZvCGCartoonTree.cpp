/*
 * Keeps one tree per layer and gives each animation a title row with its settings panel in a child
 * row. AddRows builds both and stores the panel and the row in the animation. The other methods
 * keep no map of their own but find the widgets through those stored pointers, so AddRows has to
 * come first for them to have an effect. Signals of titles and panels go straight to the layer.
 */
#include "ui/cg/ZvCGCartoonTree.h"

#include "cg/ZVCGSubItem.h"
#include "cg/ZVCartoon.h"
#include "ui/cg/ZVCartoonSetWidget.h"
#include "ui/cg/ZVCartoonTitle.h"
#include "ui/cg/ZVTreeWidget.h"

#include <QTreeWidgetItem>

ZvCGCartoonTree::ZvCGCartoonTree(ZVCGSubItem* layer)
    : m_layer(layer)
    , m_tree(new ZVTreeWidget(nullptr))
{
    m_tree->setHeaderLabel(QStringLiteral("  动画设置-%1 ").arg(layer->GetLayerName()));
    m_tree->setIndentation(0);
    m_tree->hide();
}

ZvCGCartoonTree::~ZvCGCartoonTree()
{
    // Takes the rows and the widgets set on them away before the tree, which was created without a
    // parent and is deleted here.
    m_tree->clear();
    delete m_tree;
}

void ZvCGCartoonTree::SetLayerName(const QString& name)
{
    m_tree->setHeaderLabel(QStringLiteral("  动画设置-%1").arg(name));
}

void ZvCGCartoonTree::AddRows(ZVCartoon* cartoon, QWidget* layerWindow)
{
    auto* panel = new ZVCartoonSetWidget(cartoon, layerWindow, nullptr);
    cartoon->SetSetWidget(panel);
    // Direct: the panels are GUI widgets and the editing slots run on the GUI
    // thread that emits, whichever thread the layer object belongs to.
    QObject::connect(panel, &ZVCartoonSetWidget::signalBeginPreview, m_layer, &ZVCGSubItem::slotPreviewNoticeUnder,
                     Qt::DirectConnection);

    // Constructing an item with its parent puts it in the tree at once, which setItemWidget needs.
    auto* row = new QTreeWidgetItem(m_tree, QStringList(QString()));
    auto* title = new ZVCartoonTitle(cartoon->GetIndex(), nullptr);
    QObject::connect(title, &ZVCartoonTitle::signalClicked, m_layer, &ZVCGSubItem::TitleToggled,
                     Qt::DirectConnection);
    m_tree->setItemWidget(row, 0, title);

    auto* panelRow = new QTreeWidgetItem(row, QStringList(QString()));
    m_tree->setItemWidget(panelRow, 0, panel);
    m_tree->addTopLevelItem(row);
    cartoon->SetTreeItem(row);
    row->setExpanded(false);
}

QWidget* ZvCGCartoonTree::PanelWindow(const ZVCartoon* cartoon) const
{
    const ZVCartoonSetWidget* panel = cartoon->GetSetWidget();
    return panel ? panel->GetItemWindow() : nullptr;
}

void ZvCGCartoonTree::SetTitleChecked(ZVCartoon* cartoon, bool checked)
{
    QTreeWidgetItem* row = cartoon->GetTreeItem();
    // An animation without a row, or a row without a title widget, is passed over.
    if (auto* title = row ? qobject_cast<ZVCartoonTitle*>(m_tree->itemWidget(row, 0)) : nullptr)
        title->SetChecked(checked);
}

void ZvCGCartoonTree::MakeCurrent(ZVCartoon* cartoon)
{
    m_tree->setCurrentItem(cartoon->GetTreeItem());
}

void ZvCGCartoonTree::SetDelayTime(ZVCartoon* cartoon, float seconds)
{
    if (ZVCartoonSetWidget* panel = cartoon->GetSetWidget())
        panel->SetDelayTime(seconds);
}

void ZvCGCartoonTree::SetDuration(ZVCartoon* cartoon, float seconds)
{
    if (ZVCartoonSetWidget* panel = cartoon->GetSetWidget())
        panel->SetDuration(seconds);
}

void ZvCGCartoonTree::DetachPanel(ZVCartoon* cartoon)
{
    if (ZVCartoonSetWidget* panel = cartoon->GetSetWidget())
        panel->DetachFromCartoon();
}
