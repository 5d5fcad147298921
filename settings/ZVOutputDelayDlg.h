#pragma once
// ZVOutputDelayDlg: the monitor window of the delayed output: the delayed programme picture on a
// 600 x 450 surface (GetVideoWidget, handed to the delay channel, which draws on it) and above it
// the delayed output's running time "hh:mm:ss" from the event bus (NotifyDealyChannel, whole
// seconds; zero or less shows 00:00:00, the hours grow past two digits). Fixed size, frameless;
// its close button only hides it, so the picture keeps being drawn. The main window makes it once
// and must keep it alive as long as the delay channel draws on the surface.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QMetaObject>

class QLabel;
class QPushButton;
class QSlider;
class QWidget;

class ZVOutputDelayDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVOutputDelayDlg(QWidget* parent = nullptr);
    ~ZVOutputDelayDlg() override;

    QWidget* GetVideoWidget() const { return widget; }
    // The running time shown for `seconds`.
    static QString TimeText(long long seconds);

    // The form.
    QWidget* outputDelayDlgChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* outputDelayDlgClosePushButton = nullptr;
    QLabel* timeLabel = nullptr;
    QSlider* leftVerticalSlider = nullptr;
    QWidget* widget = nullptr;
    QSlider* rightVerticalSlider = nullptr;

public slots:
    void slotsNotifyDealyChannel(const long long& seconds);

private:
    void BuildForm();
    void BuildPicture(class QVBoxLayout* into);

    QMetaObject::Connection m_link;
};
