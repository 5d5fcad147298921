// The main window's outputs with real peers: the live push of a service activity (service
// stand-in, nginx with its RTMP module, ffprobe on nginx's recording), two MP4 lines sharing one
// encoder, the audio-only recordings and their file names, the status bar texts, and the live
// table and combo box (recordings on their disks are in RecordingDisksTest).
#include "tests/mainwindow/OutputsFixture.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "mixing/ZVDelayChannel.h"
#include "output/ZvRecOutFilter.h"
#include "platform/ZvClock.h"
#include "service/PushCdnInfo.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tools/standin/ServiceStandIn.h"
#include "ui/channel/ZVChannel.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegExp>
#include <QSignalSpy>
#include <QTableWidget>

#include <cstring>

namespace {

using namespace outputstest;

// Login, start and stop run through the window against real peers. The ini settings come before
// Start() and the credentials before the login request; the activity must be listed before it can
// be chosen. What nginx recorded is probed at the end, once the stream is idle.
TEST_F(OutputsTest, LivePushOfAServiceActivityReachesNginxAndStopReleasesTheEncoder)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvstandin::ServiceStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    standIn.Service().AddAccount("abc", "pw-abc-1");
    // The URL made with an empty stream name loses its last character, so the base handed to the
    // service ends before it.
    standIn.Service().SetAddressBases(nginx.RtmpUrl("live", "").chopped(1), QStringLiteral("http://127.0.0.1/live"));
    standIn.Service().SetCdnLines(QStringLiteral("127.0.0.1"),
                                  {{QStringLiteral("本地线路"), nginx.RtmpUrl("live", "cdn")}});
    zvstandin::StandInActivity activity;
    activity.name = QStringLiteral("开幕式");
    // The activity began a minute ago and ends in an hour, so the start falls inside its time
    // span; the next test covers a start before it.
    activity.startTime = QDateTime::currentMSecsSinceEpoch() - 60000;
    activity.endTime = QDateTime::currentMSecsSinceEpoch() + 3600000;
    const quint64 id = standIn.Service().AddActivity(activity);
    const QString ini = m_program.FilePath("config.ini");
    WriteIniValue(ini, "config", "service_host", standIn.HostPort());
    WriteIniValue(ini, "config", "service_ca_file", standIn.CaFile());

    ZVCorvanta& w = Start();
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetAccount("abc");
    session->SetPassword("pw-abc-1");
    session->SetAutoLogin(true);  // what the login dialog's button sets
    // The request is raised last: account, password and auto-login are then in place when the
    // session sees it.
    session->SetLoginRequested(true);

    // After the login the activity table and the CDN lines fill.
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.ui.liveListTabTableWidget->rowCount() == 1; }, 20000));
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 0)->text(), activity.name);
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 3)->text(), QStringLiteral("未直播"));
    // The combo box tells activities apart by name and id joined with a hyphen, such as "晚会-5";
    // this text is also what selects the activity below.
    const QString label = activity.name + "-" + QString::number(id);
    // Entry 0 is the "选择活动" placeholder, so the first activity stands at index 1 although it is
    // row 0 of the table.
    EXPECT_EQ(w.ui.selectLiveComboBox->itemText(1), label);
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            // The session may be filling the list while the test polls it, so its size is read
            // under the list's mutex.
            std::lock_guard<std::mutex> lock(session->cdnListMutex);
            return session->cdnList.size() == 1;
        },
        10000));
    // The push-line page exists from start-up: it picks the only line without being opened.
    ASSERT_TRUE(zvtest::WaitFor([&] { return session->GetCdnName() == QStringLiteral("本地线路"); }, 10000));

    w.ui.selectLiveComboBox->setCurrentText(label);
    // It must be in place before the click, because the encoder dialog opens during the start and
    // the running state is checked as soon as the click returns.
    DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        ClickOk(d);
    });
    // Set up before the first click so that it catches both the start and the stop; exactly two
    // signals are expected at the end.
    QSignalSpy live(&w, &ZVCorvanta::signalLive);
    zvtest::MessageBoxAnswerer boxes;
    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(w.m_bLiveRunning) << boxes.Texts().join('|').toStdString();
    EXPECT_TRUE(boxes.Texts().isEmpty());
    // Going on air announces the chosen activity to the service session.
    ASSERT_TRUE(zvtest::WaitFor([&] { return session->IsActivityLive(); }, 10000));
    Activity onAir;
    session->GetActivity(onAir);
    EXPECT_EQ(onAir.id, id);
    // The stream name is "act" followed by the activity id, so id 7 would publish "act7". nginx's
    // file names begin with it too, which is how the recording is found below.
    const QString stream = QStringLiteral("act%1").arg(id);
    // One second is fed before waiting for nginx to report the stream, and three more once it is
    // publishing, so the recording has something to probe.
    FeedProgramme(1.0);
    ASSERT_TRUE(nginx.WaitForPublishing("live", stream, 20000));
    FeedProgramme(3.0);
    // Taken while the push runs, because the checks after the stop need it to show that no
    // reference is left and the encoder has stopped.
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].pushEncoder;
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(w.ui.selectLiveComboBox->isEnabled());

    w.ui.m_pStartLiveButton->click();
    EXPECT_FALSE(w.m_bLiveRunning);
    // The push was the sole user of this encoder, so one stop takes the count to 0 and the encoder
    // must stop with it.
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 0);
    EXPECT_FALSE(encoder->IsRunning());
    EXPECT_EQ(w.ui.liveTimeLabel->text(), QStringLiteral("00:00:00"));
    ASSERT_EQ(live.count(), 2);
    EXPECT_TRUE(live.at(0).at(0).toBool());
    EXPECT_FALSE(live.at(1).at(0).toBool());
    // Stopping the push withdraws the announcement.
    EXPECT_TRUE(zvtest::WaitFor([&] { return !session->IsActivityLive(); }, 10000));
    // The recording is looked up after nginx has gone idle on this stream, so that the file is no
    // longer being written when ffprobe reads it.
    ASSERT_TRUE(nginx.WaitForIdle("live", stream, 10000));

    QString recording;
    for (const QString& file : nginx.RecordedFiles())
        if (QFileInfo(file).fileName().startsWith(stream))
            recording = file;
    ASSERT_FALSE(recording.isEmpty());
    zvtest::FfprobeReader probe(recording);
    EXPECT_EQ(probe.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac"));
}

