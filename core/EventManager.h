#pragma once
// EventManager: the process-wide signal bus. Channel strips, dialogs and the main
// window emit requests on it (open a source, set a volume, start a transition,
// start an output, log in); media filters, the service client and widgets that
// connected to it receive them, and media filters report progress and levels
// back. Senders and receivers never know each other.
//
// Usage:
//     connect(EventManager::instance(), &EventManager::inputChangeVolume,
//             this, &ZvAudioMixFilter::SlotsChangeVolume);
//     emit EventManager::instance()->inputChangeVolume(record);
//
// Payload records live in core/events/<Namespace>Events.h (the Activity record in
// core/events/Activity.h). This header only declares them, so include the payload header
// wherever a record is built or read.
//
// Delivery: connections use Qt's automatic type. A receiver living in the emitting
// thread is called inside the emit; a receiver living in another thread (an object
// moved to its own QThread, or a main-thread object receiving an emit from a media
// worker) gets a queued call in its own thread, with each argument copied through
// its meta-type. The constructor registers the payload records by name for that.
// The records of SelectPgm, SelectPvm, FileChange, SetAudioBalance,
// AddClockFilter, DeleteClockFilter, BeginLiveInfo, TimeType, the two guest-link
// request kinds, QList<QString> and std::vector<ZvEncoderConfig>& are not
// registered: signals carrying them work over direct connections only (a queued
// call is refused by Qt with a warning and never reaches the receiver).
//
// Thread safety: any thread may emit; the bus holds no state of its own and Qt
// guards its connection lists. instance() is safe to call from any thread; the
// first call creates the bus under a mutex, and the bus belongs to the application's
// thread whichever thread made it. After the bus has been destroyed at
// process exit instance() returns null and nothing may emit any more.
#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

class QByteArray;
class QUuid;
struct Activity;
struct ZvEncoderConfig;
struct CMulitListInfo;
struct CSimpleActivityInfo;
struct CCreateActivityInfo;
struct CUpdateActivityInfo;

// Enumerations with a fixed underlying type, defined by their owners
// (core/events/DblmRequestKinds.h for the guest-link request kinds).
enum E_DBLM_REQ_TYPE : int;
enum E_DBLM_RTMP_TYPE : int;
enum TimeType : int;

namespace InputEvents {
struct FileOpen;
struct FilePlayTime;
struct FileClose;
struct FilePause;
struct FilePlaySpeed;
struct FileSeek;
struct FileSeekTimesTamp;
struct FileNext10Second;
struct FilePrev10Second;
struct FileNextOneFrame;
struct FilePrevOneFrame;
struct DeviceOpen;
struct BlackMagicOpen;
struct DeviceClose;
struct CChangeSizeInfo;
struct ImageOpen;
struct ImageClose;
struct UrlOperateParam;
struct VideoDeinterlace;
struct ZvRmoteInfo;
struct ZvAPPConnectInfo;
struct CLoaclCGInfo;
struct SelectPgm;
struct SelectPvm;
struct FileChange;
}  // namespace InputEvents

namespace SoundConsoleEvents {
struct ChangeVolume;
struct SetMixAudio;
struct SetLeftAudioVolume;
struct SetRightAudioVolume;
struct SetAudioCopy;
struct ChannelVolume;
struct SetAudioBalance;
}  // namespace SoundConsoleEvents

namespace CutEffectEvents {
struct DeleteFilter;
struct SetLevel;
struct SetSmallImage;
}  // namespace CutEffectEvents

namespace CutControlEvents {
struct HardCut;
struct AutoCutStart;
struct AutoCutStop;
struct DelayOpen;
struct DelayClose;
struct FrontDelay;
}  // namespace CutControlEvents

namespace FlySceneEvents {
struct AddTitleFilter;
struct DeleteTitleFilter;
struct AddLogoFilter;
struct DeleteLogoFilter;
struct CFontInfo;
struct AddClockFilter;
struct DeleteClockFilter;
}  // namespace FlySceneEvents

namespace OutputEvents {
struct DisplayCardStop;
struct SoundCardStart;
struct SoundCardStop;
struct EncodeStauts;
struct MP4EncodeInfo;
struct RtmpConnectInfo;
}  // namespace OutputEvents

namespace PlayControlEvents {
struct GetControlType;
struct SetControlType;
struct PlayControl;
}  // namespace PlayControlEvents

namespace VersionEvents {
struct struCheckVersion;
struct struDownloadProgress;
}  // namespace VersionEvents

namespace LoginEvents {
struct struLogin;
}  // namespace LoginEvents

