/*
 * Gives a plain QTreeWidget one fixed dark look, with header and rows 30 pixels high and one
 * colour for hovered and selected rows alike.
 */
#include "ui/cg/ZVTreeWidget.h"

ZVTreeWidget::ZVTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setStyleSheet(QStringLiteral(
        "QTreeWidget{background-color:rgb(68,68,68);color:rgb(183,183,183);outline:0px;}"
        "QHeaderView::section{color:rgb(183,183,183);background-color:rgb(74,74,74);height:30px;"
        "border:none;border-bottom:1px solid rgb(20,20,20);}"
        "QTreeWidget::item{height:30px;margin-left:0px;padding:0px;border-bottom:1px solid rgb(20,20,20);}"
        "QTreeWidget::item:hover,QTreeWidget::item:selected{background-color:rgb(74,74,74);}"));
}
