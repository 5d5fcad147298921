// What the operator changes in the system settings window waits for the window: it stays while
// other pages and tabs are shown, a Save or Confirm on any page stores it, and Cancel or the
// close button drops it, so that the window opened again shows what is stored. On a published
// project whose program folder is a temporary one, the real window with all its pages; folders
// are chosen with the real folder dialog.
#include "core/EventManager.h"
#include "core/ZvDisk.h"
#include "core/ZvIniConfig.h"
#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVEncoderDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PublishedProject.h"
#include "tests/support/TempFolder.h"
#include "ui/channel/ZVTuneDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

class SettingsWindowEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetExeDirectoryForTesting(m_program.Path().toStdString());
        Open();
    }
    void TearDown() override
    {
        m_hub.reset();
        m_project.reset();
        SetExeDirectoryForTesting("");
    }
    // A fresh project that delays 15 s in memory, and its settings window, shown.
    void Open()
    {
        m_hub.reset();
        m_project.reset();
        m_project = std::make_unique<zvtest::PublishedProject>(true);
        {
            QMutexLocker lock(&m_project->Model().ProjectMutex());
            m_project->Model().GetDelay().SetDelayType(0);
            m_project->Model().GetDelay().SetDelayTime(15000);
        }
        m_hub = std::make_unique<ZVSystemConfigDlg>();
        m_hub->show();
    }

public:  // the rows of a test name these through the fixture
    ZVSystemConfigDlg& Hub() { return *m_hub; }
    ZVVeidoDlg& Recording() { return *m_hub->RecordingPage(); }
    ZvProjectMedia Media()
    {
        QMutexLocker lock(&m_project->Model().ProjectMutex());
        return m_project->Model().GetMedia();
    }
    int DelayMs()
    {
        QMutexLocker lock(&m_project->Model().ProjectMutex());
        return m_project->Model().GetDelay().DelayTime;
    }
    QString Cell(int row)
    {
        const QTableWidgetItem* item = Recording().vedioTableWidget->item(row, 2);
        return item ? item->text() : QString();
    }
    // The page at stack index `page`, shown through its button.
    void ShowPage(int page)
    {
        QPushButton* const buttons[] = {Hub().shortcutPushButton, Hub().delayLivePushButton, nullptr,
                                        Hub().soundConsolePushButton, Hub().encoderPushButton, Hub().vedioPushButton};
        buttons[page]->click();
        ASSERT_EQ(Hub().stackedWidget->currentIndex(), page);
    }

    // An edit of the recording page's audio tab: another folder, AAC instead of MP3.
    void EditAudioTab()
    {
        Recording().m_channelAudioRecordingPushButton->click();
        zvtest::AnswerFileDialog(m_media.Path());
        Recording().m_pbAudioRecordButton->click();
        ASSERT_EQ(Recording().m_labAudioRecord->text(), m_media.Path());
        Recording().m_pSelectAACCheckBox->setChecked(true);
    }
    bool AudioTabStored() { return Media().AudioRecordPath == m_media.Path() && Media().AudioRecordFormat == "aac"; }
    bool AudioTabShowsEdit()
    {
        return Recording().m_labAudioRecord->text() == m_media.Path() && Recording().m_pSelectAACCheckBox->isChecked();
    }
    // An edit of the PGM tab: the main stream recorded with "编码器2" into other folders.
    void EditPgmTab()
    {
        Recording().m_PGMRecordingPushButton->click();
        Recording().MainStreamCombo()->setCurrentText(QStringLiteral("编码器2"));
        zvtest::AnswerFileDialog(m_media.Path());
        Recording().m_pstChangeSaveAddr->click();
        ASSERT_EQ(Cell(0), m_media.FilePath("主码流"));
    }
    bool PgmTabStored()
    {
        const ZvEncoderSetting main = m_project->Configs()[0].recordSetting;
        return main.codername == "2" && main.bEnableB && main.target == m_media.FilePath("主码流");
    }
    bool PgmTabShowsEdit()
    {
        return Recording().MainStreamCombo()->currentText() == QStringLiteral("编码器2") &&
               Cell(0) == m_media.FilePath("主码流");
    }

protected:
    zvtest::TempFolder m_program;
    zvtest::TempFolder m_media;
    std::unique_ptr<zvtest::PublishedProject> m_project;
    std::unique_ptr<ZVSystemConfigDlg> m_hub;
};

