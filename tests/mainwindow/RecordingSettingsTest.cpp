// The console's settings actions on a fresh start (the default project made beside the program):
// the recording and encoder buttons open the settings window on their page, and what is set up
// there is what "视频录制" and the audio recording then use (ffprobe reads the files).
#include "core/ZvEncoderSetting.h"
#include "config/ZvMainConfiguration.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "mainwindow/ZVCorvanta.h"
#include "settings/ZVSystemConfigDlg.h"
#include "output/ZvAACFilter.h"
#include "output/ZvMp3Filter.h"
#include "output/ZvRecOutFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVEncoderDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// Fixture whose tests each get a temporary folder standing in for the program's own, so the
// default project starts fresh. The tests click the console's real widgets, then check the shared
// project model and the files on disk.
class RecordingSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes before Start(), so the window is built with the temporary folder already in place
        // as the program's directory.
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        // A handler that does nothing, so a window shutting down cannot end the whole test run.
        ZVCorvanta::SetProcessExitForTesting([](int) {});
    }
    void TearDown() override
    {
        // The window goes first, while the exit handler and folder override still hold. Left to
        // the fixture's destructor, it would be torn down after both had been undone.
        m_window.reset();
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

    zvtest::TempFolder m_program;
    // Declared before m_window because the window is given a pointer to it. Members are destroyed
    // in reverse order, so the mutex outlives the window.
    ZvInstanceMutex m_mutex{QStringLiteral("ZvRecordingSettingsTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(RecordingSettingsTest, ProgrammeRecordingSetUpOnTheRecordingPageRecordsAnMp4)
{
    ZVCorvanta& w = Start();
    {
        // A message box blocks the click that raises it, so the answerer must exist first. The
        // block ends its life before the second answerer below is created.
        zvtest::MessageBoxAnswerer boxes;
        w.ui.m_pStartRecordingPushButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("未设置编码器，请设置编码器后进行录像")});
        EXPECT_FALSE(w.m_bRecording);
    }

    w.ui.m_pSettingRecordingButton->click();
    ZVSystemConfigDlg* host = w.m_pSystemConfigDlg;
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(host->vedioPushButton->isChecked());
    ZVVeidoDlg* page = host->RecordingPage();
    EXPECT_EQ(host->stackedWidget->currentWidget(), page);
    EXPECT_EQ(page->stackedWidget->currentIndex(), 0);
    zvtest::TempFolder media;
    // The encoder picked here is 960x540 while the project runs at 1280x720, so the size probed at
    // the end shows whether the choice was really used.
    page->MainStreamCombo()->setCurrentText(QStringLiteral("编码器2"));
    // The answer is arranged before the click, as the click doesn't return until the folder dialog
    // has been dealt with.
    zvtest::AnswerFileDialog(media.Path());
    page->m_pstChangeSaveAddr->click();
    page->m_SavePGMRecordingPushButton->click();
    // The window pointer clears itself when the window is deleted, so both hiding and destroying
    // count as closed. The raw host and page pointers are not used after this.
    EXPECT_TRUE(w.m_pSystemConfigDlg.isNull() || !w.m_pSystemConfigDlg->isVisible());  // saving closed it

    zvtest::MessageBoxAnswerer boxes;
    w.ui.m_pStartRecordingPushButton->click();
    ASSERT_TRUE(w.m_bRecording) << boxes.Texts().join('|').toStdString();
    zvtest::FeedProgramme(3.0);
    // Encoding runs behind the feed, so the test waits for at least 26 written packets before
    // stopping. Stopping at once could leave a file with too little to probe.
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_outputs.lines[0].mp4Output->WrittenVideoPackets() > 25; }, 20000));
    w.ui.m_pStartRecordingPushButton->click();
    EXPECT_FALSE(w.m_bRecording);

    // Each stream has its own subfolder under the chosen one. A missing folder lists as empty, so
    // the sub stream check below passes whether or not its folder was made.
    const QDir folder(media.FilePath("主码流"));
    const QStringList files = folder.entryList({"*.mp4"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    zvtest::FfprobeReader probe(folder.filePath(files.at(0)));
    EXPECT_EQ(probe.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(probe.Video().width, 960);  // "编码器2"
    EXPECT_EQ(probe.Video().height, 540);
    EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac"));
    // The sub stream stayed off.
    EXPECT_TRUE(QDir(media.FilePath("子码流")).entryList({"*.mp4"}, QDir::Files).isEmpty());
}

// The folder and format chosen on the audio tab are what the next sound recording uses, whichever
// tab's Save stores them (the PGM tab's too, after the operator moved there).
TEST_F(RecordingSettingsTest, AudioRecordingFollowsTheFolderAndFormatOfTheAudioTab)
{
    ZVCorvanta& w = Start();
    // Save button and format box are pointers to members, since the page is fetched anew on each
    // pass. The second row changes both format and folder, so settings left from the first pass
    // would be caught.
    struct Row {
        const char* what;
        const char* format;
        QPushButton* ZVVeidoDlg::*save;
        QCheckBox* ZVVeidoDlg::*box;
    } const rows[] = {
        {"audio tab's Save", "aac", &ZVVeidoDlg::m_saveChannelAudioRecordingPushButton, &ZVVeidoDlg::m_pSelectAACCheckBox},
        {"PGM tab's Save", "mp3", &ZVVeidoDlg::m_SavePGMRecordingPushButton, &ZVVeidoDlg::m_pSelectMp3CheckBox},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        zvtest::TempFolder media;
        w.ui.m_pSettingAudioRecordingButton->click();
        ZVSystemConfigDlg* host = w.m_pSystemConfigDlg;
        ASSERT_NE(host, nullptr);
        ZVVeidoDlg* page = host->RecordingPage();
        EXPECT_EQ(page->stackedWidget->currentIndex(), 2);
        (page->*row.box)->setChecked(true);
        zvtest::AnswerFileDialog(media.Path());
        page->m_pbAudioRecordButton->click();
        // Leaving the audio tab before saving checks that values set there survive the switch and
        // are stored by the other tab's button.
        if (row.save == &ZVVeidoDlg::m_SavePGMRecordingPushButton)
            page->m_PGMRecordingPushButton->click();
        (page->*row.save)->click();
        EXPECT_FALSE(host->isVisible());

        // Puts the channel choice straight onto the button instead of going through a chooser.
        // Channel 2 is why the file is looked for in the subfolder "2".
        w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道2"));
        w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道2"));
        ASSERT_TRUE(w.StartAudioRecord());
        // The AAC writer is preferred when present, so the MP3 pass relies on the first pass's
        // stop having cleared it. The casts give both branches one common type.
        ZvFilter* writer = w.m_outputs.aac ? static_cast<ZvFilter*>(w.m_outputs.aac)
                                           : static_cast<ZvFilter*>(w.m_outputs.mp3);
        ASSERT_NE(writer, nullptr);
        const uint32_t played = platform::timeGetTime();  // as channel 2's player releases it
        // Each block is 960 samples at 48000 Hz, which is 20 ms, so stamps advance by 20 and the
        // hundred blocks make 2 seconds. The offset i * 960 continues the tone from block to
        // block.
        for (int i = 0; i < 100; ++i) {
            ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, i * 960, 960, played + uint32_t(i * 20), 8000);
            writer->InputData(pcm);
        }
        w.StopAudioRecord();
        const QDir channel(media.Path() + "/2");
        const QStringList files = channel.entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << "the recording went elsewhere";
        // The format string serves as both file extension and ffprobe codec name, which are the
        // same for aac and mp3.
        EXPECT_TRUE(files.at(0).endsWith(QStringLiteral(".") + row.format));
        EXPECT_EQ(zvtest::FfprobeReader(channel.filePath(files.at(0))).Audio().codec, QString(row.format));
    }
}

TEST_F(RecordingSettingsTest, SettingsActionsOpenTheirPagesAndChannelRecordingStaysOutOfSight)
{
    ZVCorvanta& w = Start();
    w.ui.m_pSettingLiveEncoderButton->click();
    ASSERT_FALSE(w.m_pSystemConfigDlg.isNull());
    EXPECT_TRUE(w.m_pSystemConfigDlg->encoderPushButton->isChecked());
    EXPECT_EQ(w.m_pSystemConfigDlg->stackedWidget->currentWidget(), w.m_pSystemConfigDlg->EncoderPage());
    EXPECT_EQ(w.m_pSystemConfigDlg->EncoderPage()->encoderTableWidget->rowCount(), 2);

    // The settings button shows the window as it was left.
    w.ui.m_pSettingAudioRecordingButton->click();
    w.ui.setPushButton1->click();
    EXPECT_TRUE(w.m_pSystemConfigDlg->vedioPushButton->isChecked());
    EXPECT_EQ(w.m_pSystemConfigDlg->RecordingPage()->stackedWidget->currentIndex(), 2);

    // An edited encoder table is offered for saving when the window closes.
    w.m_pSystemConfigDlg->EncoderPage()->encoderTableWidget->removeRow(1);
    {
        // Answering "No" must drop the edit: the row is gone from the table only, and the model
        // still holds two encoders.
        zvtest::MessageBoxAnswerer boxes({"No"});
        w.m_pSystemConfigDlg->close();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("没有进行编码器保存，是否保存？")});
    }
    {
        // The settings are read under their mutex. The braces release it before the next click,
        // whose handlers may need it.
        QMutexLocker lock(&ZvProjectModel::Instance()->EncoderSettingsMutex());
        EXPECT_EQ(ZvProjectModel::Instance()->GetEncoderSettings().size(), 2);
    }

    // Channel recording has no tab, and the channels' record buttons stay hidden.
    w.ui.m_pSettingRecordingButton->click();
    EXPECT_TRUE(w.m_pSystemConfigDlg->RecordingPage()->m_channelRecordingPushButton->isHidden());
    // isHidden() tells the button's own state. The main window is itself hidden here, so a check
    // on isVisible() would pass for any button.
    for (ZVChannel* channel : w.m_listChannels) {
        auto* record = channel->findChild<QPushButton*>(QStringLiteral("m_pbRecordURL"));
        ASSERT_NE(record, nullptr);
        EXPECT_TRUE(record->isHidden());
    }
}