namespace ActivityEvents {
struct SendActivityInfo;
struct CReadyActivityOutputInfo;
struct CReadyPrivateActivityInfo;
struct CMulitListOutputInfo;
struct CSimpleActivityOutputInfo;
struct CCreateActivityOutputInfo;
struct CUpdateActivityOutputInfo;
struct BeginLiveInfo;
}  // namespace ActivityEvents

class EventManager : public QObject {
    Q_OBJECT

public:
    // The bus, created on the first call; null once it has been destroyed at exit.
    static EventManager* instance();
    // True once the bus has been destroyed at process exit.
    static bool isDestroyed();

signals:
    // Requests and reports whose names start with "input".
    void inputChangeVolume(const SoundConsoleEvents::ChangeVolume&);
    void inputSetMixAudio(const SoundConsoleEvents::SetMixAudio&);
    void inputAGC(qlonglong nMixIndex, bool bAGC);
    void inputSetHardCut(const CutControlEvents::HardCut&);
    void inputAutoCutStart(const CutControlEvents::AutoCutStart&);
    void inputAutoCutStop(const CutControlEvents::AutoCutStop&);
    void inputDisplayCardStop(const OutputEvents::DisplayCardStop&);
    void inputSoundCardStart(const OutputEvents::SoundCardStart&);
    void inputSoundCardStop(const OutputEvents::SoundCardStop&);
    void inputMP4EncodeStauts(const OutputEvents::EncodeStauts&);
    void inputRTMPEncodeStauts(const OutputEvents::EncodeStauts&);
    void inputMP4EncodeInfo(const OutputEvents::MP4EncodeInfo&);
    void inputRtmpConnectInfo(const OutputEvents::RtmpConnectInfo&);
    void inputUpDateRecentFile();
    void inputSetChannelType(const PlayControlEvents::SetControlType&);
    void inputOpenLastRecentFile();
    void inputOpenFile();
    void inputNewFile();
    void inputCloseProject();
    void inputCompeleteVersionCheck(const VersionEvents::struCheckVersion&);
    void inputBeginDownload(const QString&);
    void inputDownloadProgressInJavaServer(const VersionEvents::struDownloadProgress&);
    void inputFinishedDownloadInServer(bool);
    void inputLogin(const LoginEvents::struLogin&);
    void inputLoginStatus(int iStatus);
    void inputLoginName(const QString& strName);
    void inputSendActivity(const ActivityEvents::SendActivityInfo&);
    void inputGetActivity(bool);
    void inputStopActivity(int iIndex);
    void inputCheckoutActivity();
    void inputActivityInfo();
    void inputReadyActivityList();
    void inputCDNTest();
    void inputShowCDNName();
    void inputUpdateCDNName();
    void inputUpdateCDNRate(const QString& strName, double dbRate);
    void inputReadyPrivateActivityList();
    void inputMulitActivityList(const CMulitListInfo&);
    void inputSimpleActivity(const CSimpleActivityInfo&);
    void inputCreateActivity(const CCreateActivityInfo&);
    void inputUpdateActivity(const CUpdateActivityInfo&);
    void inputExitProject();
    void inputCloseSocketAndReconnect();
    void inputEncoderChange(std::vector<ZvEncoderConfig>&);
    void inputPVMCGSend(const QByteArray& page, const QUuid& id);
    void inputPGMCGSend(const QByteArray& page, const QUuid& id);
    void inputPVMCGCancle(const QUuid&);
    void inputPGMCGCancle(const QUuid&);
    void inputPGMCGClear();
    void inputRemoteLogin();
    void InputChannelVolume(const SoundConsoleEvents::ChannelVolume&);
    // A linked guest's gain in the guest mix (nChannel holds the guest id); see signalUpdateGuestAudio.
    void InputGuestVolume(const SoundConsoleEvents::ChannelVolume&);
    void InputLocalCGInfo(const InputEvents::CLoaclCGInfo&);
    void InputAutoCutEnd();
    void inputPlayProcess(qlonglong nChannel, qlonglong nPosition, qlonglong nDuration);
    void inputChangeSize(const InputEvents::CChangeSizeInfo&);
    void inputChangeEncoder();
    void inputGetAllApp(qlonglong);
    void inputUpdateLiveInfo(qlonglong);
    void inputListChange(int);
    void inputUpdateActivityInfo(const Activity&);
    void inputClearAllDDRInfo();
    void inputSetUI();

