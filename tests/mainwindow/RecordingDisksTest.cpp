// The main window's recordings on their disks: the disk guards on injected free space, recordings
// that stop by themselves on a small disk that fills or at the low-drive mark (their files play),
// notices that never hold up the status tick, and a channel's sound recording that keeps real
// time, in one file, across an outage or a reload of its source (nginx and an ffmpeg publisher).
#include "tests/mainwindow/OutputsFixture.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "encoder/ZvEncoderFilter.h"
#include "mixing/ZVDelayChannel.h"
#include "mainwindow/ZvRecordDiskGuard.h"
#include "platform/ZvClock.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/NoticeLine.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

using namespace outputstest;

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

// The programme recording and the sound recording, on one small disk or on two: a drive is told
// once per change of state, whatever records there (one box open, not one for each recording),
// and at 500 MiB everything recording on that drive stops, while a recording on the other drive
// goes on with its own warning. The disks are real (their drives told apart as the console tells
// them); their free space is read through the window's seam.
TEST_F(OutputsTest, EachDriveIsToldOncePerChangeOfStateWhateverRecordsThere)
{
    ZVCorvanta& w = Start();
    w.m_pStatusTimer->stop();  // the test runs the guards
    const QString low = QStringLiteral("磁盘存储空间不足500M，停止录制");
    const QString below1G = QStringLiteral("磁盘存储空间不足1G，即将停止录制，请清理磁盘或更改录像文件存储路径");
    struct Row {
        const char* what;
        bool oneDrive;
        QStringList warnings;  // at 800 MiB on both
        bool soundGoesOn;      // when the programme's drive falls to 400 MiB
    } const rows[] = {
        {"both on one drive", true, {below1G}, false},
        {"on two drives", false, {below1G, below1G}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zvtest::SmallDisk first(1 << 20);
        zvtest::SmallDisk second(1 << 20);
        ASSERT_TRUE(first.IsReady()) << first.Error().toStdString();
        ASSERT_TRUE(second.IsReady()) << second.Error().toStdString();
        const QString programmeFolder = first.Path() + QStringLiteral("/mp4");
        const QString soundFolder = (row.oneDrive ? first : second).Path() + QStringLiteral("/audio");
        int firstMiB = 2000;
        int secondMiB = 2000;
        ZVCorvanta::SetFreeSpaceProbeForTesting([&](const QString& folder) {
            return folder.startsWith(first.Path()) ? firstMiB : secondMiB;
        });
        zvtest::MessageBoxAnswerer boxes;
        auto tick = [&](int onFirst, int onSecond) {
            firstMiB = onFirst;
            secondMiB = onSecond;
            const int before = boxes.Texts().size();
            w.CheckRecordDiskSpace();
            boxes.AnswerNow();  // the notices are open when the tick returns
            return boxes.Texts().mid(before);
        };

        const std::vector<RecordingKind> kinds = RecordingKinds();
        kinds[0].start(programmeFolder);
        StartSoundRecording(soundFolder, "aac");
        ASSERT_TRUE(w.m_bRecording);
        ASSERT_TRUE(w.m_bAudioRecording);

        EXPECT_EQ(tick(2000, 2000), QStringList());
        EXPECT_EQ(tick(800, 800), row.warnings);
        EXPECT_EQ(tick(700, 800), QStringList());
        EXPECT_EQ(tick(400, 800), QStringList{low});
        EXPECT_FALSE(w.m_bRecording);
        EXPECT_EQ(w.m_bAudioRecording, row.soundGoesOn);
        EXPECT_EQ(tick(300, 800), QStringList()) << "nothing more to say of either drive";
        if (w.m_bAudioRecording)
            w.ui.m_pStartAudioRecordingPushButton->click();
        EXPECT_FALSE(w.m_bAudioRecording);
        ZVCorvanta::SetFreeSpaceProbeForTesting(nullptr);
    }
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

// Counts the sound an input passes on, in samples per channel, and the longest time it passed
// none since StartGaps.
class SoundTap : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_iMediaType == ZV_MEDIA_AUDIO && frame->m_iAudioChannels > 0) {
            samples += frame->m_iLength / (2 * frame->m_iAudioChannels);
            const int64_t now = m_clock.elapsed();
            longestGapMs = std::max<int64_t>(longestGapMs, now - m_lastMs.exchange(now));
        }
        return 0;
    }
    void StartGaps()
    {
        m_lastMs = m_clock.elapsed();
        longestGapMs = 0;
    }
    std::atomic<int64_t> samples{0};
    std::atomic<int64_t> longestGapMs{0};

