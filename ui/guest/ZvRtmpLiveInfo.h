#pragma once
// ZvRtmpLiveInfo: "活动直播信息", the non-modal panel on the live push of the current activity:
// whether the RTMP output runs, how often it connected, its send rate, and six addresses of the
// activity (push, RTMP watch, HDL, HLS, recording HLS, web page), each copied to the clipboard by
// a click. It follows the event bus: the RTMP output's status (running shows the session's
// current activity, stopped blanks everything), its connection count and rate, and fresh play
// addresses, which it takes only while a live push runs. Closing only hides it.
//
// GUI thread only; the bus signals from the output and service threads arrive queued.
#include "core/events/Activity.h"
#include "core/events/OutputEvents.h"
#include "shell/ZVBaseDlg.h"

#include <QList>

class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

class ZvRtmpLiveInfo : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvRtmpLiveInfo(QWidget* parent = nullptr);
    ~ZvRtmpLiveInfo() override;

    void ClearInfo();
    void ShowActivityUrls();
    void ResetInfo();

public slots:
    void slotsEncodeStauts(const OutputEvents::EncodeStauts& status);
    void slotsRtmpConnectInfo(const OutputEvents::RtmpConnectInfo& info);
    void slotsoutputGetRtmpSpeed(const double& kbps, int index);
    void CopyUrlToClipboard();
    void slotsinputUpdateActivityInfo(const Activity& activity);

private:
    void BuildForm();
    QGroupBox* MakeGroup(const QString& name, const QString& title, QVBoxLayout** rows);
    QLabel* AddValueRow(QGroupBox* group, QVBoxLayout* rows, const char* captionName, const char* caption,
                        const char* valueName, const char* value);
    QPushButton* AddAddressRow(QGroupBox* group, QVBoxLayout* rows, const char* captionName, const char* caption,
                               const char* buttonName, bool wide);
    void ShowUrls(const ActivityUrlGroup& urls, bool withPushAndWatch);

    QLabel* m_pRTMPStauts = nullptr;
    QLabel* m_pstConnectCount = nullptr;
    QLabel* m_pstSpeed = nullptr;
    QPushButton* m_pushButtonHDL = nullptr;
    QPushButton* m_pushButtonHLS = nullptr;
    QPushButton* m_pushButtonHLS2_2 = nullptr;
    QPushButton* m_pushButtonWeb = nullptr;
    QPushButton* m_pushButtonWeb_3 = nullptr;
    QPushButton* m_pushButtonWeb_4 = nullptr;
    QList<QMetaObject::Connection> m_busConnections;
};
