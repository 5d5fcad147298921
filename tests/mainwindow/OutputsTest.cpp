// The main window's outputs with real peers: the live push of a service activity (service
// stand-in, nginx with its RTMP module, ffprobe on nginx's recording), two MP4 lines sharing one
// encoder, the audio-only recordings and their file names, the disk guards on injected free
// space, recordings on a small disk that fills, the status bar texts, and the live table and
// combo box.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "tests/support/EventCatch.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVDelayChannel.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZvRecordDiskGuard.h"
#include "output/ZvAACFilter.h"
#include "output/ZvMp3Filter.h"
#include "output/ZvRecOutFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvInstanceMutex.h"
#include "service/PushCdnInfo.h"
#include "service/ZvJavaGlobal.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tools/standin/ServiceStandIn.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegExp>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

template <typename T> using Catch = zvtest::EventCatch<T>;

template <typename T> using DialogAnswerer = zvtest::DialogAnswerer<T>;

using zvtest::FeedProgramme;

// The names of the filters `name` delivers to.
QStringList NextNames(const QString& name)
{
    QStringList names;
    if (ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(name))
        if (auto nexts = f->GetNextSnapshot())
            for (ZvFilter* next : *nexts)
                names << next->GetName();
    return names;
}

void ClickOk(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("确定"))
            button->click();
}

class OutputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
        servicetest::ResetSession();
    }
    void TearDown() override
    {
        ZVCorvanta::SetFreeSpaceProbeForTesting(nullptr);
        m_window.reset();
        servicetest::ResetSession();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    ZVCorvanta& Start()
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, m_program.FilePath("default.xml"));
        m_window->hide();
        m_window->InitChannels();
        return *m_window;
    }
    // Output record `line` records with setting `name` into `folder`.
    void SetRecordLine(size_t line, const QString& name, const QString& folder)
    {
        std::vector<ZvEncoderConfig> records = CopyOutputRecords(ZvProjectModel::Instance());
        records.resize(std::max(records.size(), line + 1));
        QList<ZvEncoderSetting> settings;
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->EncoderSettingsMutex());
            settings = ZvProjectModel::Instance()->GetEncoderSettings();
        }
        for (const ZvEncoderSetting& s : settings)
            if (s.codername == name)
                records[line].recordSetting = ZvEncoderSetting(s);
        records[line].recordSetting.bEnableA = records[line].recordSetting.bEnableB = true;
        records[line].recordSetting.target = folder;
        ReplaceOutputRecords(ZvProjectModel::Instance(), records);
    }

    // Channel 2's sound recording into `folder` as `format` ("aac", "mp3"), started as its button
    // starts it (channel 2 being empty here).
    void StartSoundRecording(const QString& folder, const char* format)
    {
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder);
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        m_window->ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道2"));
        m_window->ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道2"));
        m_window->m_bAudioRecording = m_window->StartAudioRecord();
    }
    // A second of tone into the running sound recording, as channel 2's input delivers it.
    void FeedSoundRecording()
    {
        ZvFilter* writer = m_window->m_outputs.aac ? static_cast<ZvFilter*>(m_window->m_outputs.aac)
                                                   : static_cast<ZvFilter*>(m_window->m_outputs.mp3);
        for (int i = 0; i < 50 && writer; ++i, m_soundSamples += 960) {
            ZvFrameHolder pcm =
                zvtest::TonePcm(1000, 48000, 2, m_soundSamples, 960, uint32_t(m_soundSamples / 48), 8000);
            writer->InputData(pcm);
        }
    }

    // A recording the disk tests run: how it starts into a folder, a second of what it records,
    // and whether it is shown as running.
    struct RecordingKind {
        const char* name;
        std::function<void(const QString&)> start;
        std::function<void()> feed;
        std::function<bool()> running;
    };
    // The programme recording (output line 0 with setting "2"), channel 2's sound as AAC and as MP3.
    std::vector<RecordingKind> RecordingKinds()
    {
        ZVCorvanta& w = *m_window;
        auto sound = [this](const char* format) {
            return RecordingKind{format, [this, format](const QString& folder) { StartSoundRecording(folder, format); },
                                 [this] { FeedSoundRecording(); }, [this] { return m_window->m_bAudioRecording; }};
        };
        const RecordingKind programme{"programme",
                                      [this, &w](const QString& folder) {
                                          zvtest::TakeProgrammeFeed();  // its first picture is the first one fed
                                          SetRecordLine(0, QStringLiteral("2"), folder);
                                          w.ui.m_pStartRecordingPushButton->click();
                                      },
                                      [] { FeedProgramme(1.0); }, [this] { return m_window->m_bRecording; }};
        return {programme, sound("aac"), sound("mp3")};
    }
    // Feeds a started recording a second at a time, for at most `seconds`, until it stops by
    // itself; true once it is no longer shown as running.
    static bool FeedUntilItStops(const RecordingKind& kind, int seconds)
    {
        for (int second = 0; second < seconds && kind.running(); ++second) {
            kind.feed();
            zvtest::WaitFor([&] { return !kind.running(); }, 100);
        }
        return zvtest::WaitFor([&] { return !kind.running(); }, 20000);
    }

    int64_t m_soundSamples = 0;
    zvtest::TempFolder m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvOutputsTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(OutputsTest, LivePushOfAServiceActivityReachesNginxAndStopReleasesTheEncoder)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvstandin::ServiceStandIn standIn;
    ASSERT_TRUE(standIn.Start());
    standIn.Service().AddAccount("abc", "pw-abc-1");
    standIn.Service().SetAddressBases(nginx.RtmpUrl("live", "").chopped(1), QStringLiteral("http://127.0.0.1/live"));
    standIn.Service().SetCdnLines(QStringLiteral("127.0.0.1"),
                                  {{QStringLiteral("本地线路"), nginx.RtmpUrl("live", "cdn")}});
    zvstandin::StandInActivity activity;
    activity.name = QStringLiteral("开幕式");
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
    session->SetLoginRequested(true);

    // After the login the activity table and the CDN lines fill.
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.ui.liveListTabTableWidget->rowCount() == 1; }, 20000));
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 0)->text(), activity.name);
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 3)->text(), QStringLiteral("未直播"));
    const QString label = activity.name + "-" + QString::number(id);
    EXPECT_EQ(w.ui.selectLiveComboBox->itemText(1), label);
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(session->cdnListMutex);
            return session->cdnList.size() == 1;
        },
        10000));
    // The push-line page exists from start-up: it picks the only line without being opened.
    ASSERT_TRUE(zvtest::WaitFor([&] { return session->GetCdnName() == QStringLiteral("本地线路"); }, 10000));

    w.ui.selectLiveComboBox->setCurrentText(label);
    DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        ClickOk(d);
    });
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
    const QString stream = QStringLiteral("act%1").arg(id);
    FeedProgramme(1.0);
    ASSERT_TRUE(nginx.WaitForPublishing("live", stream, 20000));
    FeedProgramme(3.0);
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].pushEncoder;
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(w.ui.selectLiveComboBox->isEnabled());

    w.ui.m_pStartLiveButton->click();
    EXPECT_FALSE(w.m_bLiveRunning);
    EXPECT_EQ(main_configuration()->GetRefCount(encoder), 0);
    EXPECT_FALSE(encoder->IsRunning());
    EXPECT_EQ(w.ui.liveTimeLabel->text(), QStringLiteral("00:00:00"));
    ASSERT_EQ(live.count(), 2);
    EXPECT_TRUE(live.at(0).at(0).toBool());
    EXPECT_FALSE(live.at(1).at(0).toBool());
    // Stopping the push withdraws the announcement.
    EXPECT_TRUE(zvtest::WaitFor([&] { return !session->IsActivityLive(); }, 10000));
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