// Two starts are refused for different reasons: first no activity is chosen, then the chosen one
// has not begun. Neither may leave the window live or hold an encoder, yet the encoder picked in
// the dialog stays in the output record.
TEST_F(OutputsTest, RefusalsOfALiveStartWithdrawTheAnnouncementAndLeaveTheChosenEncoder)
{
    ZVCorvanta& w = Start();
    ActivityEvents::CReadyActivityOutputInfo list;
    Activity later;
    later.id = 5;
    later.name = QStringLiteral("晚会");
    // The start lies 60 seconds ahead, so the second StartLive() is turned down with "直播未开始".
    later.startTime = quint64(QDateTime::currentMSecsSinceEpoch() + 60000);
    later.endTime = later.startTime + 3600000;
    later.isLive = 2;
    list.activityList << later;
    w.slotsReadyActivityList(list);
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 3), nullptr);  // "isLive" 2: no state cell

    QList<bool> announced;
    // The lambda writes to a local list, so the connection is cut by hand before that list goes
    // out of scope; the event manager is not owned by this test.
    auto c = QObject::connect(EventManager::instance(), &EventManager::inputSendActivity,
                              [&](const ActivityEvents::SendActivityInfo& i) { announced << i.bStart; });
    DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(1);
        ClickOk(d);
    });
    zvtest::MessageBoxAnswerer boxes;
    w.StartLive();  // "选择活动" is selected
    w.ui.selectLiveComboBox->setCurrentText(QStringLiteral("晚会-5"));
    w.StartLive();
    QObject::disconnect(c);
    // The boxes appear in the order of the two starts, one for each refusal.
    EXPECT_EQ(boxes.Texts(), (QStringList{"未选择活动，请选择活动后开始直播", "直播未开始"}));
    // Both starts together give a single pair: the announcement and its withdrawal. A start that
    // left its announcement standing would lack the false.
    EXPECT_EQ(announced, (QList<bool>{true, false}));
    EXPECT_FALSE(w.m_bLiveRunning);
    const std::vector<ZvEncoderConfig> records = CopyOutputRecords(ZvProjectModel::Instance());
    ASSERT_FALSE(records.empty());
    // Row 1 of the dialog is setting "2". The choice is kept although the start failed, while the
    // count by name shows that no reference was left behind.
    EXPECT_EQ(records[0].pushSetting.codername, QStringLiteral("2"));
    EXPECT_EQ(main_configuration()->GetRefCountByName(QStringLiteral("2")), 0);
}

