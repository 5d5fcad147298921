#pragma once
// ZVRouteSetDlg: the route chooser for live pushing. A table of push routes (name, speed-test
// score, a choice picker), where the last speed test was taken, and "开始测速" / "取消". Until
// the routes come from the live platform the table holds ten placeholder rows and the buttons
// do nothing.
//
// GUI thread only.
#include <QWidget>

class QLabel;
class QPushButton;
class QTableWidget;

class ZVRouteSetDlg : public QWidget
{
    Q_OBJECT

public:
    explicit ZVRouteSetDlg(QWidget* parent = nullptr);

private:
    void BuildForm();
    void SetUpTable();
    void FillPlaceholderRows();

    QTableWidget* routeTableWidget = nullptr;
    QLabel* lastTestLocationLabel = nullptr;
    QPushButton* routeSetTabConfirmPushButton = nullptr;
    QPushButton* routeSetTabCancelPushButton = nullptr;
};