TEST_F(OutputsTest, RefusalsOfALiveStartWithdrawTheAnnouncementAndLeaveTheChosenEncoder)
{
    ZVCorvanta& w = Start();
    ActivityEvents::CReadyActivityOutputInfo list;
    Activity later;
    later.id = 5;
    later.name = QStringLiteral("晚会");
    later.startTime = quint64(QDateTime::currentMSecsSinceEpoch() + 60000);
    later.endTime = later.startTime + 3600000;
    later.isLive = 2;
    list.activityList << later;
    w.slotsReadyActivityList(list);
    EXPECT_EQ(w.ui.liveListTabTableWidget->item(0, 3), nullptr);  // "isLive" 2: no state cell

    QList<bool> announced;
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
    EXPECT_EQ(boxes.Texts(), (QStringList{"未选择活动，请选择活动后开始直播", "直播未开始"}));
    EXPECT_EQ(announced, (QList<bool>{true, false}));
    EXPECT_FALSE(w.m_bLiveRunning);
    const std::vector<ZvEncoderConfig> records = CopyOutputRecords(ZvProjectModel::Instance());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records[0].pushSetting.codername, QStringLiteral("2"));
    EXPECT_EQ(main_configuration()->GetRefCountByName(QStringLiteral("2")), 0);
}

TEST_F(OutputsTest, TwoMp4LinesShareOneEncoderThatStopsAfterBothRelease)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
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
    w.ui.m_recordingMsgPushButton->click();
    ZVMP4OutputConfigDlg* status = w.m_pMP4OutputConfigDlg;
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isVisible());
    EXPECT_EQ(status->parentWidget(), &w);
    QTableWidget* table = status->MP4OutputConfigTableWidget;
    auto cell = [table](int row, int column) {
        return table->item(row, column) ? table->item(row, column)->text() : QString();
    };
    EXPECT_EQ(cell(0, 1), QStringLiteral("关闭"));

    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    EXPECT_EQ(cell(0, 1), QStringLiteral("开启"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("开启"));
    FeedProgramme(2.0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25; }, 20000));
    w.ui.m_pStartRecordingPushButton->click();
    EXPECT_EQ(cell(0, 1), QStringLiteral("关闭"));
    EXPECT_EQ(cell(1, 1), QStringLiteral("关闭"));

    const struct { int row; const char* folder; } lines[] = {{0, "主码流"}, {1, "sub"}};
    for (const auto& line : lines) {
        // The folder shown holds the file written; the size shown is the file's.
        const QString folder = cell(line.row, 3);
        EXPECT_EQ(QDir(folder).absolutePath(), QDir(media.FilePath(line.folder)).absolutePath()) << line.folder;
        const QStringList files = QDir(folder).entryList({"*.mp4"}, QDir::Files);
        ASSERT_EQ(files.size(), 1) << line.folder;
        zvtest::FfprobeReader probe(folder + "/" + files.at(0));
        EXPECT_EQ(cell(line.row, 2), QStringLiteral("%1 X %2").arg(probe.Video().width).arg(probe.Video().height))
            << line.folder;
        EXPECT_GT(probe.Video().width, 0);
    }
}