TEST_F(OutputsTest, TwoMp4LinesShareOneEncoderThatStopsAfterBothRelease)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    // One folder is nested and has a Chinese name, the other is plain, so both sorts of path are
    // written to.
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("line1/主码流"));
    SetRecordLine(1, QStringLiteral("2"), media.FilePath("line2"));
    QSignalSpy record(&w, &ZVCorvanta::signalRecord);
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].mp4Encoder;
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(w.m_outputs.lines[1].mp4Encoder, encoder);
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 2);
    FeedProgramme(3.0);
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            // Three seconds at 25 pictures a second are 75 pictures, so more than 25 packets on
            // each line proves that both files are being fed. This has to be read before the stop,
            // which sets the outputs to null.
            return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25 &&
                   w.m_outputs.lines[1].mp4Output->WrittenVideoPackets() > 25 &&
                   w.m_outputs.lines[1].mp4Output->WrittenAudioPackets() > 10;
        },
        20000));
    w.ui.m_pStartRecordingPushButton->click();
    EXPECT_FALSE(w.m_bRecording);
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 0);
    EXPECT_FALSE(encoder->IsRunning());
    EXPECT_EQ(w.m_outputs.lines[0].mp4Output, nullptr);
    EXPECT_EQ(record.count(), 2);
    // Sharing the encoder must not merge the files: each folder gets exactly one, with video and
    // sound. The width of 960 comes from the encoder setting, as the programme itself is 1280
    // wide.
    for (const char* folder : {"line1/主码流", "line2"}) {
        const QStringList files = QDir(media.FilePath(folder)).entryList({"*.mp4"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << folder;
        zvtest::FfprobeReader probe(media.FilePath(folder) + "/" + files.at(0));
        EXPECT_EQ(probe.Video().codec, QStringLiteral("h264")) << folder;
        EXPECT_EQ(probe.Video().width, 960) << folder;
        EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac")) << folder;
    }
}

// The recording-status window, opened from its button, follows a real recording: each line's
// row turns on with the size and folder of the file being written, and off again at the stop.
TEST_F(OutputsTest, RecordingStatusWindowFollowsARealRecording)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("主码流"));
    SetRecordLine(1, QStringLiteral("2"), media.FilePath("sub"));
    // The window is opened before the recording starts, so the rows have to change while it is
    // already showing.
    w.ui.m_recordingMsgPushButton->click();
    ZVMP4OutputConfigDlg* status = w.m_pMP4OutputConfigDlg;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->parentWidget(), &w);
    QTableWidget* table = status->MP4OutputConfigTableWidget;
    // A cell without an item reads as an empty string, so a missing cell fails the comparison
    // instead of being dereferenced.
    auto cell = [table](int row, int column) {
        return table->item(row, column) ? table->item(row, column)->text() : QString();
    };
    EXPECT_EQ(cell(0, 1), QStringLiteral("关闭"));

    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    // No wait stands between the click and these checks: the rows must have changed by the time
    // the click returns.
    EXPECT_EQ(cell(0, 1), QStringLiteral("开启"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("开启"));
    FeedProgramme(2.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25; }, 20000));
    w.ui.m_pStartRecordingPushButton->click();
    EXPECT_EQ(cell(0, 1), QStringLiteral("关闭"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("关闭"));

    // Size and folder are read after the stop, so the rows must keep them even though their state
    // is back to "关闭".
    const struct { int row; const char* folder; } lines[] = {{0, "主码流"}, {1, "sub"}};
    for (const auto& line : lines) {
        // The folder shown holds the file written; the size shown is the file's.
        const QString folder = cell(line.row, 3);
        // Both paths go through QDir, so the same folder written in two ways still compares equal.
        // An empty cell would give the current directory and fail here.
        EXPECT_EQ(QDir(folder).absolutePath(), QDir(media.FilePath(line.folder)).absolutePath()) << line.folder;
        const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << line.folder;
        zvtest::FfprobeReader probe(folder + "/" + files.at(0));
        EXPECT_EQ(cell(line.row, 2), QStringLiteral("%1 X %2").arg(probe.Video().width).arg(probe.Video().height))
            << line.folder;
        // Without this, a probe that found no video could match a cell showing "0 X 0".
        EXPECT_GT(probe.Video().width, 0);
    }
}

