#pragma once
// ZVLiveActivityMsgDlg: information on a running live activity, "活动直播信息": the RTMP output's
// state, connection count and data rate, and the activity's playback and push addresses. The
// form shows sample values only; nothing fills it yet. The close button closes it.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZVLiveActivityMsgDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVLiveActivityMsgDlg(QWidget* parent = nullptr);
    ~ZVLiveActivityMsgDlg() override;

private:
    struct Row
    {
        const char* layout;
        const char* caption;
        const char* value;
        const char* captionText;
        const char* valueText;
    };

    void BuildForm();
    QWidget* BuildTitleBar();
    QGroupBox* BuildGroup(const char* name, const char* title, const char* outerLayout, const char* innerLayout,
                          int captionWidth, const QList<Row>& rows);

    QPushButton* liveActivityMsgDlgClosePushButton = nullptr;
};
