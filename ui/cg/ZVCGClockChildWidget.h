#pragma once
// ZVCGClockChildWidget: the CG setting page of preset clock formats: the format list, add /
// delete / clean buttons and a list. Only the form: nothing opens it yet.
//
// GUI thread only.
#include <QWidget>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class ZVCGClockChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGClockChildWidget(QWidget* parent);
    ~ZVCGClockChildWidget() override;

    // The form.
    QLabel* label = nullptr;
    QComboBox* formatComboBox = nullptr;
    QPushButton* addPushButton = nullptr;
    QPushButton* deletePushButton = nullptr;
    QPushButton* cleanPushButton = nullptr;
    QListWidget* listWidget = nullptr;
};
