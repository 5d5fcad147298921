#pragma once
// ZVCGChannelChildWidget: the CG setting page of a channel item: its channel number and the
// crop margins in per cent, with a list and add / delete / clean buttons. Only the form: the
// CG items are not wired to it yet and nothing opens it.
//
// GUI thread only.
#include <QWidget>

#include <array>

class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class ZVCGChannelChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGChannelChildWidget(QWidget* parent);
    ~ZVCGChannelChildWidget() override;

    // The form. The margins are lineEdit (left), lineEdit_3 (top), lineEdit_2 (right) and
    // lineEdit_4 (bottom).
    QLabel* label = nullptr;
    QComboBox* channelIDComboBox = nullptr;
    QGroupBox* groupBox = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLineEdit* lineEdit_2 = nullptr;
    QLineEdit* lineEdit_3 = nullptr;
    QLineEdit* lineEdit_4 = nullptr;
    QPushButton* addPushButton = nullptr;
    QPushButton* deletePushButton = nullptr;
    QPushButton* cleanPushButton = nullptr;
    QListWidget* listWidget = nullptr;

private:
    void BuildCrop();
    // One margin: caption, field and "%" unit in row `row`, column `column` of the grid.
    QLineEdit* AddMargin(QGridLayout* grid, int row, int column, const char* captionName, const QString& text,
                         const char* fieldName, const char* unitName);
};