TEST_F(RecordingSettingsTest, AnotherProjectGetsSettingsPagesOfItsOwn)
{
    // Pages built for the first project must not save its values into the one opened later.
    ZVCorvanta& w = Start();
    w.ui.m_pSettingLiveEncoderButton->click();
    ASSERT_FALSE(w.m_pSystemConfigDlg.isNull());
    ASSERT_EQ(w.m_pSystemConfigDlg->EncoderPage()->encoderTableWidget->rowCount(), 2);
    // Hidden rather than closed, so the first project's pages can still be around when the other
    // project opens.
    w.m_pSystemConfigDlg->hide();

    // Differs from the first project where the pages show it: one encoder instead of two, and a
    // delay of 42000 that the page displays as 42.
    ZvProjectData other;
    other.InitNewProject(4, 2, 1280, 720, 25);
    other.GetDelay().SetDelayType(0);
    other.GetDelay().SetDelayTime(42000);
    other.SetEncoderSettings({ZvDefaultEncoderSettings(false).at(0)});
    const QString path = m_program.FilePath("other.xml");
    ASSERT_TRUE(other.SaveProject(path));
    w.OpenProject(path);

    w.ui.outputDelaySetPushButton->click();
    // The window is read again through the member, as opening a project may have replaced it.
    ASSERT_FALSE(w.m_pSystemConfigDlg.isNull());
    EXPECT_EQ(w.m_pSystemConfigDlg->DelayLivePage()->memoryDelayTimeLineEdit->text(), QStringLiteral("42"));
    w.m_pSystemConfigDlg->encoderPushButton->click();
    EXPECT_EQ(w.m_pSystemConfigDlg->EncoderPage()->encoderTableWidget->rowCount(), 1);
    // Saving from a leftover two-row table would put two encoders into the new project, so a count
    // of one shows the page was rebuilt. The lock is taken only after the save has returned.
    w.m_pSystemConfigDlg->EncoderPage()->slotsSaveSetting();
    QMutexLocker lock(&ZvProjectModel::Instance()->EncoderSettingsMutex());
    EXPECT_EQ(ZvProjectModel::Instance()->GetEncoderSettings().size(), 1);
}

} // namespace