TEST_F(OutputsTest, RunningRecordingFollowsTheDelayOnAndOffAndEndsWithTheLastPictureFed)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("rec"));
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 1000, QString());
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    CZvEncoderInterface* encoder = w.m_outputs.lines[0].mp4Encoder;
    ASSERT_NE(encoder, nullptr);
    const QString name = encoder->GetFilter()->GetName();
    EXPECT_TRUE(NextNames("player-0").contains(name));
    FeedProgramme(2.0, 1280, 720, 40);

    // Delay on: the running recording takes the delayed programme, which comes out a second late.
    w.ui.m_pDelayButton->click();
    ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
    EXPECT_FALSE(NextNames("player-0").contains(name));
    EXPECT_TRUE(NextNames("input-6").contains(name));
    ZvRecOutFilter* file = w.m_outputs.lines[0].mp4Output;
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
        const int grey = qRed(picture.pixel(32, 18));
        const int level = grey < 80 ? 40 : grey < 160 ? 120 : 200;
        if (stretches.isEmpty() || stretches.last() != level) {
            stretches << level;
            last = 0;
        }
        ++last;
    }
    EXPECT_EQ(stretches, (QList<int>{40, 120, 200}));
    EXPECT_NEAR(qRed(pictures.last().pixel(32, 18)), 200, 12);
    EXPECT_EQ(last, 50);  // every picture fed after the delay, the encoder's tail included
}

TEST_F(OutputsTest, OutputControlsTellTheLampsOnEveryStartStopAndRefusal)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    struct Case {
        const char* name;
        void (ZVCorvanta::*signal)(bool);
        std::function<void()> act;
        QList<bool> told;
    };
    const std::vector<Case> cases = {
        {"recording refused without a recording line", &ZVCorvanta::signalRecord,
         [&] { w.ui.m_pStartRecordingPushButton->click(); }, {false}},
        {"recording started and stopped", &ZVCorvanta::signalRecord,
         [&] {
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
             w.ui.m_PGMAudioButton->setChecked(true);
             EXPECT_FALSE(w.ui.m_PGMAudioButton->isChecked());
         },
         {false}},
        {"DeckLink output on and off", &ZVCorvanta::signalSDI,
         [&] {
             w.SlotHDMIFromKeyboard();
             w.SlotHDMIFromKeyboard();
         },
         {true, false}},
        {"display output refused while no cell is laid out, reset from the big screen", &ZVCorvanta::signalGraphics,
         [&] {
             w.SlotMultiShowFromKeyboard();
             w.SlotsRestBigScreenButton();
         },
         {false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSignalSpy spy(&w, c.signal);
        zvtest::MessageBoxAnswerer boxes;
        c.act();
        QList<bool> told;
        for (const QList<QVariant>& call : spy)
            told << call.at(0).toBool();
        EXPECT_EQ(told, c.told);
    }
}

TEST_F(OutputsTest, SecondPushStartTakesNoSecondShareOfTheEncoder)
{
    ZVCorvanta& w = Start();
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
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

TEST_F(OutputsTest, RefusedSoundCardStartSendsNoStopForADeviceNeverStarted)
{
    ZVCorvanta& w = Start();
    w.m_outputs.pgmSoundDevice = QStringLiteral("Studio Out");
    main_configuration()->guestSoundCardName = QStringLiteral("Studio Out");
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
    EXPECT_TRUE(main_configuration()->programSoundCardName.isEmpty());
    main_configuration()->guestSoundCardName.clear();
}

TEST_F(OutputsTest, AudioRecordingsAreNamedByChannelAndFormat)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    for (const char* format : {"aac", "mp3"}) {
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(media.FilePath(format));
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道2"));
        w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道2"));
        ASSERT_TRUE(w.StartAudioRecord()) << format;
        ZvFilter* writer = QLatin1String(format) == QLatin1String("aac") ? static_cast<ZvFilter*>(w.m_outputs.aac)
                                                                        : static_cast<ZvFilter*>(w.m_outputs.mp3);
        ASSERT_NE(writer, nullptr);
        EXPECT_FALSE(w.ui.m_selectAudioRecordPushButton->isEnabled());
        // Two seconds of tone, as channel 2's input would deliver it.
        for (int i = 0; i < 100; ++i) {
            ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, i * 960, 960, uint32_t(i * 20), 8000);
            writer->InputData(pcm);
        }
        w.StopAudioRecord();
        EXPECT_EQ(w.m_outputs.aac, nullptr);
        EXPECT_EQ(w.m_outputs.mp3, nullptr);
        const QDir sub(media.FilePath(format) + "/2");
        const QStringList files = sub.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << format;
        EXPECT_TRUE(QRegExp(QStringLiteral("\\d{14}_3\\.") + format).exactMatch(files.at(0))) << files.at(0).toStdString();
        zvtest::FfprobeReader probe(sub.filePath(files.at(0)));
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
             w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道1"));
             w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道1"));
             ASSERT_TRUE(w.StartAudioRecord());
         },
         [&] {
             for (int i = 0; i < 50; ++i) {
                 ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, i * 960, 960, uint32_t(i * 20), 8000);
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
             ASSERT_TRUE(zvtest::WaitFor(
                 [&] { return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25; }, 20000));
         },
         [&] { w.ui.m_pStartRecordingPushButton->click(); }, QStringLiteral("mp4/主码流"),
         QStringLiteral("视频录制文件保存在："), QStringLiteral("\\d{14}-1\\.mp4")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = m_program.FilePath(c.folder);
        ASSERT_FALSE(QFileInfo::exists(folder));
        c.start();
        EXPECT_TRUE(QFileInfo(folder).isDir());
        EXPECT_EQ(w.ui.m_pbNotifyMsg->text(), c.notice + folder);
        c.feed();
        c.stop();
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegExp(c.file).exactMatch(files.at(0))) << files.at(0).toStdString();
    }
}

