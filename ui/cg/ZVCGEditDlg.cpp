/*
 * Lets the user pick a text layer of one page from a tree and edit its words. SetPage fills the
 * tree and shows a blank pane; a click on a layer row reads the layer index from the row's second
 * cell and loads that layer into the editor widget. The editor answers with signals carrying the
 * index, and the slots use it to find the layer or its word history in the current page. The page
 * pointer is only borrowed, so SetPage has to be given another page or null before the page is
 * destroyed.
 */
#include "ui/cg/ZVCGEditDlg.h"

#include "cg/ZVCG.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCGWord.h"
#include "ui/cg/ZVCGFileChildWidget.h"
#include "ui/cg/ZVLuboCG.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int kTextLayer = 2;

// Gives null for a null page, a page without a CG, an index that yields no layer and a layer of
// another type, so callers need a single check. The type test guards the cast, because static_cast
// does not verify the object.
ZVCGWord* TextLayer(ZVLuboCG* page, int layerIndex)
{
    if (!page || !page->pCG)
        return nullptr;
    ZVCGSubItem* layer = page->pCG->SelectItemByIndex(layerIndex);
    return layer && layer->GetType() == kTextLayer ? static_cast<ZVCGWord*>(layer) : nullptr;
}

} // namespace

ZVCGEditDlg::ZVCGEditDlg(QWidget* parent)
    : ZVBaseDlg(parent)
{
    // Has to run first, because the connects below use the widgets it creates.
    BuildForm();
    connect(m_pFileChildWidget, &ZVCGFileChildWidget::signalChangeTxt, this, &ZVCGEditDlg::slotItemWordChanged);
    connect(m_pFileChildWidget, &ZVCGFileChildWidget::signalWordHistoryOperation, this,
            &ZVCGEditDlg::slotWordHistoryOperation);
    connect(m_pFileChildWidget, &ZVCGFileChildWidget::signalWordHistoryClear, this,
            &ZVCGEditDlg::slotWordHistoryClear);
    connect(treeView, &QTreeView::clicked, this, &ZVCGEditDlg::slotItemClicked);
    connect(cgEditDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
}

void ZVCGEditDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVCGEditDlg"));
    setWindowTitle(QStringLiteral("ZVCGEditDlg"));
    resize(733, 500);
    setStyleSheet(QStringLiteral("QDialog#ZVCGEditDlg{background-color:#636363;border:1px groove #4d4d4d;}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    cgEditDlgChildWidget = new QWidget(this);
    cgEditDlgChildWidget->setObjectName(QStringLiteral("cgEditDlgChildWidget"));
    cgEditDlgChildWidget->setAttribute(Qt::WA_StyledBackground, true);
    cgEditDlgChildWidget->setStyleSheet(QStringLiteral("QWidget#cgEditDlgChildWidget{background-color:#535353;}"));
    auto* titleBar = new QHBoxLayout(cgEditDlgChildWidget);
    titleBar->setContentsMargins(14, 0, 14, 0);
    label = new QLabel(QStringLiteral("CG编辑"), cgEditDlgChildWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(32);
    label->setStyleSheet(QStringLiteral("color:white;font-size:12pt;"));
    titleBar->addWidget(label);
    titleBar->addStretch();
    cgEditDlgClosePushButton = new QPushButton(cgEditDlgChildWidget);
    cgEditDlgClosePushButton->setObjectName(QStringLiteral("cgEditDlgClosePushButton"));
    cgEditDlgClosePushButton->setFixedSize(26, 26);
    cgEditDlgClosePushButton->setStyleSheet(
        QStringLiteral("QPushButton{border:none;image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
                       "QPushButton:hover{image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"));
    titleBar->addWidget(cgEditDlgClosePushButton);
    column->addWidget(cgEditDlgChildWidget);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(12);
    treeView = new QTreeView(this);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setMaximumWidth(200);
    treeView->setFocusPolicy(Qt::NoFocus);
    treeView->setStyleSheet(QStringLiteral("QTreeView{background-color:#535353;color:white;border:none;}"));
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pModel = new QStandardItemModel(this);
    auto* header = new QStandardItem(QStringLiteral("组件名称"));
    header->setTextAlignment(Qt::AlignCenter);
    m_pModel->setHorizontalHeaderItem(0, header);
    m_pTextItem = new QStandardItem(QStringLiteral("文本"));
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(15);
    m_pTextItem->setFont(font);
    m_pModel->appendRow(m_pTextItem);
    treeView->setModel(m_pModel);
    treeView->header()->hide();
    body->addWidget(treeView);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Pane 0 is blank and pane 1 is the editor; SetPage and slotItemClicked rely on index 0 being
    // the blank one.
    stackedWidget->addWidget(new QWidget(stackedWidget));
    m_pFileChildWidget = new ZVCGFileChildWidget(stackedWidget);
    stackedWidget->addWidget(m_pFileChildWidget);
    body->addWidget(stackedWidget);
    column->addLayout(body);
}

void ZVCGEditDlg::SetPage(ZVLuboCG* page)
{
    m_pLuboCG = page;
    // Only the child rows go. The group item stays in the model, since m_pTextItem is used again
    // for the next page.
    m_pTextItem->removeRows(0, m_pTextItem->rowCount());
    if (page && page->pCG) {
        int n = 0;
        for (ZVCGSubItem* layer : page->pCG->GetItems()) {
            // Skipped before n is raised, so the numbers shown have no gaps: layers of types 2, 1,
            // 2 give rows numbered 1 and 2.
            if (layer->GetType() != kTextLayer)
                continue;
            auto* name = new QStandardItem(QStringLiteral("-%1、%2").arg(++n).arg(layer->GetLayerName()));
            // The number in the name is just a position among the text layers; the real layer
            // index travels in this second cell, where slotItemClicked reads it back.
            auto* index = new QStandardItem(QString::number(layer->GetLayerIndex()));
            m_pTextItem->appendRow({name, index});
        }
    }
    treeView->setColumnHidden(1, true);
    treeView->expandAll();
    // Hides the editor, which may still hold a layer of the page before, until a layer is clicked.
    stackedWidget->setCurrentIndex(0);
}

void ZVCGEditDlg::slotItemClicked(QModelIndex index)
{
    QStandardItem* item = m_pModel->itemFromIndex(index);
    // A top-level row has no parent item and stands for no layer, so a click on it leaves the pane
    // as it is.
    if (!item || !item->parent())
        return;
    if (item->parent()->text() == QStringLiteral("文本")) {
        ShowTextLayer(item->parent()->child(item->row(), 1)->text().toInt());
        stackedWidget->setCurrentWidget(m_pFileChildWidget);
    } else {
        stackedWidget->setCurrentIndex(0);
    }
}

void ZVCGEditDlg::ShowTextLayer(int layerIndex)
{
    ZVCGWord* word = TextLayer(m_pLuboCG, layerIndex);
    if (!word)
        return;
    m_pFileChildWidget->SetLayerIndex(word->GetLayerIndex());
    m_pFileChildWidget->SetText(word->GetText());
    // value() gives an empty list for a layer without history and adds no entry to the map.
    m_pFileChildWidget->SetHistory(m_pLuboCG->mapWordHistory.value(layerIndex));
}

void ZVCGEditDlg::slotItemWordChanged(int index, QString txt)
{
    // The layer is looked up anew by its index, so a word for a layer that can no longer be found
    // is dropped. Past this check m_pLuboCG is not null.
    ZVCGWord* word = TextLayer(m_pLuboCG, index);
    if (!word)
        return;
    word->SetText(txt);
    word->UpdateImage(); // the page's own picture, sent along as its thumbnail
    emit signalWordChanged(m_pLuboCG);
}

void ZVCGEditDlg::slotWordHistoryOperation(bool b, int index, QString txt)
{
    if (!m_pLuboCG)
        return;
    // operator[] creates an empty list on the first use of an index. removeOne below takes out a
    // single match, so a word stored twice keeps one copy.
    QStringList& words = m_pLuboCG->mapWordHistory[index];
    if (b)
        words.append(txt);
    else
        words.removeOne(txt);
}

void ZVCGEditDlg::slotWordHistoryClear(int index)
{
    if (m_pLuboCG)
        m_pLuboCG->mapWordHistory[index].clear();
}