    // Part of the interface, not used by the program today.
    void inputInitChannel(int);
    void inputSelectPgm(const InputEvents::SelectPgm&);
    void inputSelectPvm(const InputEvents::SelectPvm&);
    void inputImageOpen(const InputEvents::ImageOpen&);
    void inputImageClose(const InputEvents::ImageClose&);
    void inputFileOpen(const InputEvents::FileOpen&);
    void inputFileClose(const InputEvents::FileClose&);
    void inputFilePlayTime(const InputEvents::FilePlayTime&);
    void inputFilePause(const InputEvents::FilePause&);
    void inputFilePlaySpeed(const InputEvents::FilePlaySpeed&);
    void inputFileSeek(const InputEvents::FileSeek&);
    void inputFileSeekTimesTamp(const InputEvents::FileSeekTimesTamp&);
    void inputFileNext10Second(const InputEvents::FileNext10Second&);
    void inputFilePrev10Second(const InputEvents::FilePrev10Second&);
    void inputFileNextOneFrame(const InputEvents::FileNextOneFrame&);
    void inputFilePrevOneFrame(const InputEvents::FilePrevOneFrame&);
    void inputUrlOpen(const InputEvents::UrlOperateParam&);
    void inputAudioUrlOpen(const InputEvents::UrlOperateParam&);
    void inputPrivateUrlOpen(const InputEvents::UrlOperateParam&);
    void inputUrlClose(const InputEvents::UrlOperateParam&);
    void inputAudioUrlClose(const InputEvents::UrlOperateParam&);
    void inputPrivateUrlClose(const InputEvents::UrlOperateParam&);
    void inputDeviceOpen(const InputEvents::DeviceOpen&);
    void inputBlackMagicOpen(const InputEvents::BlackMagicOpen&);
    void inputDeviceClose(const InputEvents::DeviceClose&);
    void inputVideoDeinterlace(const InputEvents::VideoDeinterlace&);
    void inputSetLevel(const CutEffectEvents::SetLevel&);
    void InputSetPIPPosX(const CutEffectEvents::SetSmallImage&);
    void InputSetPIPPosY(const CutEffectEvents::SetSmallImage&);
    void InputSetPIPSize(const CutEffectEvents::SetSmallImage&);
    void inputSetSmallImage(const CutEffectEvents::SetSmallImage&);
    void inputDeleteFilter(const CutEffectEvents::DeleteFilter&);
    void inputSetLeftAudioVolume(const SoundConsoleEvents::SetLeftAudioVolume&);
    void inputSetRightAudioVolume(const SoundConsoleEvents::SetRightAudioVolume&);
    void inputSetAudioCpoy(const SoundConsoleEvents::SetAudioCopy&);
    void inputSetAudioBalance(const SoundConsoleEvents::SetAudioBalance&);
    void inputAddTitleFilter(const FlySceneEvents::AddTitleFilter&);
    void inputDeleteTitleFilter(const FlySceneEvents::DeleteTitleFilter&);
    void inputAddLogoFilter(const FlySceneEvents::AddLogoFilter&);
    void inputDeleteLogoFilter(const FlySceneEvents::DeleteLogoFilter&);
    void inputEncodeStauts(const OutputEvents::EncodeStauts&);
    void inputDelayOpen(const CutControlEvents::DelayOpen&);
    void inputDelayClose(const CutControlEvents::DelayClose&);
    void inputFrontDelay(const CutControlEvents::FrontDelay&);
    void inputDelayEncodeOpen();
    void inputDelayEncodeClose();
    void inputSelectPVM(int);
    void inputSelectPGM(int);
    void inputUnSelect(int);
    void inputTimePGM(int);
    void inputTimeRealTime(long);
    void inputStopTimePGM();
    void inputGetChannelType(const PlayControlEvents::GetControlType&);
    void inputAddClockFilter(const FlySceneEvents::AddClockFilter&);
    void inputDeleteClockFilter(const FlySceneEvents::DeleteClockFilter&);
    void inputNotifyClockFilter();
    void inputNotifyTimeType(TimeType);
    void inputNotifyFontType(const FlySceneEvents::CFontInfo&);
    void inputUpdateHostName();
    void inputShowHostName();
    void inputGetRtmpSpeed(int);
    void inputFilePlayEnd(int, const QString&);
    void inputDelayCut(int);
    void inputDelayClickClose();
    void inputCloseAllOutPut();
    void inputChannelRecordStart();
    void inputChannelRecordStop(const QString&);
    void inputAllChannelRecordStop();
    void inputAllChannelRecordStart();
    void inputPlayAudio(int, bool);

    // Results of the live-activity requests.
    void outputReadyActivityList(const ActivityEvents::CReadyActivityOutputInfo&);
    void outputReadyPrivateActivityList(const ActivityEvents::CReadyPrivateActivityInfo&);
    void outputMulitActivityList(const ActivityEvents::CMulitListOutputInfo&);
    void outputSimpleActivity(const ActivityEvents::CSimpleActivityOutputInfo&);
    void outputCreateActivity(const ActivityEvents::CCreateActivityOutputInfo&);
    void outputUpdateActivity(const ActivityEvents::CUpdateActivityOutputInfo&);
    void outputGetRtmpSpeed(double dSpeedKbps, int nIndex);