// The guards watch the folders running recordings write into, and only those: nothing records,
// nothing is said however low the drive. Below 1 GiB the recording is warned once; at 500 MiB it
// stops with one notice and its drive is no longer watched; one started on a low drive is warned
// and stopped anew (not told to "resume" what never ran).
TEST_F(OutputsTest, DiskGuardNoticesFollowTheFreeSpaceOfTheFoldersRecordedTo)
{
    ZVCorvanta& w = Start();
    w.m_pStatusTimer->stop();  // the test runs the guards; the status bar measures a folder of its own
    zvtest::TempFolder media;
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("mp4"));
    {
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetMedia().SetRecordPath(media.FilePath("record"));
    }
    int freeMiB = 400;
    QStringList asked;
    ZVCorvanta::SetFreeSpaceProbeForTesting([&](const QString& folder) {
        asked << folder;
        return freeMiB;
    });
    zvtest::MessageBoxAnswerer boxes;
    auto check = [&](int free) {
        freeMiB = free;
        const int before = boxes.Texts().size();
        w.CheckRecordDiskSpace();
        boxes.AnswerNow();  // the notices are open when the tick returns
        return boxes.Texts().mid(before);
    };
    const QString low = QStringLiteral("磁盘存储空间不足500M，停止录制");
    const QString below1G = QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径");

    EXPECT_EQ(check(400), QStringList());
    EXPECT_EQ(check(0), QStringList());
    EXPECT_EQ(asked, QStringList()) << "no drive is measured while nothing records";

    freeMiB = 2000;
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    struct Step {
        int free;
        QStringList notices;
    };
    const Step steps[] = {{2000, {}}, {800, {below1G}}, {700, {}}, {1100, {}}, {900, {below1G}}};
    for (const Step& step : steps) {
        EXPECT_EQ(check(step.free), step.notices) << step.free;
        EXPECT_TRUE(w.m_bRecording) << step.free;
    }
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), QSet<QString>{media.FilePath("mp4")});

    EXPECT_EQ(check(500), QStringList{low});
    EXPECT_FALSE(w.m_bRecording) << "the recording goes on at 500 MiB";
    EXPECT_TRUE(w.ui.m_pStartRecordingPushButton->styleSheet().contains("studio69.png"));
    asked.clear();
    EXPECT_EQ(check(300), QStringList());
    EXPECT_EQ(check(2000), QStringList()) << "nothing to resume";
    EXPECT_EQ(asked, QStringList()) << "the stopped recording's drive is still watched";

    freeMiB = 300;
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    EXPECT_EQ(check(300), QStringList{low}) << "a recording started on a low drive is warned";
    EXPECT_FALSE(w.m_bRecording);

    // The sound recording's folder is watched with the same texts.
    asked.clear();
    StartSoundRecording(media.FilePath("audio"), "aac");
    ASSERT_TRUE(w.m_bAudioRecording);
    EXPECT_EQ(check(800), QStringList{below1G});
    EXPECT_TRUE(w.m_bAudioRecording);
    EXPECT_EQ(check(300), QStringList{low});
    EXPECT_FALSE(w.m_bAudioRecording);
    EXPECT_EQ(w.m_outputs.aac, nullptr);
    EXPECT_EQ(QSet<QString>(asked.begin(), asked.end()), QSet<QString>{media.FilePath("audio/2")});
    EXPECT_EQ(check(2000), QStringList());
}

// The guard of one drive, reading by reading: one notice per change of state.
TEST_F(OutputsTest, DiskGuardSaysEachChangeOfStateOnce)
{
    const QString low = QStringLiteral("磁盘存储空间不足500M，停止录制");
    const QString below1G = QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径");
    struct Step {
        int free;
        QStringList notices;
    };
    const Step steps[] = {
        {2000, {}}, {800, {below1G}}, {400, {low}}, {0, {}},     {700, {"恢复录制", below1G}},
        {1100, {}}, {1100, {}},       {300, {low}}, {1025, {"恢复录制"}}, {1024, {below1G}}, {501, {}},
    };
    ZvRecordDiskGuard guard;
    for (const Step& step : steps)
        EXPECT_EQ(guard.Update(step.free), step.notices) << step.free;
    guard.Idle();
    EXPECT_EQ(guard.Update(500), QStringList{low}) << "an idle guard warns anew";
}