private:
    QElapsedTimer m_clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    std::atomic<int64_t> m_lastMs{0};
};

// A 160x90 clip of `seconds` with a 1 kHz tone and a key picture every second.
QString ToneClip(zvtest::MediaFixtures& media, double seconds)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = 160;
    params.height = 90;
    params.seconds = seconds;
    params.gop = 25;
    return media.Video(QStringLiteral("tone.mp4"), params);
}

// Gives the strip the network stream at `url` from its source menu (网络流输入).
void GiveStream(ZVChannel* strip, const QString& url)
{
    DialogAnswerer<ZVNetFlowInputDlg> address([&](ZVNetFlowInputDlg* d) {
        d->SetUrl(url);
        d->m_pSureButton->click();
    });
    strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction3"))->trigger();
    EXPECT_EQ(address.Count(), 1);
}

// Channel 4 plays a network stream (ffmpeg publishing a tone to nginx) and its sound is recorded
// ("音频录制" of 通道4) while the publisher stops for 5 s and comes back. The file lasts the time
// recorded, with the sound before and after and silence where it was away, so what follows the
// outage stays in step with the clock.
TEST_F(OutputsTest, AChannelsSoundRecordingKeepsRealTimeAcrossAnOutageOfItsSource)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    const QString clip = ToneClip(media, 4);
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("ch4"));
    auto publisher = std::make_unique<zvtest::FfmpegStreamer>();
    publisher->Start(clip, url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), 10000));

    ZVCorvanta& w = Start();
    GiveStream(w.m_listChannels.at(3), url);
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
        // The file spans the writer's start to its stop, which lie inside the start and the stop
        // click; each click takes its own time on a busy machine (the stop lets the writer
        // finish what it was given), so the file is held between the time from the end of the
        // start click to the beginning of the stop click and the time the clicks took in all.
        QElapsedTimer withClicks;
        withClicks.start();
        w.ui.m_pStartAudioRecordingPushButton->click();
        ASSERT_TRUE(w.m_bAudioRecording);
        QElapsedTimer betweenClicks;
        betweenClicks.start();
        ASSERT_TRUE(soundFor(2.0));

        // The publisher goes away for 5 s, then comes back; the channel plays it again by itself.
        tap.StartGaps();
        publisher.reset();
        ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("ch4"), 10000));
        QElapsedTimer outage;
        outage.start();
        ASSERT_TRUE(zvtest::WaitFor([&] { return outage.elapsed() >= 5000; }, 10000));
        publisher = std::make_unique<zvtest::FfmpegStreamer>();
        publisher->Start(clip, url);
        ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), 10000));
        ASSERT_TRUE(soundFor(2.0)) << "channel 4 did not come back";

        const double least = betweenClicks.elapsed() / 1000.0;
        w.ui.m_pStartAudioRecordingPushButton->click();
        const double most = withClicks.elapsed() / 1000.0;
        ASSERT_FALSE(w.m_bAudioRecording);

        const QStringList files = QDir(folder.FilePath("4")).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString path = folder.FilePath("4/" + files.at(0));
        EXPECT_EQ(DecodeErrors(path), QString());
        const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
        const double length = pcm.size() / 4.0 / 48000;
        EXPECT_NEAR(zvtest::FfprobeReader(path).Duration(), length, 0.1) << "the file says another length";
        EXPECT_GT(length, least - 0.5) << "the file is shorter than the time recorded (" << least << " s)";
        EXPECT_LT(length, most + 0.5) << "the file is longer than the time recorded (" << most << " s)";
        const auto silent = zvtest::ToneDetector::SilentRuns(pcm, 2, 48000 * 3 / 10);
        EXPECT_EQ(silent.size(), 1) << "no silence where the sound was away";
        if (silent.size() == 1) {
            // As long as the channel had no sound: the outage less the buffer it played meanwhile.
            const double from = silent[0].first / 48000.0;
            const double to = from + silent[0].second / 48000.0;
            EXPECT_GE(to - from, 2.5);
            EXPECT_NEAR(to - from, tap.longestGapMs / 1000.0, 0.5);
            EXPECT_GE(from, 1.5) << "the sound before the outage";
            EXPECT_LE(to, length - 1.5) << "the sound after it";
        }
    }
    ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("input"), 4, &tap);
}