    // Notifications.
    void NotifyMsg(const QString& strMsg, int nType);
    // A notice of type 0 that no longer holds (what it told of is gone): the notice line stops
    // showing it, if it still does.
    void NotifyMsgWithdrawn(const QString& strMsg);
    void NotifyDBCancle();
    void NotifyDZCancle(qlonglong);
    void NotifyFollow(bool);
    void NotifyReloadUrl(qlonglong);
    void NotifyReaplace();
    void NotifyDDR(qlonglong, bool, int);
    void NotifyChannel(qlonglong, bool);
    void NotifyDealyChannel(qlonglong);
    void NotifyDDRPlayFileName(qlonglong, const QString&, int);
    void NotifyChannelVol(qlonglong nChannel, double dLeft, double dRight);
    void NotifySlider(bool);
    void NotifyCloseAppConnect(qlonglong);
    void NotifyNameChange(qlonglong, const QString&);
    void NotifyMixAudioClearData(qlonglong nIndex, qlonglong nChannel);
    // Channel nChannel's source was replaced, did not open or was closed: the pictures it brought
    // so far belong to a source the channel no longer has, and nothing may show them again.
    void NotifyChannelSourceChanged(qlonglong nChannel);
    void NotifyApps(qlonglong nGuestId, const QString& strName, bool bOnline);
    void NotifyKeyMattingParam(int, double);
    void NotifyPIPSetUPDlgShow(int x, int y, bool bshow);
    void NotifyPIPValueChange(int Type);
    void NotifyPIPPublish(bool);
    void NotifyPGMChanged(bool bChanged);

    // Part of the interface, not used by the program today.
    void NotifyHardReaplace();
    void NotifyOpenXmlFile(int, int, int, const QString&);

    // Refresh requests.
    void UpdateEncodeStauts();
    void UpdateChannelStatus();
    void UpdatePlayList(qlonglong nChannel, const QList<QString>& playList, const PlayControlEvents::SetControlType& type);

    // Clip player, guest links, control keyboard and remote titles.
    void signalChannelPlayStatus(const PlayControlEvents::PlayControl&);
    void signalDDRSeletctFile(qlonglong, const QString&);
    void signalAppExit(uint64_t nGuestId);
    void signalAppOn(const InputEvents::ZvRmoteInfo&);
    void signalAppAccpetConnection(const InputEvents::ZvAPPConnectInfo&);
    void signalDBRequest(uint64_t nGuestId, E_DBLM_REQ_TYPE eRequest, E_DBLM_RTMP_TYPE eFeed, const QString& strText);
    void signalSetAllApp();
    void signalUpdateActivityInfo();
    void signalUpdateChannelAudio(qlonglong nId, bool bFlag);
    // A linked guest's local monitor on or off. Guest ids come from the service and may equal a
    // channel's or a mix's number, so guests have their own event, not signalUpdateChannelAudio.
    void signalUpdateGuestAudio(qlonglong nGuestId, bool bOn);
    void signalUpdateChannelOutAudio(qlonglong, bool);
    void signalMonitor(int, bool);
    void SignalCGNewConnect(const QString&);
    void SignalCGDelConnect(const QString&);
    void SignalSignalAddCG(const QString&, const QByteArray&);
    void SignalSignalDelCG(const QString&, const QString&);
    void SignalClearAllCG();

    // Part of the interface, not used by the program today.
    void signalUrlPlayOrPause(const InputEvents::UrlOperateParam&);
    void signalChannelCloseSource(int);
    void signalGetNextFile(int, bool, const QString&);
    void signalChannelOpenSource(int, const QString&, const QString&);
    void signalChannelVideoChange(const InputEvents::FileChange&);
    void signalChannelCloseSourceFromCtrlWnd(int);
    void signalChannelFileListDlg(int&);
    void signalBeginLive(const ActivityEvents::BeginLiveInfo&);
    void signalStopLive();

    // Other requests.
    void UrlCloseAll();
    void stopDownload(bool);
    void setLoginDlgEnable(bool);
    void setBtnText(const QString&);
    void SetBlackScreen(const QString& strPath, int nKind);
    void LoginErrorMsg(const QString&);
    void BeginLostData(bool);
    void ChangeABCDText(int, int, const QString&);

    // Part of the interface, not used by the program today.
    void StopFromPlayControlWindow(int);
    void PlayOrPauseFromPlayControlWindow(const PlayControlEvents::PlayControl&);
    void PlayOrPauseFromPlayControlWindowEx(const PlayControlEvents::PlayControl&);

private:
    EventManager();
    ~EventManager() override;
    static void destroyAtExit();
    Q_DISABLE_COPY(EventManager)
};