// The two tabs of the recording page are one form: a change on one tab is stored by the Save of
// the other, stays when the tabs are switched, and goes with Cancel on either.
TEST_F(SettingsWindowEditsTest, AChangeOnOneRecordingTabIsStoredByTheSaveOfEither)
{
    using T = SettingsWindowEditsTest;
    using Button = QPushButton* ZVVeidoDlg::*;
    const Button pgm = &ZVVeidoDlg::m_PGMRecordingPushButton;
    const Button audio = &ZVVeidoDlg::m_channelAudioRecordingPushButton;
    struct Row {
        const char* what;
        void (T::*edit)();
        bool (T::*stored)();
        bool (T::*shown)();
        Button tabAfter;  // the tab shown after the edit
        Button tabLast;   // the tab whose button ends
        Button end;       // that button
        bool storing;
    };
    const Row rows[] = {
        {"audio folder, PGM Save", &T::EditAudioTab, &T::AudioTabStored, &T::AudioTabShowsEdit, pgm, pgm,
         &ZVVeidoDlg::m_SavePGMRecordingPushButton, true},
        {"audio folder, to PGM and back, audio Save", &T::EditAudioTab, &T::AudioTabStored, &T::AudioTabShowsEdit,
         pgm, audio, &ZVVeidoDlg::m_saveChannelAudioRecordingPushButton, true},
        {"audio folder, PGM Cancel", &T::EditAudioTab, &T::AudioTabStored, &T::AudioTabShowsEdit, pgm, pgm,
         &ZVVeidoDlg::m_CancelPGMRecordingPushButton, false},
        {"PGM encoder and folder, audio Save", &T::EditPgmTab, &T::PgmTabStored, &T::PgmTabShowsEdit, audio, audio,
         &ZVVeidoDlg::m_saveChannelAudioRecordingPushButton, true},
        {"PGM encoder and folder, to audio and back, PGM Save", &T::EditPgmTab, &T::PgmTabStored,
         &T::PgmTabShowsEdit, audio, pgm, &ZVVeidoDlg::m_SavePGMRecordingPushButton, true},
        {"PGM encoder and folder, audio Cancel", &T::EditPgmTab, &T::PgmTabStored, &T::PgmTabShowsEdit, audio,
         audio, &ZVVeidoDlg::m_cancelChannelAudioRecordingPushButton, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Open();
        ZVVeidoDlg& page = Recording();
        ShowPage(ZVSystemConfigDlg::kRecordingPage);
        (this->*row.edit)();
        (page.*row.tabAfter)->click();
        (page.*row.tabLast)->click();
        (page.*row.end)->click();
        EXPECT_FALSE(Hub().isVisible());
        EXPECT_EQ((this->*row.stored)(), row.storing);

        Hub().show();
        (page.*row.tabAfter)->click();
        (page.*row.tabLast)->click();
        EXPECT_EQ((this->*row.shown)(), row.storing) << "the window opened again shows what is stored";
    }
}

// A change on one page of the window, ended on another: its own Confirm after another page was
// shown, and another page's Save, store it; another page's Cancel and the close button drop it.
// Each row's window is opened again: it shows what is stored.
TEST_F(SettingsWindowEditsTest, AChangeOnOnePageWaitsForTheWindowsSaveOrCancel)
{
    struct Edit {
        const char* what;
        int page;
        std::function<void()> make;
        std::function<bool()> stored;  // the change is in the project, or went to the mix
        std::function<bool()> shown;   // the page shows the change
        QPushButton* (*ownSave)(ZVSystemConfigDlg&);
    };
    QSignalSpy agc(EventManager::instance(), &EventManager::inputAGC);
    auto agcOn = [&] { return !agc.isEmpty() && agc.last().at(1).toBool(); };
    const std::vector<Edit> edits = {
        {"delay typed", ZVSystemConfigDlg::kDelayLivePage,
         [&] { Hub().DelayLivePage()->memoryDelayTimeLineEdit->setText(QStringLiteral("25")); },
         [&] { return DelayMs() == 25000; },
         [&] { return Hub().DelayLivePage()->memoryDelayTimeLineEdit->text() == QStringLiteral("25"); },
         [](ZVSystemConfigDlg& h) { return h.DelayLivePage()->delayLiveTabConfirmPushButton; }},
        {"AGC switched on", ZVSystemConfigDlg::kSoundConsolePage,
         [&] { Hub().SoundConsolePage()->m_pUsingACGCheckBox->setChecked(true); }, agcOn,
         [&] { return Hub().SoundConsolePage()->m_pUsingACGCheckBox->isChecked(); },
         [](ZVSystemConfigDlg& h) { return h.SoundConsolePage()->soundConsoleTabConfirmPushButton; }},
        {"audio recording folder", ZVSystemConfigDlg::kRecordingPage, [&] { EditAudioTab(); },
         [&] { return AudioTabStored(); }, [&] { return AudioTabShowsEdit(); },
         [](ZVSystemConfigDlg& h) { return h.RecordingPage()->m_saveChannelAudioRecordingPushButton; }},
        {"PGM recording", ZVSystemConfigDlg::kRecordingPage, [&] { EditPgmTab(); }, [&] { return PgmTabStored(); },
         [&] { return PgmTabShowsEdit(); },
         [](ZVSystemConfigDlg& h) { return h.RecordingPage()->m_SavePGMRecordingPushButton; }},
    };
    // The other page: the delayed-live page, or the sound console's for a change of the delay.
    auto otherPage = [](const Edit& e) {
        return e.page == ZVSystemConfigDlg::kDelayLivePage ? int(ZVSystemConfigDlg::kSoundConsolePage)
                                                            : int(ZVSystemConfigDlg::kDelayLivePage);
    };
    auto otherButton = [](ZVSystemConfigDlg& h, int page, bool save) -> QPushButton* {
        if (page == ZVSystemConfigDlg::kDelayLivePage)
            return save ? h.DelayLivePage()->delayLiveTabConfirmPushButton : h.DelayLivePage()->delayLiveTabCancelPushButton;
        return save ? h.SoundConsolePage()->soundConsoleTabConfirmPushButton
                    : h.SoundConsolePage()->soundConsoleTabCancelPushButton;
    };
    enum Ending { kOwnSaveAfterAnotherPage, kOthersSave, kOthersCancel, kCloseButton };
    struct End {
        const char* what;
        Ending ending;
        bool storing;
    } const ends[] = {{"its own Confirm after another page", kOwnSaveAfterAnotherPage, true},
                      {"another page's Save", kOthersSave, true},
                      {"another page's Cancel", kOthersCancel, false},
                      {"the window's close button", kCloseButton, false}};
    for (const Edit& edit : edits) {
        for (const End& end : ends) {
            SCOPED_TRACE(std::string(edit.what) + ", " + end.what);
            Open();
            agc.clear();
            ShowPage(edit.page);
            edit.make();
            const int other = otherPage(edit);
            ShowPage(other);
            switch (end.ending) {
            case kOwnSaveAfterAnotherPage:
                ShowPage(edit.page);
                edit.ownSave(Hub())->click();
                break;
            case kOthersSave:
            case kOthersCancel:
                otherButton(Hub(), other, end.ending == kOthersSave)->click();
                break;
            case kCloseButton:
                Hub().systemConfigDlgClosePushButton->click();
                break;
            }
            EXPECT_FALSE(Hub().isVisible());
            EXPECT_EQ(edit.stored(), end.storing);
            Hub().show();
            ShowPage(edit.page);
            EXPECT_EQ(edit.shown(), end.storing) << "the window opened again shows what is stored";
        }
    }
}

// A Save of one page that another page cannot store (a disk delay outside a solid-state disk)
// stores nothing: the window shows the refusing page with its message and stays open; once that
// page is put right, the same Save stores both.
TEST_F(SettingsWindowEditsTest, APageThatCannotStoreItsChangeHoldsTheWholeSave)
{
    const QString folder = QStringLiteral("/dev/shm");  // tmpfs: never a solid-state disk
    ASSERT_FALSE(checkoutSSDDisk(folder.toStdString()));
    ZVDelayLiveDlg* delay = Hub().DelayLivePage();
    QSignalSpy delays(delay, &ZVDelayLiveDlg::delayTypeAndTimeSignal);
    ShowPage(ZVSystemConfigDlg::kDelayLivePage);
    delay->diskCheckBox->click();
    delay->diskDelayTimeLineEdit->setText(QStringLiteral("30"));
    delay->m_pstDiskPathEdit->setText(folder);
    ShowPage(ZVSystemConfigDlg::kRecordingPage);
    EditAudioTab();
    {
        zvtest::MessageBoxAnswerer boxes;
        Recording().m_saveChannelAudioRecordingPushButton->click();
        EXPECT_EQ(boxes.Texts(),
                  QStringList{QStringLiteral("路径硬盘不是SSD硬盘，请使用选择SSD硬盘所在的路径或内存延时")});
    }
    EXPECT_TRUE(Hub().isVisible());
    EXPECT_EQ(Hub().stackedWidget->currentWidget(), delay);
    EXPECT_TRUE(Hub().delayLivePushButton->isChecked());
    EXPECT_FALSE(AudioTabStored());
    EXPECT_EQ(delays.count(), 0);
    EXPECT_EQ(DelayMs(), 15000);

    delay->memoryCheckBox->click();
    ShowPage(ZVSystemConfigDlg::kRecordingPage);
    Recording().m_saveChannelAudioRecordingPushButton->click();
    EXPECT_FALSE(Hub().isVisible());
    EXPECT_TRUE(AudioTabStored());
    ASSERT_EQ(delays.count(), 1) << "the delay page, changed, is stored too";
    EXPECT_EQ(DelayMs(), 15000);
}

} // namespace