// Each stretch is fed in its own grey: 40 before the delay, 120 during it and 200 after it. The
// decoded file can therefore show which stretch a picture came from, that the order was kept, and
// that the end was not cut off.
TEST_F(OutputsTest, RunningRecordingFollowsTheDelayOnAndOffAndEndsWithTheLastPictureFed)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("rec"));
    // The delay is given in milliseconds and set before recording starts; the button further down
    // is what switches it on.
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 1000, QString());
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].mp4Encoder;
    ASSERT_NE(encoder, nullptr);
    // The name of the encoder's filter shows where the recording is attached: it is listed after
    // "player-0" for the direct programme and after "input-6" for the delayed one. It must move
    // between them and not hang on both.
    const QString name = encoder->GetFilter()->GetName();
    EXPECT_TRUE(NextNames("player-0").contains(name));
    FeedProgramme(2.0, 1280, 720, 40);

    // Delay on: the running recording takes the delayed programme, which comes out a second late.
    w.ui.m_pDelayButton->click();
    ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
    EXPECT_FALSE(NextNames("player-0").contains(name));
    EXPECT_TRUE(NextNames("input-6").contains(name));
    ZvRecOutFilter* file = w.m_outputs.lines[0].mp4Output;
    // The wait below counts from here, so packets written before the switch cannot satisfy it;
    // more than 25 new ones have to arrive through the delay.
    const int beforeDelay = int(file->WrittenVideoPackets());
    FeedProgramme(3.0, 1280, 720, 120);
    EXPECT_TRUE(zvtest::WaitFor([&] { return int(file->WrittenVideoPackets()) > beforeDelay + 25; }, 10000));

    // Delay off: back on the programme player; a start now would be fed from there too.
    w.ui.m_pDelayButton->click();
    EXPECT_TRUE(NextNames("player-0").contains(name));
    EXPECT_FALSE(NextNames("input-6").contains(name));
    FeedProgramme(2.0, 1280, 720, 200);

    w.ui.m_pStartRecordingPushButton->click();
    EXPECT_FALSE(w.m_bRecording);
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 0);
    EXPECT_FALSE(encoder->IsRunning());
    // After the stop the encoder must also be unlinked from the player, or later programme
    // pictures would still be delivered to it.
    EXPECT_FALSE(NextNames("player-0").contains(name));
    const QStringList files = QDir(media.FilePath("rec")).entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString path = media.FilePath("rec") + "/" + files.at(0);
    zvtest::FfprobeReader probe(path);
    EXPECT_EQ(probe.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac"));

    // The three stretches in order, and the file ends with the last picture fed.
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(path, 1000, QSize(64, 36));
    ASSERT_FALSE(pictures.isEmpty());
    QList<int> stretches;
    int last = 0;  // pictures of the last stretch
    for (const QImage& picture : pictures) {
        // Pixel (32, 18) is the centre of the 64 by 36 picture. The limits 80 and 160 lie midway
        // between the fed greys, so small coding errors do not matter: a decoded 117 still counts
        // as 120.
        const int grey = qRed(picture.pixel(32, 18));
        const int level = grey < 80 ? 40 : grey < 160 ? 120 : 200;
        // A change of level opens a new stretch and restarts the count, so `last` ends as the
        // length of the final stretch. A picture out of order would add a fourth entry and fail
        // the comparison below.
        if (stretches.isEmpty() || stretches.last() != level) {
            stretches << level;
            last = 0;
        }
        ++last;
    }
    EXPECT_EQ(stretches, (QList<int>{40, 120, 200}));
    // The tolerance of 12 allows for lossy coding and colour conversion.
    EXPECT_NEAR(qRed(pictures.last().pixel(32, 18)), 200, 12);
    // The last feed was 2.0 seconds at 25 pictures a second, which makes 50.
    EXPECT_EQ(last, 50);  // every picture fed after the delay, the encoder's tail included
}

// The cases share one window and run in order, so each starts from the state the one before it
// left. The first relies on there being no recording line yet, and the second adds one.
TEST_F(OutputsTest, OutputControlsTellTheLampsOnEveryStartStopAndRefusal)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    struct Case {
        const char* name;
        // Every signal in the table carries one bool, so a single pointer type lets the spy attach
        // to whichever signal the case is about.
        void (ZVCorvanta::*signal)(bool);
        std::function<void()> act;
        QList<bool> told;
    };
    const std::vector<Case> cases = {
        {"recording refused without a recording line", &ZVCorvanta::signalRecord,
         [&] { w.ui.m_pStartRecordingPushButton->click(); }, {false}},
        {"recording started and stopped", &ZVCorvanta::signalRecord,
         [&] {
             // The line is set up inside the action and not with the table, because the first case
             // needs it to be absent.
             SetRecordLine(0, QStringLiteral("2"), media.FilePath("lamp"));
             w.ui.m_pStartRecordingPushButton->click();
             w.ui.m_pStartRecordingPushButton->click();
         },
         {true, false}},
        {"live refused without an activity", &ZVCorvanta::signalLive,
         [&] {
             DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
                 d->ChooseRow(0);
                 ClickOk(d);
             });
             w.StartLive();
         },
         {false}},
        {"sound card refused without a device: the button goes back off at once", &ZVCorvanta::signalSoundCard,
         [&] {
             // The refusal happens inside setChecked(): the button is already unchecked when the
             // call returns, and the lamp is told false without a true before it.
             w.ui.m_PGMAudioButton->setChecked(true);
             EXPECT_FALSE(w.ui.m_PGMAudioButton->isChecked());
         },
         {false}},
        {"DeckLink output on and off", &ZVCorvanta::signalSDI,
         [&] {
             // The same slot switches on and off, so two calls give true and then false.
             w.SlotHDMIFromKeyboard();
             w.SlotHDMIFromKeyboard();
         },
         {true, false}},
        {"display output refused while no cell is laid out, reset from the big screen", &ZVCorvanta::signalGraphics,
         [&] {
             // The refused start and the reset each tell the lamp false, even though it was not
             // on.
             w.SlotMultiShowFromKeyboard();
             w.SlotsRestBigScreenButton();
         },
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The spy is made anew for each case, so signals from earlier cases are not counted.
        QSignalSpy spy(&w, c.signal);
        zvtest::MessageBoxAnswerer boxes;
        c.act();
        QList<bool> told;
        for (const QList<QVariant>& call : spy)
            told << call.at(0).toBool();
        EXPECT_EQ(told, c.told);
    }
}

