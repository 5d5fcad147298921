// The outputs chosen in the console's output settings window, with real peers: the programme's
// sound reaches the sound device chosen on its page (a PulseAudio null sink, recorded from its
// monitor); the DeckLink output plays on the card of the DeckLink page from its first switch-on
// (fake DeckLink driver); the guest-link sound device is refused when the programme uses it; the
// sound card's recording (that sink's monitor) lasts the time recorded and says so; a
// user-defined push reaches nginx and its password is found in no log and no file.
#include "config/ZvMainConfiguration.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "mainwindow/ZVCorvanta.h"
#include "output/DecklinkWorkThread.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "output/ZvDeckLinkOutputFilter.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVSetDlg.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/ProgrammeFeed.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using zvtest::DialogAnswerer;

void ClickOk(QWidget* dialog)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("确定"))
            button->click();
}

// Selects `name` on a sound device list; false when it is not listed.
bool ChooseDevice(AudioOutputSelectionDialog& page, const QString& name)
{
    const QList<QListWidgetItem*> found = page.listWidget->findItems(name, Qt::MatchExactly);
    if (found.isEmpty())
        return false;
    page.listWidget->setCurrentItem(found.first());
    return true;
}

// Qt's sound support connects to a sound server once per process, at its first use, and other
// tests of this program (any that builds the settings window) may come first: when these tests
// are to run, the private server is started before any test.
class PrivateSoundServerFirst : public ::testing::Environment {
public:
    void SetUp() override
    {
        const ::testing::UnitTest* run = ::testing::UnitTest::GetInstance();
        for (int i = 0; i < run->total_test_suite_count(); ++i)
            if (run->GetTestSuite(i)->name() == std::string("OutputSettingsTest") &&
                run->GetTestSuite(i)->test_to_run_count() > 0)
                zvtest::PulseAudioServer::Shared();
    }
};
[[maybe_unused]] ::testing::Environment* const g_privateSoundServer =
    ::testing::AddGlobalTestEnvironment(new PrivateSoundServerFirst);

class OutputSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zvtest::PulseAudioServer::Shared();
        UseProgramFolder(m_program.Path());
        ZVCorvanta::SetProcessExitForTesting([](int) {});
    }
    void TearDown() override
    {
        m_window.reset();
        ZVCorvanta::SetProcessExitForTesting(nullptr);
        SetExeDirectoryForTesting("");
    }
    // The program folder of the test, with the PCM source module the sound-card output loads.
    static void UseProgramFolder(const QString& folder)
    {
        const QString module = QStringLiteral("zelvo_pcm_source.ax");
        QFile::copy(QCoreApplication::applicationDirPath() + "/" + module, folder + "/" + module);
        SetExeDirectoryForTesting(folder.toStdString());
    }
    ZVCorvanta& Start(const QString& programFolder)
    {
        m_window = std::make_unique<ZVCorvanta>(&m_mutex, 1280, 720, 25, programFolder + "/default.xml");
        m_window->hide();
        m_window->InitChannels();
        return *m_window;
    }

    zvtest::TempFolder m_program;
    ZvInstanceMutex m_mutex{QStringLiteral("ZvOutputSettingsTest")};
    std::unique_ptr<ZVCorvanta> m_window;
};

