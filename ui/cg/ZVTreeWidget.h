#pragma once
// ZVTreeWidget: the console's styled tree, used for a layer's animation panels.
// GUI thread only.
#include <QTreeWidget>

class ZVTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit ZVTreeWidget(QWidget* parent = nullptr);
};