// Starting a push that already runs reports success but must leave the count at 1. With a second
// share taken, the single stop below would leave the encoder running at 1.
TEST_F(OutputsTest, SecondPushStartTakesNoSecondShareOfTheEncoder)
{
    ZVCorvanta& w = Start();
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    // The records are changed on a copy and put back as a whole, which sets the push target
    // directly without a service login or a dialog.
    std::vector<ZvEncoderConfig> records = CopyOutputRecords(ZvProjectModel::Instance());
    ASSERT_FALSE(records.empty());
    records[0].pushSetting.codername = QStringLiteral("2");
    records[0].pushSetting.bEnableA = records[0].pushSetting.bEnableB = true;
    records[0].pushSetting.target = nginx.RtmpUrl("live", "twice");
    ReplaceOutputRecords(ZvProjectModel::Instance(), records);
    ASSERT_TRUE(w.StartUniqueName(QStringLiteral("rtmp")));
    ASSERT_TRUE(w.StartUniqueName(QStringLiteral("rtmp")));
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].pushEncoder;
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 1);
    w.StopUniqueName(QStringLiteral("rtmp"));
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 0);
    EXPECT_FALSE(encoder->IsRunning());
}

// The programme asks for the sound card that the guest output already holds. The start must be
// refused with a message, and the stop that follows must not send a stop event for a device that
// got no start event.
TEST_F(OutputsTest, RefusedSoundCardStartSendsNoStopForADeviceNeverStarted)
{
    ZVCorvanta& w = Start();
    w.m_outputs.pgmSoundDevice = QStringLiteral("Studio Out");
    main_configuration()->guestSoundCardName = QStringLiteral("Studio Out");
    // Both catchers exist before the start attempt, so an event sent during the refusal would be
    // counted too.
    Catch<OutputEvents::SoundCardStop> stops(&EventManager::inputSoundCardStop);
    Catch<OutputEvents::SoundCardStart> starts(&EventManager::inputSoundCardStart);
    {
        zvtest::MessageBoxAnswerer boxes;
        EXPECT_FALSE(w.StartUniqueName(QStringLiteral("audio")));
        EXPECT_EQ(boxes.Texts(), QStringList{"选择的声卡输出设备正被使用...."});
    }
    w.StopUniqueName(QStringLiteral("audio"));
    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(stops.count(), 0);
    // A refused start must not leave the device name claimed for the programme.
    EXPECT_TRUE(main_configuration()->programSoundCardName.isEmpty());
    // The guest name was set by hand on the configuration, so it is cleared by hand to keep the
    // device free for later tests.
    main_configuration()->guestSoundCardName.clear();
}

TEST_F(OutputsTest, AudioRecordingsAreNamedByChannelAndFormat)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    for (const char* format : {"aac", "mp3"}) {
        {
            // The lock covers just the two settings and is released before StartAudioRecord(), so
            // the start does not run with the project mutex held by this thread.
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(media.FilePath(format));
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        // The start takes its channel from this button, so "通道2" here decides both the subfolder
        // "2" and the file's ending "_3".
        w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道2"));
        w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道2"));
        ASSERT_TRUE(w.StartAudioRecord()) << format;
        // aac and mp3 have different types, so both are cast to their common base for the
        // conditional to give one pointer.
        ZvFilter* writer = QLatin1String(format) == QLatin1String("aac") ? static_cast<ZvFilter*>(w.m_outputs.aac)
                                                                        : static_cast<ZvFilter*>(w.m_outputs.mp3);
        ASSERT_NE(writer, nullptr);
        EXPECT_FALSE(w.ui.m_selectAudioRecordPushButton->isEnabled());
        // Two seconds of tone, as channel 2's player would release it from now on.
        const uint32_t played = platform::timeGetTime();
        for (int i = 0; i < 100; ++i) {
            // A block of 960 samples at 48000 Hz lasts 20 ms. Block 50 thus begins at sample 48000
            // and is stamped 1000 ms after the first, keeping samples and clock in step.
            ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, i * 960, 960, played + uint32_t(i * 20), 8000);
            writer->InputData(pcm);
        }
        // The stop closes the recording before the file is probed. It also clears the writer's
        // pointer in the outputs, so `writer` must not be used from here on.
        w.StopAudioRecord();
        EXPECT_EQ(w.m_outputs.aac, nullptr);
        EXPECT_EQ(w.m_outputs.mp3, nullptr);
        const QDir sub(media.FilePath(format) + "/2");
        const QStringList files = sub.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << format;
        // The name is fourteen digits, then an underscore, the channel number plus one and the
        // format, so channel 2 gives "_3.aac" or "_3.mp3".
        EXPECT_TRUE(QRegExp(QStringLiteral("\\d{14}_3\\.") + format).exactMatch(files.at(0))) << files.at(0).toStdString();
        zvtest::FfprobeReader probe(sub.filePath(files.at(0)));
        // Wrapping one side in a QByteArray compares the characters; two plain char pointers would
        // compare addresses.
        EXPECT_EQ(probe.Audio().codec, QLatin1String(format == QByteArray("aac") ? "aac" : "mp3"));
        EXPECT_EQ(probe.Audio().sampleRate, 48000);
    }
}