TEST_F(OutputSettingsTest, ProgrammeSoundPlaysOnTheDeviceChosenInTheSettingsWindow)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    ZVCorvanta& w = Start(m_program.Path());

    // Switched on before anything was chosen: the window is made (hidden, no parent) and its
    // empty sound page is read.
    {
        zvtest::MessageBoxAnswerer boxes;
        w.ui.m_PGMAudioButton->setChecked(true);
        EXPECT_EQ(boxes.Texts(), QStringList{"未选择声卡输出设备"});
    }
    ASSERT_NE(w.m_pSetDlg, nullptr);
    EXPECT_FALSE(w.m_pSetDlg->isVisible());
    EXPECT_EQ(w.m_pSetDlg->parentWidget(), nullptr);
    EXPECT_EQ(w.m_outputs.soundCard, nullptr);
    w.ui.m_PGMAudioButton->setChecked(false);

    // The settings button shows the same window, now the main window's.
    ZVSetDlg* settings = w.m_pSetDlg;
    w.ui.PGMSetPushButton->click();
    EXPECT_EQ(w.m_pSetDlg, settings);
    EXPECT_EQ(settings->parentWidget(), &w);
    EXPECT_TRUE(settings->isWindow());
    EXPECT_TRUE(settings->isVisible());
    settings->m_pbAudioDevice->click();
    ASSERT_TRUE(ChooseDevice(settings->m_audioPage, pulse.SinkName()));
    settings->m_audioPage.m_pstBufferCounterLineEdit->setText(QStringLiteral("20"));
    settings->m_audioPage.m_pstAcceptButton->click();
    EXPECT_FALSE(settings->isVisible());

    {
        zvtest::MessageBoxAnswerer boxes;
        w.ui.m_PGMAudioButton->setChecked(true);
        EXPECT_TRUE(boxes.Texts().isEmpty()) << boxes.Texts().join('|').toStdString();
    }
    ASSERT_NE(w.m_outputs.soundCard, nullptr);
    EXPECT_EQ(w.m_outputs.soundCard->RendererName(), pulse.SinkName());
    EXPECT_EQ(w.m_outputs.pgmSoundDelay, 20);
    EXPECT_EQ(main_configuration()->programSoundCardName, pulse.SinkName());
    ASSERT_TRUE(zvtest::WaitFor([&] { return w.m_outputs.soundCard->IsPlaying(); }, 10000));

    pulse.StartRecording();
    zvtest::FeedProgramme(3.0);
    ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4, 10000));
    const QByteArray pcm = zvtest::ToneDetector::TrimSilence(pulse.StopRecording(), 2);
    ASSERT_GT(pcm.size(), 48000 * 4) << "less than a second of the programme came out";
    // The programme's tone (0.24 of full scale), judged stretch by stretch (100 ms) as a share of
    // the stretch's level, by the typical stretch: the programme is fed at about real time, and a
    // late frame on a busy machine breaks the tone's phase in a stretch, not what the sound is.
    std::vector<double> toneShare, otherShare;
    double loudest = 0;
    const int stretchBytes = 4800 * 4;
    for (int at = 0; at + stretchBytes <= pcm.size(); at += stretchBytes) {
        const QByteArray stretch = pcm.mid(at, stretchBytes);
        const double level = zvtest::ToneDetector::Rms(stretch, 2, 0) * std::sqrt(2.0);
        if (level <= 0.01)
            continue;
        const double tone = zvtest::ToneDetector::Amplitude(stretch, 2, 0, 48000, 1000);
        loudest = std::max(loudest, tone);
        toneShare.push_back(tone / level);
        otherShare.push_back(zvtest::ToneDetector::Amplitude(stretch, 2, 0, 48000, 440) / level);
    }
    ASSERT_GE(toneShare.size(), 10u);
    std::nth_element(toneShare.begin(), toneShare.begin() + toneShare.size() / 2, toneShare.end());
    std::nth_element(otherShare.begin(), otherShare.begin() + otherShare.size() / 2, otherShare.end());
    EXPECT_GT(toneShare[toneShare.size() / 2], 0.4);
    EXPECT_LT(otherShare[otherShare.size() / 2], 0.1);
    EXPECT_GT(loudest, 0.15) << "the tone comes out at about the level it was fed";

    w.ui.m_PGMAudioButton->setChecked(false);
    EXPECT_EQ(w.m_outputs.soundCard, nullptr);
    EXPECT_TRUE(main_configuration()->programSoundCardName.isEmpty());
}

TEST_F(OutputSettingsTest, FirstDeckLinkSwitchOnPlaysOnTheCardOfTheDeckLinkPage)
{
    auto monitor = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Monitor", false, true);
    auto duo = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Duo 2", true, true);
    zvtest::ScopedFakeDeckLinkDriver driver({monitor, duo});
    ZVCorvanta& w = Start(m_program.Path());
    main_configuration()->m_strDeckLinkOutputDevice = QStringLiteral("DeckLink Duo 2"); // confirmed earlier

    // No settings window yet: this switch-on makes it, and plays on the card its page lists first.
    ASSERT_EQ(w.m_pSetDlg, nullptr);
    w.SlotHDMIFromKeyboard();
    ASSERT_NE(w.m_pSetDlg, nullptr);
    EXPECT_FALSE(w.m_pSetDlg->isVisible());
    ASSERT_NE(w.m_outputs.deckLink, nullptr);
    EXPECT_EQ(w.m_outputs.deckLink->GetName(), QStringLiteral("DeckLink Duo 2"));
    zvtest::FeedProgramme(1.0, 1920, 1080);
    EXPECT_TRUE(zvtest::WaitFor([&] { return duo->Output()->PlayoutCount() > 5; }, 20000));
    EXPECT_EQ(monitor->Output()->PlayoutCount(), 0u);
    w.SlotHDMIFromKeyboard();
    EXPECT_EQ(w.m_outputs.deckLink, nullptr);
    EXPECT_FALSE(duo->Output()->VideoEnabled());

    // Another card chosen on the page (not confirmed): the next switch-on plays there.
    emit w.m_pSetDlg->m_deckLinkPage.m_pOutputDevices->activated(QStringLiteral("DeckLink Mini Monitor"));
    w.SlotHDMIFromKeyboard();
    ASSERT_NE(w.m_outputs.deckLink, nullptr);
    zvtest::FeedProgramme(1.0, 1920, 1080);
    EXPECT_TRUE(zvtest::WaitFor([&] { return monitor->Output()->PlayoutCount() > 5; }, 20000));
    w.SlotHDMIFromKeyboard();
    EXPECT_EQ(main_configuration()->m_strDeckLinkOutputDevice, QStringLiteral("DeckLink Duo 2"));
}

