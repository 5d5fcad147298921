// The recording page in a settings window of its own (page, page stack, window), on a published
// project whose program folder is a temporary one: what it shows, what Save writes into the
// recording configurations and the Media record, what Cancel drops, the folder choices with the
// real folder dialog, the refusals of folders that cannot be made, and the round trip through a
// saved project file.
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "settings/ZVVeidoDlg.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PublishedProject.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

void MakeFile(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

class RecordingPageTest : public ::testing::Test {
protected:
    void SetUp() override { SetExeDirectoryForTesting(m_program.Path().toStdString()); }
    void TearDown() override
    {
        m_hub.reset();
        SetExeDirectoryForTesting("");
    }
    // The page in a settings window, shown.
    ZVVeidoDlg& Open()
    {
        auto* page = new ZVVeidoDlg;
        m_hub = std::make_unique<QDialog>();
        auto* stack = new QStackedWidget(m_hub.get());
        (new QVBoxLayout(m_hub.get()))->addWidget(stack);
        stack->addWidget(page);
        m_hub->show();
        return *page;
    }
    QString Program(const QString& rest) const { return QDir(m_program.Path()).absolutePath() + rest; }
    QString Cell(ZVVeidoDlg& page, int row) const
    {
        const QTableWidgetItem* item = page.vedioTableWidget->item(row, 2);
        return item ? item->text() : QString();
    }
    ZvProjectMedia Media()
    {
        QMutexLocker lock(&m_project.Model().ProjectMutex());
        return m_project.Model().GetMedia();
    }

    zvtest::TempFolder m_program;
    zvtest::PublishedProject m_project;
    std::unique_ptr<QDialog> m_hub;
};

TEST_F(RecordingPageTest, NewProjectShowsDefaultFoldersAndNoRecordingEncoder)
{
    ZVVeidoDlg& page = Open();
    EXPECT_EQ(Items(page.MainStreamCombo()), (QStringList{"编码器1", "编码器2", "不开启"}));
    EXPECT_EQ(page.MainStreamCombo()->currentText(), QStringLiteral("不开启"));
    EXPECT_EQ(page.SubStreamCombo()->currentText(), QStringLiteral("不开启"));
    EXPECT_EQ(page.vedioTableWidget->item(0, 0)->text(), QStringLiteral("PGM主码流"));
    EXPECT_EQ(page.vedioTableWidget->item(1, 0)->text(), QStringLiteral("PGM子码流"));
    EXPECT_EQ(Cell(page, 0), Program("/mp4/主码流"));
    EXPECT_EQ(Cell(page, 1), Program("/mp4/子码流"));
    EXPECT_FALSE(QDir(Program("/mp4")).exists());  // shown, not made
    // The channel and audio folders become the project's, made on the way.
    EXPECT_EQ(Media().RecordPath, Program("/record/"));
    EXPECT_EQ(Media().AudioRecordPath, Program("/record/audio"));
    EXPECT_TRUE(QDir(Program("/record/audio")).exists());
    EXPECT_TRUE(page.m_pSelectMp3CheckBox->isChecked());  // a new project records MP3
    EXPECT_TRUE(page.m_channelRecordingPushButton->isHidden());
    EXPECT_TRUE(page.m_PGMRecordingPushButton->isChecked());
    EXPECT_EQ(page.stackedWidget->currentIndex(), 0);
}

TEST_F(RecordingPageTest, SaveWritesBothStreamsKeepsThePushAndClosesTheWindow)
{
    std::vector<ZvEncoderConfig> configs = m_project.Configs();
    configs[0].pushSetting.codername = QStringLiteral("1");
    configs[0].pushSetting.target = QStringLiteral("rtmp://cdn/live/a");
    configs[1].recordSetting.target = QStringLiteral("/kept/sub");  // recording off, folder set
    m_project.SetConfigs(configs);
    ZVVeidoDlg& page = Open();
    EXPECT_EQ(Cell(page, 1), QStringLiteral("/kept/sub"));
    page.MainStreamCombo()->setCurrentText(QStringLiteral("编码器2"));
    page.SubStreamCombo()->setCurrentText(QStringLiteral("编码器1"));
    page.vedioTableWidget->item(1, 2)->setText(m_program.FilePath("sub"));

    // The live push changes line 1 while the page is open; saving must not undo that.
    configs = m_project.Configs();
    configs[0].pushSetting.target = QStringLiteral("rtmp://cdn/live/b");
    m_project.SetConfigs(configs);
    page.m_SavePGMRecordingPushButton->click();
    EXPECT_FALSE(m_hub->isVisible());

    configs = m_project.Configs();
    const ZvEncoderSetting& main = configs[0].recordSetting;
    EXPECT_EQ(main.codername, QStringLiteral("2"));
    EXPECT_EQ(main.videoParam.Width, 960);
    EXPECT_TRUE(main.bEnableA);
    EXPECT_TRUE(main.bEnableB);
    EXPECT_EQ(main.target, Program("/mp4/主码流"));
    EXPECT_TRUE(QDir(main.target).exists());
    EXPECT_EQ(configs[1].recordSetting.codername, QStringLiteral("1"));
    EXPECT_EQ(configs[1].recordSetting.target, m_program.FilePath("sub"));
    EXPECT_EQ(configs[0].pushSetting.target, QStringLiteral("rtmp://cdn/live/b"));

    // Switching a stream off keeps its encoder and folder, clears only its recording flag.
    m_hub->show();
    page.SubStreamCombo()->setCurrentText(QStringLiteral("不开启"));
    page.m_SavePGMRecordingPushButton->click();
    configs = m_project.Configs();
    EXPECT_FALSE(configs[1].recordSetting.bEnableB);
    EXPECT_TRUE(configs[1].recordSetting.bEnableA);
    EXPECT_EQ(configs[1].recordSetting.codername, QStringLiteral("1"));
    EXPECT_EQ(configs[1].recordSetting.target, m_program.FilePath("sub"));
}

TEST_F(RecordingPageTest, EncoderListChangesReorderTheChoicesAndKeepThemByName)
{
    ZVVeidoDlg& page = Open();
    page.MainStreamCombo()->setCurrentText(QStringLiteral("编码器2"));
    QList<ZvEncoderSetting> settings = m_project.Settings();
    settings.removeFirst();
    settings << ZvDefaultEncoderSettings(false).at(0);
    settings.last().codername = QStringLiteral("3");
    settings.last().showname = QStringLiteral("编码器3");
    m_project.SetSettings(settings);
    emit EventManager::instance()->inputChangeEncoder();
    EXPECT_EQ(Items(page.MainStreamCombo()), (QStringList{"不开启", "编码器2", "编码器3"}));
    EXPECT_EQ(page.MainStreamCombo()->currentText(), QStringLiteral("编码器2"));
    EXPECT_EQ(page.SubStreamCombo()->currentText(), QStringLiteral("不开启"));

    // The window opened again puts back the choice last loaded or saved: one that was only kept
    // through a change of the list was never saved.
    page.MainStreamCombo()->setCurrentText(QStringLiteral("编码器3"));
    page.m_CancelPGMRecordingPushButton->click();
    EXPECT_FALSE(m_hub->isVisible());
    m_hub->show();
    EXPECT_EQ(page.MainStreamCombo()->currentText(), QStringLiteral("不开启"));
}

TEST_F(RecordingPageTest, FolderButtonMakesBothStreamFoldersOrRefusesWithAMessage)
{
    ZVVeidoDlg& page = Open();
    zvtest::TempFolder media;
    zvtest::AnswerFileDialog(media.Path());
    page.m_pstChangeSaveAddr->click();
    EXPECT_EQ(Cell(page, 0), media.FilePath("主码流"));
    EXPECT_EQ(Cell(page, 1), media.FilePath("子码流"));
    EXPECT_TRUE(QDir(media.FilePath("子码流")).exists());

    zvtest::AnswerFileDialog(QString());  // cancelled: nothing changes
    page.m_pstChangeSaveAddr->click();
    EXPECT_EQ(Cell(page, 0), media.FilePath("主码流"));

    zvtest::TempFolder blocked;
    MakeFile(blocked.FilePath("主码流"));
    zvtest::MessageBoxAnswerer boxes;
    zvtest::AnswerFileDialog(blocked.Path());
    page.m_pstChangeSaveAddr->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("设置路径失败")});
    EXPECT_EQ(Cell(page, 0), media.FilePath("主码流"));
}