// What ffmpeg reports while decoding all of `path`; empty when it decodes cleanly.
QString DecodeErrors(const QString& path)
{
    const zvtest::ToolResult r = zvtest::ToolProcess::Run(
        QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    QString errors = QString::fromUtf8(r.err).trimmed();
    if (r.exitCode != 0 && errors.isEmpty())
        errors = QStringLiteral("ffmpeg exited with %1").arg(r.exitCode);
    return errors;
}

// The files below `folder`, the disk's own filler left out.
QStringList RecordedFilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString file = it.next(); QFileInfo(file).fileName() != QLatin1String("filler"))
            files << file;
    return files;
}

// Counts the sound an input passes on, in samples per channel.
class SoundTap : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_iMediaType == ZV_MEDIA_AUDIO && frame->m_iAudioChannels > 0)
            samples += frame->m_iLength / (2 * frame->m_iAudioChannels);
        return 0;
    }
    std::atomic<int64_t> samples{0};
};

// Channel 4 plays a network stream (ffmpeg publishing a tone to nginx) and its sound is recorded
// ("音频录制" of 通道4) while the publisher stops for 5 s and comes back. The file lasts the time
// recorded, with the sound before and after and silence where it was away, so what follows the
// outage stays in step with the clock.
TEST_F(OutputsTest, AChannelsSoundRecordingKeepsRealTimeAcrossAnOutageOfItsSource)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.width = 160;
    params.height = 90;
    params.seconds = 4;
    params.gop = 25;
    const QString clip = media.Video(QStringLiteral("tone.mp4"), params);
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("ch4"));
    auto publisher = std::make_unique<zvtest::FfmpegStreamer>();
    publisher->Start(clip, url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), 10000));

    ZVCorvanta& w = Start();
    {
        DialogAnswerer<ZVNetFlowInputDlg> address([&](ZVNetFlowInputDlg* d) {
            d->SetUrl(url);
            d->m_pSureButton->click();
        });
        w.m_listChannels.at(3)->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction3"))->trigger();
        ASSERT_EQ(address.Count(), 1);
    }
    SoundTap tap;
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), 4, &tap);
    auto soundFor = [&](double seconds) {
        const int64_t from = tap.samples;
        return zvtest::WaitFor([&] { return tap.samples - from >= int64_t(seconds * 48000); }, 30000);
    };
    ASSERT_TRUE(soundFor(0.5)) << "channel 4 gives no sound";

    for (const char* format : {"mp3", "aac"}) {
        SCOPED_TRACE(format);
        zvtest::TempFolder folder;
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder.Path());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道4"));
        w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道4"));
        QElapsedTimer recorded;
        recorded.start();
        w.ui.m_pStartAudioRecordingPushButton->click();
        ASSERT_TRUE(w.m_bAudioRecording);
        ASSERT_TRUE(soundFor(2.0));

        // The publisher goes away for 5 s, then comes back; the channel reconnects by itself.
        publisher.reset();
        ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("ch4"), 10000));
        QElapsedTimer outage;
        outage.start();
        ASSERT_TRUE(zvtest::WaitFor([&] { return outage.elapsed() >= 5000; }, 10000));
        publisher = std::make_unique<zvtest::FfmpegStreamer>();
        publisher->Start(clip, url);
        ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), 10000));
        ASSERT_TRUE(soundFor(2.0)) << "channel 4 did not come back";

        w.ui.m_pStartAudioRecordingPushButton->click();
        const double seconds = recorded.elapsed() / 1000.0;
        ASSERT_FALSE(w.m_bAudioRecording);

        const QStringList files = QDir(folder.FilePath("4")).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString path = folder.FilePath("4/" + files.at(0));
        EXPECT_EQ(DecodeErrors(path), QString());
        const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
        const double length = pcm.size() / 4.0 / 48000;
        EXPECT_NEAR(length, seconds, 0.5) << "the file does not last the time recorded";
        const auto silent = zvtest::ToneDetector::SilentRuns(pcm, 2, 48000 * 3 / 10);
        EXPECT_EQ(silent.size(), 1) << "no silence where the sound was away";
        if (silent.size() == 1) {
            const double from = silent[0].first / 48000.0;
            const double to = from + silent[0].second / 48000.0;
            EXPECT_GE(to - from, 4.5);
            EXPECT_GE(from, 1.5) << "the sound before the outage";
            EXPECT_LE(to, length - 1.5) << "the sound after it";
        }
    }
    ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("input"), 4, &tap);
}