TEST_F(OutputSettingsTest, GuestSoundDeviceIsRefusedWhileTheProgrammeUsesIt)
{
    ZVCorvanta& w = Start(m_program.Path());
    const QString sink = zvtest::PulseAudioServer::Shared().SinkName();
    main_configuration()->guestSoundCardName.clear();
    struct Case {
        const char* name;
        QString programme; // the programme's sound device
        bool accept;
        QStringList notices;
        QString registry;  // the guest device in the registry afterwards
    };
    const Case cases[] = {
        {"cancelled", QStringLiteral("Desk"), false, {}, QString()},
        {"another device than the programme's", QStringLiteral("Desk"), true, {}, sink},
        {"the programme's device", sink, true, {"选择的声卡输出设备正被使用..."}, sink},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main_configuration()->programSoundCardName = c.programme;
        DialogAnswerer<AudioOutputSelectionDialog> chooser([&](AudioOutputSelectionDialog* d) {
            ASSERT_TRUE(ChooseDevice(*d, sink));
            d->m_pstBufferCounterLineEdit->setText(QStringLiteral("6"));
            (c.accept ? d->m_pstAcceptButton : d->m_pstRejectButton)->click();
        });
        zvtest::MessageBoxAnswerer boxes;
        w.ui.connectSetPushButton->click();
        EXPECT_EQ(chooser.Count(), 1);
        EXPECT_EQ(boxes.Texts(), c.notices);
        EXPECT_EQ(main_configuration()->guestSoundCardName, c.registry);
    }
    // The refused choice is still remembered as the dialog's preset; the registry keeps its device.
    EXPECT_EQ(w.m_outputs.guestSoundDevice, sink);
    EXPECT_EQ(w.m_outputs.guestSoundDelay, 6);
    main_configuration()->programSoundCardName.clear();
    main_configuration()->guestSoundCardName.clear();
}