TEST_F(RecordingPageTest, FoldersThatCannotBeMadeAreNeverStored)
{
    // "record" is a file in the program folder: no default channel or audio folder can be made.
    MakeFile(Program("/record"));
    zvtest::MessageBoxAnswerer boxes;
    ZVVeidoDlg& page = Open();
    EXPECT_EQ(boxes.Texts(), (QStringList{"创建通道录像目录失败", "创建通道音频录制目录失败"}));
    EXPECT_TRUE(Media().RecordPath.isEmpty());
    EXPECT_TRUE(Media().AudioRecordPath.isEmpty());

    // Saving a folder that cannot be made stores nothing and leaves the window open.
    page.stackedWidget->setCurrentIndex(2);
    page.m_labAudioRecord->setText(Program("/record/audio"));
    page.m_saveChannelAudioRecordingPushButton->click();
    page.MainStreamCombo()->setCurrentText(QStringLiteral("编码器1"));
    page.vedioTableWidget->item(0, 2)->setText(Program("/record/mp4"));
    page.m_SavePGMRecordingPushButton->click();
    EXPECT_EQ(boxes.Texts().mid(2), (QStringList{"设置路径失败", "设置路径失败"}));
    EXPECT_TRUE(m_hub->isVisible());
    EXPECT_TRUE(Media().AudioRecordPath.isEmpty());
    EXPECT_FALSE(m_project.Configs()[0].recordSetting.bEnableB);
    EXPECT_TRUE(m_project.Configs()[0].recordSetting.target.isEmpty());
}