// A recording into a folder on a small disk that fills: the write that no longer fits ends it.
// The guard reads the disk as 800 MiB free (a disk it does not know to be low: the free space ran
// out between two readings), so it only warns. The recording goes off by itself as its button
// would turn it off (button, running time, what the button locked), the notice line says so
// once, the file plays up to the failure, the guard warned once, and nothing is said when the
// space comes back.
TEST_F(OutputsTest, RecordingsOnADiskThatFillsStopByThemselvesAndTheirFilesPlay)
{
    ZVCorvanta& w = Start();
    QSignalSpy lamp(&w, &ZVCorvanta::signalRecord);
    int readMiB = 800;
    ZVCorvanta::SetFreeSpaceProbeForTesting([&](const QString&) { return readMiB; });
    const QString warning = QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径");
    const std::vector<RecordingKind> kinds = RecordingKinds();
    struct Case {
        const RecordingKind& kind;
        uint64_t left;  // bytes left free on the disk at the start
        QPushButton* button;
        QLabel* time;
        QWidget* locked;  // what the running recording disabled
        QString codec;
    };
    const Case cases[] = {
        {kinds[0], 96 * 1024, w.ui.m_pStartRecordingPushButton, w.ui.m_recordingTimeLabel,
         w.ui.m_pSettingRecordingButton, QStringLiteral("h264")},
        {kinds[1], 40 * 1024, w.ui.m_pStartAudioRecordingPushButton, w.ui.m_audiorecordingTimeLabel,
         w.ui.m_selectAudioRecordPushButton, QStringLiteral("aac")},
        {kinds[2], 40 * 1024, w.ui.m_pStartAudioRecordingPushButton, w.ui.m_audiorecordingTimeLabel,
         w.ui.m_selectAudioRecordPushButton, QStringLiteral("mp3")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        readMiB = 800;
        zvtest::SmallDisk disk(4 << 20);
        ASSERT_TRUE(disk.IsReady()) << disk.Error().toStdString();
        ASSERT_TRUE(disk.FillLeaving(c.left));
        const QString folder = disk.Path() + QStringLiteral("/rec");
        zvtest::MessageBoxAnswerer boxes;
        zvtest::NoticeLine notices;

        c.kind.start(folder);
        ASSERT_TRUE(c.kind.running());
        w.UpdateSysteminfo();  // a status tick while it records on the low drive
        ASSERT_TRUE(FeedUntilItStops(c.kind, 60)) << "still shown as recording";

        EXPECT_TRUE(c.button->styleSheet().contains("studio69.png")) << "the button is still lit";
        EXPECT_TRUE(c.locked->isEnabled());
        disk.RemoveFiller();  // the space comes back
        readMiB = 2000;
        w.UpdateSysteminfo();
        w.UpdateSysteminfo();
        boxes.AnswerNow();
        EXPECT_EQ(c.time->text(), QStringLiteral("00:00:00")) << "the running time goes on";
        EXPECT_EQ(boxes.Texts(), QStringList{warning});

        const QStringList files = RecordedFilesBelow(folder);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        const QStringList told = notices.Texts();
        EXPECT_EQ(notices.Starting(QStringLiteral("录制已停止：写入文件 ") + files[0]), 1) << told.join('\n').toStdString();
        EXPECT_EQ(notices.Starting(QStringLiteral("录制已停止")), 1) << told.join('\n').toStdString();
        EXPECT_EQ(DecodeErrors(files[0]), QString());
        zvtest::FfprobeReader probe(files[0]);
        const zvtest::FfprobeReader::Stream& stream = c.codec == "h264" ? probe.Video() : probe.Audio();
        EXPECT_EQ(stream.codec, c.codec);
        EXPECT_GT(QFileInfo(files[0]).size(), 8 * 1024) << "little was written before the disk was full";
    }
    QList<bool> told;
    for (const QList<QVariant>& call : lamp)
        told << call.at(0).toBool();
    EXPECT_EQ(told, (QList<bool>{true, false})) << "the recording lamp follows the programme recording";
}

// A recording on a drive with 500 MiB or less free (a real small disk, read as it is) stops at
// the next status tick as its button would stop it, with the one notice: the file is closed whole
// and plays everything recorded before the stop.
TEST_F(OutputsTest, RecordingsOnALowDriveStopAtTheTickWithOneNoticeAndTheirFilesPlay)
{
    ZVCorvanta& w = Start();
    w.m_pStatusTimer->stop();  // the test's own tick decides when the guard reads the disk
    QSignalSpy lamp(&w, &ZVCorvanta::signalRecord);
    const std::vector<RecordingKind> kinds = RecordingKinds();
    struct Case {
        const RecordingKind& kind;
        QPushButton* button;
        QLabel* time;
        QWidget* locked;  // what the running recording disabled
    };
    const Case cases[] = {
        {kinds[0], w.ui.m_pStartRecordingPushButton, w.ui.m_recordingTimeLabel, w.ui.m_pSettingRecordingButton},
        {kinds[1], w.ui.m_pStartAudioRecordingPushButton, w.ui.m_audiorecordingTimeLabel,
         w.ui.m_selectAudioRecordPushButton},
        {kinds[2], w.ui.m_pStartAudioRecordingPushButton, w.ui.m_audiorecordingTimeLabel,
         w.ui.m_selectAudioRecordPushButton},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        zvtest::SmallDisk disk(64 << 20);
        ASSERT_TRUE(disk.IsReady()) << disk.Error().toStdString();
        const QString folder = disk.Path() + QStringLiteral("/rec");
        zvtest::MessageBoxAnswerer boxes;
        zvtest::NoticeLine notices;

        c.kind.start(folder);
        ASSERT_TRUE(c.kind.running());
        c.kind.feed();
        c.kind.feed();  // two seconds recorded
        w.UpdateSysteminfo();
        boxes.AnswerNow();
        EXPECT_FALSE(c.kind.running()) << "the recording goes on on a low drive";
        EXPECT_TRUE(c.button->styleSheet().contains("studio69.png")) << "the button is still lit";
        EXPECT_TRUE(c.locked->isEnabled());
        EXPECT_EQ(c.time->text(), QStringLiteral("00:00:00"));
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("磁盘存储空间不足500M，停止录制")});
        EXPECT_EQ(notices.Starting(QStringLiteral("录制已停止")), 0) << notices.Texts().join('\n').toStdString();

        const QStringList files = RecordedFilesBelow(folder);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        EXPECT_EQ(DecodeErrors(files[0]), QString());
        if (c.kind.name == std::string("programme")) {
            EXPECT_EQ(zvtest::MediaDecoder::VideoFrames(files[0], 1000, QSize(64, 36)).size(), 50);
        } else {
            const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(files[0]);
            EXPECT_NEAR(pcm.size() / 4.0, 2 * 48000, 2048);
        }
    }
    QList<bool> told;
    for (const QList<QVariant>& call : lamp)
        told << call.at(0).toBool();
    EXPECT_EQ(told, (QList<bool>{true, false})) << "the recording lamp follows the programme recording";
}