// The sound card's recording ("音频录制" of a capture device: the monitor of the null sink, into
// which a second of tone is played, then nothing) in both formats: the file lasts the time
// recorded with the tone at its start, and says the length it decodes to.
TEST_F(OutputSettingsTest, TheSoundCardsRecordingLastsTheTimeRecordedAndSaysSo)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    ZVCorvanta& w = Start(m_program.Path());
    const QString card = QStringLiteral("Monitor of Null Output");
    for (const char* format : {"aac", "mp3"}) {
        SCOPED_TRACE(format);
        zvtest::TempFolder folder;
        {
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder.Path());
            ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(format);
        }
        w.ui.m_selectAudioRecordPushButton->setText(card);
        w.ui.m_selectAudioRecordPushButton->setToolTip(card);
        // The file spans the writer's start to its stop, which lie inside the clicks (the start
        // click opens the device first).
        QElapsedTimer withClicks;
        withClicks.start();
        w.ui.m_pStartAudioRecordingPushButton->click();
        ASSERT_TRUE(w.m_bAudioRecording);
        QElapsedTimer betweenClicks;
        betweenClicks.start();
        pulse.PlayPcm(zvtest::ToneDetector::Sine(1000, 0.5, 1.0));
        // All of the tone was played by now, and the file started after withClicks did.
        const double playedBy = withClicks.elapsed() / 1000.0;
        // Then six seconds with nothing played, the status tick running.
        EXPECT_TRUE(zvtest::WaitFor([&] { return betweenClicks.elapsed() >= 7000; }, 20000));
        const double least = betweenClicks.elapsed() / 1000.0;
        w.ui.m_pStartAudioRecordingPushButton->click();
        const double most = withClicks.elapsed() / 1000.0;
        ASSERT_FALSE(w.m_bAudioRecording);

        const QStringList files = QDir(folder.Path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString path = folder.FilePath(files[0]);
        const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
        const double length = pcm.size() / 4.0 / 48000;
        EXPECT_GT(length, least - 0.5) << "the file is shorter than the time recorded (" << least << " s)";
        EXPECT_LT(length, most + 0.5) << "the file is longer than the time recorded (" << most << " s)";
        // The tone, wherever the busy machine let pacat start it: whole, without a gap, where it
        // was played, and nothing after it.
        const QByteArray tone = zvtest::ToneDetector::TrimSilence(pcm, 2, 0.05);
        const int toneEnd = pcm.lastIndexOf(tone) + tone.size();
        EXPECT_NEAR(tone.size() / 4.0 / 48000, 1.0, 0.1) << "the tone is not whole";
        EXPECT_EQ(zvtest::ToneDetector::SilentRuns(tone, 2, 48, 0.05).size(), 0) << "the tone has a gap";
        EXPECT_GT(zvtest::ToneDetector::Amplitude(tone, 2, 0, 48000, 1000), 0.35);
        EXPECT_LT(toneEnd / 4.0 / 48000, playedBy + 0.5) << "the tone lies later than it was played";
        EXPECT_LT(zvtest::ToneDetector::Rms(pcm.mid(toneEnd + 48000 * 4 / 10), 2, 0), 0.01);
        EXPECT_NEAR(zvtest::FfprobeReader(path).Duration(), length, 0.1) << "the file says another length";
    }
}

TEST_F(OutputSettingsTest, UserDefinedPushReachesNginxAndItsPasswordIsNeitherLoggedNorWritten)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::ProgramLog log; // the program folder is now the log's, with real log files
    UseProgramFolder(log.ProgramFolder());
    const QString password = QStringLiteral("Pw-7731-never-in-clear");
    ZVCorvanta& w = Start(log.ProgramFolder());
    {
        DialogAnswerer<ZVUserDefineLiveDlg> typed([&](ZVUserDefineLiveDlg* d) {
            d->m_LineRtmpPushName->setText(QStringLiteral("自定义一"));
            d->m_LineRtmpPushAddr->setText("  " + nginx.RtmpUrl("live", "own") + " ");
            d->m_LineRtmpUser->setText(QStringLiteral("publisher"));
            d->m_LineRtmpPwd->setText(password);
            d->m_pbApply->click();
        });
        w.ui.m_userDefineFlowConfigPushButton->click();
        EXPECT_EQ(typed.Count(), 1);
    }
    ASSERT_EQ(w.m_outputs.userEntries.size(), 1);
    EXPECT_EQ(w.m_outputs.userEntries.at(0).address, nginx.RtmpUrl("live", "own"));

    w.ui.selectLiveComboBox->setCurrentText(QStringLiteral("自定义一"));
    DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        ClickOk(d);
    });
    {
        zvtest::MessageBoxAnswerer boxes;
        w.ui.m_pStartLiveButton->click();
        ASSERT_TRUE(w.m_bLiveRunning) << boxes.Texts().join('|').toStdString();
    }
    zvtest::FeedProgramme(1.0);
    ASSERT_TRUE(nginx.WaitForPublishing("live", "own", 20000));
    zvtest::FeedProgramme(2.0);
    w.ui.m_pStartLiveButton->click();
    EXPECT_FALSE(w.m_bLiveRunning);
    ASSERT_TRUE(nginx.WaitForIdle("live", "own", 10000));
    QString recording;
    for (const QString& file : nginx.RecordedFiles())
        if (QFileInfo(file).fileName().startsWith(QStringLiteral("own")))
            recording = file;
    ASSERT_FALSE(recording.isEmpty());
    EXPECT_EQ(zvtest::FfprobeReader(recording).Video().codec, QStringLiteral("h264"));

    // Saved with the project and every setting; then no file of the program folder holds it.
    w.SaveProjectTo(log.ProgramFolder() + "/own.xml");
    EXPECT_FALSE(log.Text().isEmpty());
    EXPECT_FALSE(log.Text().contains(password));
    int files = 0;
    QDirIterator it(log.ProgramFolder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        EXPECT_FALSE(file.readAll().contains(password.toUtf8())) << file.fileName().toStdString();
        ++files;
    }
    EXPECT_GT(files, 2);
}

} // namespace
