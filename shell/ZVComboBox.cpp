/*
 * Applies a fixed style sheet and a list view to a combo box once, in the constructor; the sheet's
 * text is also available through a static function.
 */
#include "shell/ZVComboBox.h"

#include <QListView>

ZVComboBox::ZVComboBox(QWidget* parent) : QComboBox(parent)
{
    setStyleSheet(QString::fromUtf8(StyleSheet()));
    setView(new QListView());
}

ZVComboBox::~ZVComboBox() = default;

const char* ZVComboBox::StyleSheet()
{
    // Matching rules add up and the more specific selector wins: the last rule, bound to the
    // "type" property, overrides the plain QComboBox font, colour and border, for example with
    // 12px instead of 12pt.
    return "QComboBox{color:#ffffff;font:12pt \"宋体\";}"
           "QComboBox{background:transparent;border:none;}"
           "QComboBox:drop-down{subcontrol-origin:padding;subcontrol-position:top right;"
           "background:transparent;border:none;}"
           "QComboBox:down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
           "QComboBox QAbstractItemView{color:#000000;font:12pt \"宋体\";background:#ffffff;"
           "border:1px transparent;selection-background-color:#ff6420;outline:0px;}"
           "QComboBox QAbstractItemView::item{height:30px;}"
           "QComboBox QAbstractItemView::item:selected{background:#ff6420;}"
           "QComboBox[type=\"ZVPictureAndChannelSelectWidget_comboBox\"]{font:12px \"宋体\";min-width:108px;"
           "min-height:30px;border:1px solid rgb(95,95,95);border-radius:2px;color:rgb(160,160,160);"
           "background-color:rgb(53,53,53);}";
}