// "重新加载源" on a channel whose sound is recorded ("音频录制" of that channel) reopens the
// channel's source and leaves the recording alone: one file, lasting the time recorded, with the
// sound before the reload and after it (and silence for as long as the reload kept it away).
TEST_F(OutputsTest, AChannelsSoundRecordingGoesOnInItsFileAcrossAReloadOfItsSource)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    const QString clip = ToneClip(media, 30);
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("ch4"));
    zvtest::FfmpegStreamer publisher;
    publisher.Start(clip, url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), 10000));

    ZVCorvanta& w = Start();
    struct Row {
        const char* what;
        int channel;
        const char* format;
        std::function<void(ZVChannel*)> giveSource;
    } rows[] = {
        {"a network stream", 4, "mp3", [&](ZVChannel* strip) { GiveStream(strip, url); }},
        {"a clip", 3, "aac",
         [&](ZVChannel* strip) {
             zvtest::AnswerFileDialog(clip);
             strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction1"))->trigger();
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ZVChannel* strip = w.m_listChannels.at(row.channel - 1);
        row.giveSource(strip);
        SoundTap tap;
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("input"), row.channel, &tap);
        auto soundFor = [&](double seconds) {
            const int64_t from = tap.samples;
            return zvtest::WaitFor([&] { return tap.samples - from >= int64_t(seconds * 48000); }, 30000);
        };
        EXPECT_TRUE(soundFor(0.5)) << "the channel gives no sound";

        zvtest::TempFolder folder;
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder.Path());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(row.format);
        }
        const QString channel = QStringLiteral("通道%1").arg(row.channel);
        w.ui.m_selectAudioRecordPushButton->setText(channel);
        w.ui.m_selectAudioRecordPushButton->setToolTip(channel);
        QElapsedTimer recorded;
        recorded.start();
        w.ui.m_pStartAudioRecordingPushButton->click();
        EXPECT_TRUE(w.m_bAudioRecording);
        EXPECT_TRUE(soundFor(2.0));

        strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction5"))->trigger();
        EXPECT_TRUE(w.m_bAudioRecording) << "the reload ended the recording";
        EXPECT_TRUE(soundFor(2.0)) << "the channel did not come back";

        w.ui.m_pStartAudioRecordingPushButton->click();
        const double seconds = recorded.elapsed() / 1000.0;
        EXPECT_FALSE(w.m_bAudioRecording);
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("input"), row.channel, &tap);

        const QString into = folder.FilePath(QString::number(row.channel));
        const QStringList files = QDir(into).entryList(QDir::Files);
        EXPECT_EQ(files.size(), 1) << files.join(' ').toStdString();
        if (files.size() != 1)
            continue;
        const QString path = into + QLatin1Char('/') + files.at(0);
        EXPECT_EQ(DecodeErrors(path), QString());
        const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
        const double length = pcm.size() / 4.0 / 48000;
        EXPECT_NEAR(length, seconds, 0.5) << "the file does not last the time recorded";
        EXPECT_NEAR(zvtest::FfprobeReader(path).Duration(), length, 0.1) << "the file says another length";
        // The tone in the file's first and last seconds: before the reload and after it.
        const int second = 48000 * 4;
        if (pcm.size() <= 3 * second)
            continue;
        EXPECT_GT(zvtest::ToneDetector::Rms(pcm.mid(second / 2, second), 2, 0), 0.02);
        EXPECT_GT(zvtest::ToneDetector::Rms(pcm.mid(pcm.size() - 3 * second / 2, second), 2, 0), 0.02);
    }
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
        const uint32_t stopped = platform::timeGetTime();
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
            // The file keeps real time: the two seconds fed, after the little that passed before
            // the first of them was played, and silence up to the stop when that came later.
            const double fed = m_soundSamples / 48000.0;
            const double lead = int32_t(m_soundStart - m_soundAsked) / 1000.0;
            const double recorded = int32_t(stopped - m_soundAsked) / 1000.0;
            const double length = zvtest::MediaDecoder::AudioPcm(files[0]).size() / 4.0 / 48000;
            const double frame = 2048 / 48000.0;  // the codecs' frames at the ends
            EXPECT_GE(length, fed - frame) << "sound recorded before the stop is missing";
            EXPECT_LE(length, std::max(fed + lead, recorded) + frame) << "the file lasts longer than was recorded";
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

} // namespace