// The disk guard's notice shown now (none: nullptr).
ZVMessageBoxDlg* OpenNotice()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<ZVMessageBoxDlg*>(widget); box && box->isVisible())
            return box;
    return nullptr;
}

// While a notice is open the status tick goes on (the box does not hold it): the recording's
// running time moves on, and a recording the guard stops then is shown stopped at once, not when
// the notice is answered.
TEST_F(OutputsTest, TheStatusTickRunsOnWhileANoticeIsOpen)
{
    ZVCorvanta& w = Start();  // its status timer ticks every 500 ms
    zvtest::TempFolder media;
    SetRecordLine(0, QStringLiteral("2"), media.FilePath("mp4"));
    int freeMiB = 800;
    ZVCorvanta::SetFreeSpaceProbeForTesting([&](const QString&) { return freeMiB; });

    // Looked at every 20 ms, also inside the event loop of a box that waits for its answer. A
    // notice still open after 20 s is answered, so that a tick held by its box ends the test.
    QStringList shown;  // each notice's text, once
    QPointer<ZVMessageBoxDlg> current;
    QString timeAtOpen;
    bool timeMoved = false;
    bool shownStopped = false;
    QElapsedTimer openFor;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ZVMessageBoxDlg* box = OpenNotice();
        if (!box)
            return;
        if (box != current) {
            current = box;
            shown << box->m_pTextLabel->text();
        }
        if (!openFor.isValid()) {
            openFor.start();
            timeAtOpen = w.ui.m_recordingTimeLabel->text();
        }
        if (w.m_bRecording && w.ui.m_recordingTimeLabel->text() != timeAtOpen) {
            timeMoved = true;
            freeMiB = 400;  // the drive runs low while the notice is open
        }
        shownStopped = shownStopped || (timeMoved && !w.m_bRecording &&
                                        w.ui.m_pStartRecordingPushButton->styleSheet().contains("studio69.png") &&
                                        w.ui.m_recordingTimeLabel->text() == QStringLiteral("00:00:00"));
        if (openFor.elapsed() > 20000)
            ClickOk(box);
    });
    watch.start(20);
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording);
    EXPECT_TRUE(zvtest::WaitFor([&] { return shownStopped; }, 30000))
        << (timeMoved ? "the stopped recording was not shown stopped" : "the running time stood still");
    watch.stop();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径"),
                                  QStringLiteral("磁盘存储空间不足500M，停止录制")}));
    EXPECT_FALSE(w.m_bRecording);
    zvtest::MessageBoxAnswerer().AnswerNow();
    EXPECT_EQ(OpenNotice(), nullptr);
}

// The disk fills before the first picture or sound lands (after the MP4's head, which alone does
// not play): no file is left, and the one notice names the folder (not a file that is gone) and
// says that nothing was recorded. The guard reads the disk as not low, so the write ends it.
TEST_F(OutputsTest, ARecordingWhoseDiskFillsBeforeItsFirstFrameLeavesNoEmptyFile)
{
    Start();
    ZVCorvanta::SetFreeSpaceProbeForTesting([](const QString&) { return 800; });
    const std::vector<RecordingKind> kinds = RecordingKinds();
    struct Case {
        const RecordingKind& kind;
        uint64_t left;  // bytes left free: room for the MP4's head, none for sound
    } const cases[] = {{kinds[0], 4096}, {kinds[1], 0}, {kinds[2], 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind.name);
        zvtest::SmallDisk disk(1 << 20);
        ASSERT_TRUE(disk.IsReady()) << disk.Error().toStdString();
        const QString folder = disk.Path() + QStringLiteral("/rec");
        ASSERT_TRUE(QDir().mkpath(folder + "/2"));  // the folders fit; the files do not
        ASSERT_TRUE(disk.FillLeaving(c.left));
        zvtest::MessageBoxAnswerer boxes;
        zvtest::NoticeLine notices;

        c.kind.start(folder);
        ASSERT_TRUE(c.kind.running());
        ASSERT_TRUE(FeedUntilItStops(c.kind, 10)) << "still shown as recording";
        EXPECT_EQ(RecordedFilesBelow(folder), QStringList());
        const QStringList told = notices.Texts();
        ASSERT_EQ(notices.Starting(QStringLiteral("录制已停止")), 1) << told.join('\n').toStdString();
        const QString notice = *std::find_if(told.begin(), told.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("录制已停止"));
        });
        EXPECT_TRUE(notice.startsWith(QStringLiteral("录制已停止：写入文件 ") + QDir::toNativeSeparators(folder)))
            << notice.toStdString();
        EXPECT_FALSE(notice.contains(QStringLiteral(".mp"))) << notice.toStdString();
        EXPECT_TRUE(notice.endsWith(QStringLiteral("未录下任何内容。"))) << notice.toStdString();
    }
}