// A project that names no folder records beside the program: the audio of a channel into
// "record/audio/<channel>", the programme into "mp4/主码流"; the folders are made when needed and
// the notice line says where the file goes.
TEST_F(OutputsTest, EmptyRecordingFoldersMeanFoldersUnderTheProgramFolder)
{
    ZVCorvanta& w = Start();
    {
        // The path is emptied explicitly, so the result does not depend on what the loaded project
        // holds.
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(QString());
        ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat("mp3");
    }
    SetRecordLine(0, QStringLiteral("2"), QString());
    struct Case {
        const char* name;
        std::function<void()> start;
        std::function<void()> feed;
        std::function<void()> stop;
        QString folder;   // below the program folder
        QString notice;
        QString file;     // pattern of the one file written there
    };
    const Case cases[] = {
        {"channel audio",
         [&] {
             // Channel 1 is used here, hence the folder "record/audio/1" and a file ending in
             // "_2.mp3".
             w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道1"));
             w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道1"));
             ASSERT_TRUE(w.StartAudioRecord());
         },
         [&] {
             const uint32_t played = platform::timeGetTime();
             for (int i = 0; i < 50; ++i) {
                 ZvFrameHolder pcm =
                     zvtest::TonePcm(1000, 48000, 2, i * 960, 960, played + uint32_t(i * 20), 8000);
                 w.m_outputs.mp3->InputData(pcm);
             }
         },
         [&] { w.StopAudioRecord(); }, QStringLiteral("record/audio/1"), QStringLiteral("音频录制文件保存在："),
         // Channel n's files end in n + 1, as the channels' own recordings do.
         QStringLiteral("\\d{14}_2\\.mp3")},
        {"programme",
         [&] {
             w.ui.m_pStartRecordingPushButton->click();
             ASSERT_TRUE(w.m_bRecording);
         },
         [&] {
             FeedProgramme(2.0);
             // The stop comes right after this step, so it waits for more than 25 of the 50 fed
             // pictures to be written.
             ASSERT_TRUE(zvtest::WaitFor(
                 [&] { return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25; }, 20000));
         },
         [&] { w.ui.m_pStartRecordingPushButton->click(); }, QStringLiteral("mp4/主码流"),
         QStringLiteral("视频录制文件保存在："), QStringLiteral("\\d{14}-1\\.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_program.FilePath(c.folder);
        // The folder must be absent beforehand; otherwise finding it after the start would not
        // show that the start made it.
        ASSERT_FALSE(QFileInfo::exists(folder));
        c.start();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        // The notice must be the prefix followed by the full folder path and nothing else.
        EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), c.notice + folder);
        c.feed();
        c.stop();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegExp(c.file).exactMatch(files.at(0))) << files.at(0).toStdString();
    }
}