TEST_F(RecordingPageTest, AudioTabStoresFolderAndFormatAndKeepsAChangeAcrossTabsUntilCancel)
{
    ZVVeidoDlg& page = Open();
    zvtest::TempFolder media;
    struct Case {
        QCheckBox* box;
        const char* format;
    };
    for (const Case& c : {Case{page.m_pSelectAACCheckBox, "aac"}, Case{page.m_pSelectMp3CheckBox, "mp3"}}) {
        m_hub->show();
        page.ClickRecordButton(2);
        EXPECT_EQ(page.stackedWidget->currentIndex(), 2);
        c.box->setChecked(true);
        zvtest::AnswerFileDialog(media.Path());
        page.m_pbAudioRecordButton->click();
        EXPECT_EQ(page.m_labAudioRecord->text(), media.Path());
        page.m_saveChannelAudioRecordingPushButton->click();
        EXPECT_FALSE(m_hub->isVisible());
        EXPECT_EQ(Media().AudioRecordFormat, QLatin1String(c.format));
        EXPECT_EQ(Media().AudioRecordPath, media.Path());
    }
    // A change not saved stays while the tabs are switched, and Cancel drops it: the window
    // opened again shows what was stored.
    m_hub->show();
    page.m_pSelectAACCheckBox->setChecked(true);
    page.m_labAudioRecord->setText(m_program.FilePath("elsewhere"));
    page.ClickRecordButton(0);
    page.ClickRecordButton(2);
    EXPECT_TRUE(page.m_pSelectAACCheckBox->isChecked());
    EXPECT_EQ(page.m_labAudioRecord->text(), m_program.FilePath("elsewhere"));
    page.m_cancelChannelAudioRecordingPushButton->click();
    EXPECT_EQ(Media().AudioRecordPath, media.Path());
    EXPECT_EQ(Media().AudioRecordFormat, QStringLiteral("mp3"));
    m_hub->show();
    EXPECT_TRUE(page.m_pSelectMp3CheckBox->isChecked());
    EXPECT_EQ(page.m_labAudioRecord->text(), media.Path());
    page.ClickRecordButton(7);  // no such tab
    EXPECT_EQ(page.stackedWidget->currentIndex(), 2);
}

TEST_F(RecordingPageTest, SavedProjectFileReadsBackTheFoldersThePageStored)
{
    ZVVeidoDlg& page = Open();
    zvtest::TempFolder media;
    zvtest::AnswerFileDialog(media.Path());
    page.m_pstChangeSaveAddr->click();
    page.MainStreamCombo()->setCurrentText(QStringLiteral("编码器1"));
    page.m_SavePGMRecordingPushButton->click();
    m_hub->show();
    page.ClickRecordButton(2);
    zvtest::AnswerFileDialog(media.FilePath("音频"));
    QDir().mkpath(media.FilePath("音频"));
    page.m_pbAudioRecordButton->click();
    page.m_saveChannelAudioRecordingPushButton->click();

    ZvProjectData copy;
    {
        QMutexLocker lock(&m_project.Model().ProjectMutex());
        copy = m_project.Model();
    }
    const QString file = media.FilePath("project.xml");
    ASSERT_TRUE(copy.SaveProject(file));
    ZvProjectData loaded;
    ASSERT_TRUE(loaded.LoadProject(file));
    ASSERT_EQ(loaded.GetWorkingEncoderConfigs().size(), 2u);
    EXPECT_EQ(loaded.GetWorkingEncoderConfigs()[0].recordSetting.target, media.FilePath("主码流"));
    EXPECT_EQ(loaded.GetWorkingEncoderConfigs()[1].recordSetting.target, media.FilePath("子码流"));
    EXPECT_EQ(loaded.GetMedia().RecordPath, Program("/record/"));
    EXPECT_EQ(loaded.GetMedia().AudioRecordPath, media.FilePath("音频"));
}

} // namespace