// A full drive reads as no free space, which is no failure; a reading that does fail is logged
// once and then counted, not once per status tick.
TEST_F(OutputsTest, AFullDriveReadsEmptyAndAFailedReadingIsLoggedOnce)
{
    zvtest::SmallDisk disk(1 << 20);
    ASSERT_TRUE(disk.IsReady()) << disk.Error().toStdString();
    ASSERT_TRUE(disk.FillLeaving(0));
    zvtest::ProgramLog log;
    const QString line = QStringLiteral("GetDiskFreeSpaceEx");
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ZVCorvanta::GetDiskFreeSpaceW(disk.Path()), 0);
    EXPECT_EQ(log.Count(line), 0);

    QElapsedTimer spent;
    spent.start();
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(ZVCorvanta::GetDiskFreeSpaceW(QString()), 0);
    const int lines = log.Count(line, ZV_LOG_WARNING);
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 2 + spent.elapsed() / 1000) << "a line per reading";
}

TEST_F(OutputsTest, StatusTextsTable)
{
    for (auto [seconds, text] : {std::make_pair(3725, "01:02:05"), std::make_pair(59, "00:00:59"),
                                 std::make_pair(360000, "100:00:00")})
        EXPECT_EQ(ZvStatusTexts::Elapsed(seconds), QString(text));
    for (auto [fraction, text] : {std::make_pair(0.699, "69%(正常)"), std::make_pair(0.7, "70%(负载过高)"),
                                  std::make_pair(0.0, "0%(正常)")})
        EXPECT_EQ(ZvStatusTexts::CpuLoad(fraction), QString::fromUtf8(text));
    for (auto [free, text] : {std::make_pair(512, "512M"), std::make_pair(1024, "1024M"), std::make_pair(1025, "1.0G"),
                              std::make_pair(10752, "10.5G"), std::make_pair(0, "0M")})
        EXPECT_EQ(ZvStatusTexts::FreeSpace(free), QString(text));
    EXPECT_EQ(ZvStatusTexts::PushRate(850.25, false), QStringLiteral("850.25 kbps"));
    EXPECT_EQ(ZvStatusTexts::PushRate(1234567.0, true), QStringLiteral("1.23457e+06 kbps(网络异常)"));
}

TEST_F(OutputsTest, StatusTickShowsRunTimesDelayClockDiskAndRate)
{
    ZVCorvanta& w = Start();
    const qint64 now = qint64(platform::timeGetTime());
    ZVCorvanta::SetFreeSpaceProbeForTesting([](const QString&) { return 10752; });
    QList<qlonglong> delayed;
    auto c = QObject::connect(EventManager::instance(), &EventManager::NotifyDealyChannel,
                              [&](qlonglong s) { delayed << s; });
    // 65.5 s of live push and 60.5 s of recording (half a second keeps the whole seconds steady).
    w.m_outputs.liveStart = now - 65500;
    w.m_outputs.videoRecordStart = now - 60500;
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 10000, QString());
    w.UpdateSysteminfo();  // delay play unchecked: no delayed clock
    w.ui.m_pDelayButton->setCheckable(true);
    w.ui.m_pDelayButton->setChecked(true);
    w.UpdateSysteminfo();
    QObject::disconnect(c);
    w.ui.m_pDelayButton->setChecked(false);
    EXPECT_EQ(delayed, QList<qlonglong>{55});
    EXPECT_EQ(w.ui.liveTimeLabel->text(), QStringLiteral("00:01:05"));
    EXPECT_EQ(w.ui.m_recordingTimeLabel->text(), QStringLiteral("00:01:00"));
    EXPECT_EQ(w.ui.m_labSpace->text(), QStringLiteral("10.5G"));
    EXPECT_TRUE(w.ui.cpuUtilizationRateLabel->text().contains(QStringLiteral("%(")));

    const QString normal = w.ui.uploadRateLabel->styleSheet();
    const QString before = w.ui.uploadRateLabel->text();
    w.slotsoutputGetRtmpSpeed(900.0, 3);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), before);
    w.SlotLostDataWarning(true);
    w.slotsoutputGetRtmpSpeed(850.25, 1);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), QStringLiteral("850.25 kbps(网络异常)"));
    EXPECT_TRUE(w.ui.uploadRateLabel->styleSheet().contains("red"));
    w.SlotLostDataWarning(false);
    EXPECT_EQ(w.ui.uploadRateLabel->styleSheet(), normal);
    w.slotsoutputGetRtmpSpeed(850.25, 1);
    EXPECT_EQ(w.ui.uploadRateLabel->text(), QStringLiteral("850.25 kbps"));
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
            d->m_LineRtmpPushAddr->setText("  rtmp://127.0.0.1/live/own  ");
            d->m_pbApply->click();
        });
        w.SlotUserDefineFlowConfig();
    }
    ActivityEvents::CReadyActivityOutputInfo list;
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
        w.slotDoubleClicked(0, 2);
        EXPECT_EQ(cancel.Count(), 1);
    }
    w.slotDoubleClicked(1, 0);  // two activities named "发布会": the later one
    w.slotDoubleClicked(4, 0);  // below the last row
    QObject::disconnect(c);
    EXPECT_EQ(asked, QList<quint64>{9});
    EXPECT_EQ(w.m_outputs.userEntries.at(0).user, QStringLiteral("u"));
}

} // namespace
