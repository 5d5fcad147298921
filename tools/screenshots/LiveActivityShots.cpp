/*
 * Builds four windows of the live-activity part from fixed demonstration values. One invented
 * activity serves two of them: the information dialog receives it directly, while the push panel
 * finds it through the ZvJavaGlobal session. The push panel is then brought to a running state by
 * calling its slots by hand, with no encoder or server involved.
 */
#include "tools/screenshots/LiveActivityShots.h"

#include "core/events/Activity.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZvCheckVersionDlg.h"
#include "ui/guest/ZvActivityInfoDlg.h"
#include "ui/guest/ZvCreateActivityDlg.h"
#include "ui/guest/ZvRtmpLiveInfo.h"

#include <QDateTime>
#include <QLineEdit>

namespace {

// Times are milliseconds since the epoch. The start is built from local time, so it reads 14:00 in
// whatever time zone the machine uses.
Activity PressLaunch()
{
    Activity a;
    a.id = 1024;
    a.name = QStringLiteral("新品发布会");
    const qint64 start = QDateTime(QDate(2027, 3, 18), QTime(14, 0)).toMSecsSinceEpoch();
    a.startTime = quint64(start);
    a.endTime = quint64(start + 2 * 3600 * 1000);
    // 74 hours after the start, 266,400,000 ms, which is three days after the two-hour activity
    // ends. The product is computed as int, which holds up to about 24 days in milliseconds.
    a.recordExpire = quint64(start + (3 * 24 + 2) * 3600 * 1000);
    a.state = 1;
    a.urlGroup.pushUrl = QStringLiteral("rtmp://push.live.example/live/act1024?auth=••••••");
    a.urlGroup.rtmpUrl = QStringLiteral("rtmp://play.live.example/live/act1024");
    a.urlGroup.hdlUrl = QStringLiteral("http://play.live.example/live/act1024.flv");
    a.urlGroup.hlsUrl = QStringLiteral("http://play.live.example/live/act1024.m3u8");
    a.urlGroup.recordUrl = QStringLiteral("http://vod.live.example/record/act1024.m3u8");
    a.urlGroup.iframeUrl = QStringLiteral("http://www.live.example/embed/1024");
    return a;
}

} // namespace

std::unique_ptr<QWidget> CreateActivityShot()
{
    auto dialog = std::make_unique<ZvCreateActivityDlg>();
    dialog->setFixedSize(320, 350);
    dialog->findChild<QLineEdit*>(QStringLiteral("m_pActivityName"))->setText(QStringLiteral("春季新品发布会"));
    return dialog;
}

std::unique_ptr<QWidget> ActivityInfoShot()
{
    auto dialog = std::make_unique<ZvActivityInfoDlg>();
    dialog->SetActivityInfo(PressLaunch());
    return dialog;
}

std::unique_ptr<QWidget> LivePushInfoShot()
{
    Activity a = PressLaunch();
    // Stored before the panel is constructed, since the panel is not handed the activity.
    ZvJavaGlobal::instance()->SetActivity(a);
    auto panel = std::make_unique<ZvRtmpLiveInfo>();
    panel->slotsEncodeStauts({0, false, true, QStringLiteral("x264 1080p")});
    panel->slotsRtmpConnectInfo({0, 1, 52428800});
    panel->slotsoutputGetRtmpSpeed(2985.4, 0);
    return panel;
}

std::unique_ptr<QWidget> UpdateDownloadShot()
{
    auto dialog = std::make_unique<ZvCheckVersionDlg>();
    dialog->SetDlgInfo(QStringLiteral("5.2.0.1"), QStringLiteral("5.3.0.0"), QStringLiteral("5.2.0.1"),
                       QStringLiteral("https://updates.example/ZVCorvanta-5.3.0.0.run"),
                       QStringLiteral("新增调度消息记录；修复录制文件名问题。"), false);
    dialog->completeDownload();
    // 31457280 of 52428800 puts the progress at 60 percent.
    dialog->replayDownloadProgress({31457280, 52428800});
    return dialog;
}