// The notice of where a recording's files go stays on the notice line while it records and leaves
// with it when its button stops it, the line's pill too; a notice told after it is left where it is.
TEST_F(OutputsTest, ARecordingsFolderNoticeLeavesTheNoticeLineWithTheRecording)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    // The order of this list is what `kind` indexes: 0 is the programme, 1 is aac and 2 is mp3.
    const std::vector<RecordingKind> kinds = RecordingKinds();
    struct Case {
        size_t kind;  // programme, aac, mp3
        QString notice;
        QPushButton* button;
        bool toldAfter;
    };
    const QString later = QStringLiteral("推流1已连接：rtmp://example/live");
    const Case cases[] = {
        {0, QStringLiteral("视频录制文件保存在："), w.ui.m_pStartRecordingPushButton, false},
        {0, QStringLiteral("视频录制文件保存在："), w.ui.m_pStartRecordingPushButton, true},
        {1, QStringLiteral("音频录制文件保存在："), w.ui.m_pStartAudioRecordingPushButton, false},
        {2, QStringLiteral("音频录制文件保存在："), w.ui.m_pStartAudioRecordingPushButton, true},
    };
    int row = 0;
    for (const Case& c : cases) {
        const RecordingKind& kind = kinds[c.kind];
        SCOPED_TRACE(std::string(kind.name) + (c.toldAfter ? ", another notice after it" : ""));
        // Each row records into a numbered folder of its own, "0" to "3", so no case meets files
        // from another.
        const QString folder = media.FilePath(QString::number(row++));
        kind.start(folder);
        ASSERT_TRUE(kind.running());
        const QString shown = w.ui.m_pbNotifyMsg->text();
        EXPECT_TRUE(shown.startsWith(c.notice)) << shown.toStdString();
        EXPECT_FALSE(w.ui.m_pbNotifyMsg->isHidden());
        EXPECT_FALSE(w.ui.label_10->isHidden());
        // This replaces the recording's notice while it still runs. The stop may then clear just
        // its own text and has to leave this one standing.
        if (c.toldAfter)
            emit EventManager::instance()->NotifyMsg(later, 0);
        kind.feed();
        // The sound kinds are started by the fixture, which also sets the recording flag, so this
        // click acts as the stop for them as well.
        c.button->click();
        ASSERT_FALSE(kind.running());
        EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), c.toldAfter ? later : QString());
        // An empty notice line leaves no empty pill behind.
        EXPECT_EQ(w.ui.m_pbNotifyMsg->isHidden(), !c.toldAfter);
        EXPECT_EQ(w.ui.label_10->isHidden(), !c.toldAfter);
    }
}

TEST_F(OutputsTest, StatusTextsTable)
{
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. At 360000 seconds the hours grow to three
    // digits instead of wrapping.
    for (auto [seconds, text] : {std::make_pair(3725, "01:02:05"), std::make_pair(59, "00:00:59"),
                                 std::make_pair(360000, "100:00:00")})
        EXPECT_EQ(ZvStatusTexts::Elapsed(seconds), QString(text));
    // The percentage is cut and not rounded, so 0.699 shows 69%. The high-load text begins at
    // exactly 0.7.
    for (auto [fraction, text] : {std::make_pair(0.699, "69%(正常)"), std::make_pair(0.7, "70%(负载过高)"),
                                  std::make_pair(0.0, "0%(正常)")})
        EXPECT_EQ(ZvStatusTexts::CpuLoad(fraction), QString::fromUtf8(text));
    // Values are in megabytes and stay so up to and including 1024; above that they are divided by
    // 1024 with one decimal, so 1025 gives 1.0G and 10752 gives 10.5G.
    for (auto [free, text] : {std::make_pair(512, "512M"), std::make_pair(1024, "1024M"), std::make_pair(1025, "1.0G"),
                              std::make_pair(10752, "10.5G"), std::make_pair(0, "0M")})
        EXPECT_EQ(ZvStatusTexts::FreeSpace(free), QString(text));
    // The rate is shown with six significant digits, so 850.25 appears in full and 1234567 turns
    // into exponent form. The flag adds the network warning.
    EXPECT_EQ(ZvStatusTexts::PushRate(850.25, false), QStringLiteral("850.25 kbps"));
    EXPECT_EQ(ZvStatusTexts::PushRate(1234567.0, true), QStringLiteral("1.23457e+06 kbps(网络异常)"));
}

