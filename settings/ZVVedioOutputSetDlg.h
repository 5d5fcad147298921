#pragma once
// ZVVedioOutputSetDlg: the small frameless form "视频输出设置": an output picture size, typed into
// two fields or picked from a menu of 36 common resolutions, and a frame rate from 10 to 60 in
// steps of 5. The console does not open it yet and nothing reads its fields; a new instance
// starts at 1280 x 720 and 10.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVVedioOutputSetDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVVedioOutputSetDlg(QWidget* parent = nullptr);
    ~ZVVedioOutputSetDlg() override;

    // The resolution menu's entries in menu order ("160 x 120 (4:3)" ... "1920 x 1080 (16:9)").
    static const QStringList& ResolutionEntries();

    // The form.
    QWidget* vedioOutputSetDlgChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* vedioOutputSetDlgClosePushButton = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* resolutionRatioWidthLineEdit = nullptr;
    QLabel* label_4 = nullptr;
    QLineEdit* resolutionRatioHeightLineEdit = nullptr;
    QPushButton* resolutionRatioSelectPushButton = nullptr;
    QLabel* label_3 = nullptr;
    QComboBox* frameRateComboBox = nullptr;

public slots:
    // Shows the resolution menu under the button and copies the chosen width and height into
    // the two fields; dismissing the menu keeps the fields as they are.
    void resolutionRatioSelectSlot();

private:
    QHBoxLayout* BuildSizeRow();
    QHBoxLayout* BuildRateRow();
    QLineEdit* SizeField(const char* name, const QString& text);
};