TEST_F(OutputsTest, StatusTickShowsRunTimesDelayClockDiskAndRate)
{
    ZVCorvanta& w = Start();
    // The clock is widened to a signed 64-bit value, so subtracting the run times cannot wrap
    // around as it would in 32 unsigned bits.
    const qint64 now = qint64(platform::timeGetTime());
    // The probe answers 10752 for whatever path it is asked, which fixes the disk text at "10.5G";
    // TearDown removes it again.
    ZVCorvanta::SetFreeSpaceProbeForTesting([](const QString&) { return 10752; });
    QList<qlonglong> delayed;
    auto c = QObject::connect(EventManager::instance(), &EventManager::NotifyDealyChannel,
                              [&](qlonglong s) { delayed << s; });
    // 65.5 s of live push and 60.5 s of recording (half a second keeps the whole seconds steady).
    w.m_outputs.liveStart = now - 65500;
    w.m_outputs.videoRecordStart = now - 60500;
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 10000, QString());
    w.UpdateSysteminfo();  // delay play unchecked: no delayed clock
    // Qt ignores setChecked() on a button that is not checkable, so this line has to come first.
    w.ui.m_pDelayButton->setCheckable(true);
    w.ui.m_pDelayButton->setChecked(true);
    w.UpdateSysteminfo();
    QObject::disconnect(c);
    w.ui.m_pDelayButton->setChecked(false);
    // The delayed clock is the live time less the delay: 65.5 s minus 10 s is 55.5 s, told as 55.
    // One entry proves that the first tick, with the button unchecked, told nothing.
    EXPECT_EQ(delayed, QList<qlonglong>{55});
    EXPECT_EQ(w.ui.liveTimeLabel->text(), QStringLiteral("00:01:05"));
    EXPECT_EQ(w.ui.m_recordingTimeLabel->text(), QStringLiteral("00:01:00"));
    EXPECT_EQ(w.ui.m_labSpace->text(), QStringLiteral("10.5G"));
    // The load depends on the machine, so the test checks the form of the text and not its value.
    EXPECT_TRUE(w.ui.cpuUtilizationRateLabel->text().contains(QStringLiteral("%(")));

    const QString normal = w.ui.uploadRateLabel->styleSheet();
    const QString before = w.ui.uploadRateLabel->text();
    // A speed reported with 3 as its second argument must leave the label alone; the same call
    // with 1 updates it.
    w.slotsoutputGetRtmpSpeed(900.0, 3);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), before);
    w.SlotLostDataWarning(true);
    w.slotsoutputGetRtmpSpeed(850.25, 1);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), QStringLiteral("850.25 kbps(网络异常)"));
    EXPECT_TRUE(w.ui.uploadRateLabel->styleSheet().contains("red"));
    // Clearing the warning restores the style at once, while the text loses its suffix with the
    // next reported speed.
    w.SlotLostDataWarning(false);
    EXPECT_EQ(w.ui.uploadRateLabel->styleSheet(), normal);
    w.slotsoutputGetRtmpSpeed(850.25, 1);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), QStringLiteral("850.25 kbps"));
    // The start times were set by hand without any output running, so they are put back before
    // TearDown destroys the window.
    w.m_outputs.liveStart = -1;
    w.m_outputs.videoRecordStart = -1;
}

TEST_F(OutputsTest, UserDefinedEntriesAndTableDoubleClick)
{
    ZVCorvanta& w = Start();
    {
        DialogAnswerer<ZVUserDefineLiveDlg> typed([](ZVUserDefineLiveDlg* d) {
            d->m_LineRtmpUser->setText("u");
            d->m_LineRtmpPwd->setText("p");
            d->m_LineRtmpPushName->setText(QStringLiteral("同名"));
            // The blanks around the address are deliberate input: the stored entry must hold it
            // trimmed.
            d->m_LineRtmpPushAddr->setText("  rtmp://127.0.0.1/live/own  ");
            d->m_pbApply->click();
        });
        w.SlotUserDefineFlowConfig();
    }
    ActivityEvents::CReadyActivityOutputInfo list;
    // Activity 7 shares its name with the user's own entry, and 8 shares its name with the copy
    // added as 9. These two clashes are what the double clicks below depend on.
    for (quint64 id : {7, 8}) {
        Activity a;
        a.id = id;
        a.name = id == 7 ? QStringLiteral("同名") : QStringLiteral("发布会");
        list.activityList << a;
    }
    Activity again = list.activityList.at(1);
    again.id = 9;
    list.activityList << again;
    w.slotsReadyActivityList(list);
    // Three activities and one user entry make four rows, with the user entry last. The combo box
    // has one more because of its placeholder.
    ASSERT_EQ(w.ui.liveListTabTableWidget->rowCount(), 4);
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(3, 3)->text(), QStringLiteral("自定义推流直播"));
    EXPECT_EQ(w.ui.selectLiveComboBox->count(), 5);
    ASSERT_EQ(w.m_outputs.userEntries.size(), 1);
    EXPECT_EQ(w.m_outputs.userEntries.at(0).address, QStringLiteral("rtmp://127.0.0.1/live/own"));

    QList<quint64> asked;
    auto c = QObject::connect(EventManager::instance(), &EventManager::inputSimpleActivity,
                              [&](const CSimpleActivityInfo& i) { asked << i.id; });
    {
        // Same name as an activity: the entry's dialog opens, no request; cancelling keeps the entry.
        DialogAnswerer<ZVUserDefineLiveDlg> cancel([](ZVUserDefineLiveDlg* d) { d->reject(); });
        // Row 0 is activity 7, but its name matches the user entry, so the entry's dialog opens
        // instead of a request being sent.
        w.slotDoubleClicked(0, 2);
        EXPECT_EQ(cancel.Count(), 1);
    }
    w.slotDoubleClicked(1, 0);  // two activities named "发布会": the later one
    w.slotDoubleClicked(4, 0);  // below the last row
    QObject::disconnect(c);
    // Of the three double clicks just the one on row 1 may ask, and with id 9, not 8: the lookup
    // goes by name and the later activity wins.
    EXPECT_EQ(asked, QList<quint64>{9});
    // The cancelled dialog must not have changed or removed the entry.
    EXPECT_EQ(w.m_outputs.userEntries.at(0).user, QStringLiteral("u"));
}

} // namespace
