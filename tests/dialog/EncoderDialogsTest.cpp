// The encoder settings dialog, the encoder choice of a live start and the recording folders
// dialog, on a published project (and encoder registry where the dialog reads it).
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "dialog/mp4_config/Mp4ConfigDialog.h"
#include "dialog/mp4_config/mp4outdialog.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "platform/ZvClock.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PublishedProject.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Works the encoder settings, encoder choice and recording folders dialogs through their widgets
// and members, and checks return codes, message texts and the settings written. Each test
// publishes a project first and builds its dialogs afterwards, so that they find the project's
// encoders and recording configurations. Two kinds of run appear: direct calls of the save
// methods, and modal runs in which the action is queued before the event loop starts. Message
// boxes and file dialogs are answered by helpers that are set up before the call that opens them.
QStringList Items(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Runs `act` on the dialog once its modal loop runs.
template <typename Dialog> int ExecAnd(Dialog& dialog, std::function<void()> act)
{
    // A zero timer fires only once an event loop runs, here the one inside exec(). Called
    // directly, `act` would click before the loop began, and exec() would then wait with nothing
    // left to end it. For the same reason `act` has to close the dialog.
    QTimer::singleShot(0, act);
    return dialog.exec();
}

TEST(Mp4ConfigDialogTest, NameAloneGivesThePresetsAndEmptyFieldsAreRefusedInOrder)
{
    zvtest::PublishedProject project(true);
    // Choice 0 stands for encoder type 0, so the type list has one entry and the saved type can be
    // checked below.
    main_configuration()->m_encoderTypeByChoice = {{0, 0}};
    struct Case {
        const char* what;
        QString name, width, height;
        int code;
        QString message;
    };
    // Code -1 is a missing name, -2 a size that is blank or out of range, -9 a name already taken,
    // and 0 a save without a message. Blanks count differently per field: a width of two blanks is
    // empty, a name of two blanks is accepted, yet " 编码器2 " still collides with 编码器2.
    const Case cases[] = {
        {"no name", "", "1280", "720", -1, QStringLiteral("编码器名称不能为空")},
        {"blank width", QStringLiteral("演播室"), "  ", "720", -2, QStringLiteral("分辨率宽不能为空")},
        {"blank height", QStringLiteral("演播室"), "1280", "", -2, QStringLiteral("分辨率高不能为空")},
        {"a name of blanks is a name", "  ", "1280", "720", 0, QString()},
        // Sizes x264 refuses would only fail when a recording starts: refused here.
        {"width 9999999", QStringLiteral("演播室"), "9999999", "720", -2, QStringLiteral("分辨率无效，宽和高应在1到8192之间")},
        {"width 8193", QStringLiteral("演播室"), "8193", "720", -2, QStringLiteral("分辨率无效，宽和高应在1到8192之间")},
        {"height 0", QStringLiteral("演播室"), "1280", "0", -2, QStringLiteral("分辨率无效，宽和高应在1到8192之间")},
        {"width no number", QStringLiteral("演播室"), "wide", "720", -2, QStringLiteral("分辨率无效，宽和高应在1到8192之间")},
        {"8192 x 8192 is the largest", QStringLiteral("演播室"), "8192", "8192", 0, QString()},
        {"1 x 1 is the smallest", QStringLiteral("演播室"), "1", "1", 0, QString()},
        // A name the project's list has would make the recordings' choice ambiguous.
        {"a name of the project", QStringLiteral("编码器1"), "1280", "720", -9, QStringLiteral("编码器名称已存在，请输入其他名称")},
        {"the same with blanks", QStringLiteral(" 编码器2 "), "1280", "720", -9, QStringLiteral("编码器名称已存在，请输入其他名称")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dialog for each row keeps the texts and the setting of one case out of the next.
        Mp4ConfigDialog dialog(nullptr);
        dialog.m_leEncoderName->setText(c.name);
        dialog.m_pstVideoWidth->setText(c.width);
        dialog.m_pstVideoHeight->setText(c.height);
        // Has to exist before SaveSetting, since a refusal opens a modal box that would otherwise
        // wait for an operator.
        zvtest::MessageBoxAnswerer boxes;
        EXPECT_EQ(dialog.SaveSetting(), c.code);
        EXPECT_EQ(boxes.Texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }

    // Only the name is filled in here, so the values below are the ones the dialog starts with.
    Mp4ConfigDialog dialog(nullptr);
    EXPECT_TRUE(dialog.m_leEncoderName->isEnabled());
    dialog.m_leEncoderName->setText(QStringLiteral("演播室"));
    ASSERT_EQ(dialog.SaveSetting(), 0);
    const ZvEncoderSetting& s = dialog.m_setting;
    EXPECT_EQ(s.showname, QStringLiteral("演播室"));
    EXPECT_EQ(s.encodertype, 0);
    EXPECT_EQ(s.videoParam.Width, 1280);
    EXPECT_EQ(s.videoParam.Height, 720);
    // The setting holds bits per second and, for the key frame interval, milliseconds: 2000 is one
    // key frame every two seconds.
    EXPECT_EQ(s.videoParam.BitRate, 900000);
    EXPECT_EQ(s.videoParam.Fps, 25);
    EXPECT_EQ(s.videoParam.KeyFrameInterval, 2000);
    EXPECT_EQ(s.videoParam.H264Profile, "main");
    EXPECT_FALSE(s.videoParam.ZeroLatency);
    EXPECT_EQ(s.audioParam.SampleRate, 48000);
    EXPECT_EQ(s.audioParam.Channels, 2);
    EXPECT_EQ(s.audioParam.Bitrate, 96000);
}

TEST(Mp4ConfigDialogTest, ChosenValuesReachTheSettingInItsUnits)
{
    zvtest::PublishedProject project(true);
    main_configuration()->m_encoderTypeByChoice = {{0, 0}};
    // The list shows seconds and the setting keeps milliseconds. The halves matter: read as whole
    // numbers, "0.5" would give 0 and "1.5" would give 1000.
    for (auto [interval, ms] : {std::pair<const char*, int>{"0.5", 500}, {"1.5", 1500}, {"4.0", 4000}}) {
        Mp4ConfigDialog dialog(nullptr);
        dialog.m_leEncoderName->setText(QStringLiteral("x"));
        dialog.m_pstComboKeyFrameInterval->setCurrentText(QLatin1String(interval));
        dialog.m_pstComboBoxVideoBitrate->setCurrentText(QStringLiteral("1500"));
        dialog.m_pstComboFrameRate->setCurrentText(QStringLiteral("30"));
        dialog.m_pstComboH264Profile->setCurrentText(QStringLiteral("high"));
        dialog.m_pstZeroLatencyCheckBox->setChecked(true);
        dialog.m_pstComboBoxAudioSampleRate->setCurrentText(QStringLiteral("44100"));
        dialog.m_pstComboBoxAudioBitrate->setCurrentText(QStringLiteral("128"));
        // The two numbers go into the width and height fields and the device name in brackets is
        // dropped, giving 640 and 1136 below.
        dialog.ApplyResolutionEntry(QStringLiteral("640 x 1136 (iPhone5)"));
        dialog.ApplyResolutionEntry(QStringLiteral("推荐"));  // no numbers: nothing changes
        ASSERT_EQ(dialog.SaveSetting(), 0);
        const ZvEncoderSetting& s = dialog.m_setting;
        EXPECT_EQ(s.videoParam.KeyFrameInterval, ms) << interval;
        EXPECT_EQ(s.videoParam.Width, 640);
        EXPECT_EQ(s.videoParam.Height, 1136);
        // Both bit rates are listed in thousands, so 1500 becomes 1500000 and the audio's 128
        // becomes 128000. The sample rate is taken over unscaled.
        EXPECT_EQ(s.videoParam.BitRate, 1500000);
        EXPECT_EQ(s.videoParam.Fps, 30);
        EXPECT_EQ(s.videoParam.H264Profile, "high");
        EXPECT_TRUE(s.videoParam.ZeroLatency);
        EXPECT_EQ(s.audioParam.SampleRate, 44100);
        EXPECT_EQ(s.audioParam.Bitrate, 128000);
    }
}

TEST(Mp4ConfigDialogTest, TypeListFollowsTheRegistryMap)
{
    zvtest::PublishedProject project(true);
    ZvMainConfiguration* registry = main_configuration();
    // The key is the position in the list and the value is the encoder type: position 0 shows type
    // 1 as INTEL_QSV, position 1 type 3 as NVENC, position 2 type 0 as CPU(x264).
    registry->m_encoderTypeByChoice = {{0, 1}, {1, 3}, {2, 0}};
    {
        Mp4ConfigDialog dialog(nullptr);
        EXPECT_EQ(Items(dialog.m_pEncoderTypeCombox), (QStringList{"INTEL_QSV", "NVENC", "CPU(x264)"}));
        dialog.m_leEncoderName->setText(QStringLiteral("n"));
        // NVENC is at position 1 but has type 3, so a save that stored the list position would be
        // caught here.
        dialog.m_pEncoderTypeCombox->setCurrentText(QStringLiteral("NVENC"));
        ASSERT_EQ(dialog.SaveSetting(), 0);
        EXPECT_EQ(dialog.m_setting.encodertype, 3);
    }
    // With no choices the list is empty and has no current entry. Saving still succeeds and falls
    // back to type 0.
    registry->m_encoderTypeByChoice.clear();
    Mp4ConfigDialog dialog(nullptr);
    EXPECT_EQ(dialog.m_pEncoderTypeCombox->count(), 0);
    dialog.m_leEncoderName->setText(QStringLiteral("n"));
    ASSERT_EQ(dialog.SaveSetting(), 0);
    EXPECT_EQ(dialog.m_setting.encodertype, 0);
    EXPECT_TRUE(registry->m_encoderTypeByChoice.isEmpty());  // reading the map adds nothing
}

TEST(Mp4ConfigDialogTest, EachDialogGetsItsOwnInternalNameAndClosingRejects)
{
    zvtest::PublishedProject project(true);
    Mp4ConfigDialog first(nullptr);
    // Read after the first dialog is built, so once the clock shows another value, the second
    // dialog is built at a later tick than the first. Without the wait both could fall into one
    // millisecond, and names taken from this clock would be equal.
    const uint32_t made = platform::timeGetTime();
    ASSERT_TRUE(zvtest::WaitFor([&] { return platform::timeGetTime() != made; }, 1000, 1));
    Mp4ConfigDialog second(nullptr);
    EXPECT_FALSE(first.m_setting.codername.isEmpty());
    EXPECT_NE(first.m_setting.codername, second.m_setting.codername);

    // The same dialog is run again for each button, so a rejected run must leave it usable.
    for (QPushButton* button : {first.Mp4ConfigDialogClosePushButton, first.m_bConcel})
        EXPECT_EQ(ExecAnd(first, [button] { button->click(); }), int(QDialog::Rejected));
    // Without a name the save would be refused with a message box, which nothing answers here.
    first.m_leEncoderName->setText(QStringLiteral("ok"));
    EXPECT_EQ(ExecAnd(first, [&] { first.m_pstSaveButton->click(); }), int(QDialog::Accepted));
}

TEST(SelectCoderDialogTest, ChoosesByNameFromTheListReadAtTheClick)
{
    zvtest::PublishedProject project;
    {
        selectcoderdialog dialog;
        EXPECT_EQ(Items(dialog.m_pCoderComboBox), (QStringList{"编码器1", "编码器2"}));
        EXPECT_EQ(ExecAnd(dialog, [&] {
                      dialog.ChooseRow(1);
                      dialog.m_pOkPushButton->click();
                  }),
                  int(QDialog::Accepted));
        ASSERT_TRUE(dialog.HasChosenSetting());
        const ZvEncoderSetting chosen = dialog.ChosenSetting();
        // The combo box shows `showname`, while `codername` is the internal name that tells which
        // setting was found.
        EXPECT_EQ(chosen.codername, QStringLiteral("2"));
        EXPECT_EQ(chosen.videoParam.Width, 960);
        EXPECT_EQ(chosen.videoParam.BitRate, 600000);
        EXPECT_TRUE(chosen.bEnableA);
        EXPECT_TRUE(chosen.bEnableB);
    }
    {
        // Two settings of one name: either item stands for the first of them.
        QList<ZvEncoderSetting> settings = project.Settings();
        // Both items now read 编码器1. Row 1 is chosen, but the lookup goes by name and stops at the
        // first match, hence codername "1".
        settings[1].showname = settings[0].showname;
        project.SetSettings(settings);
        selectcoderdialog dialog;
        dialog.ChooseRow(1);
        dialog.slotsSelectCoder();
        ASSERT_TRUE(dialog.HasChosenSetting());
        EXPECT_EQ(dialog.ChosenSetting().codername, QStringLiteral("1"));
    }
    {
        // The setting went away while the dialog was open: accepted without a choice.
        selectcoderdialog dialog;
        // The combo box was filled when the dialog was built and still shows the old names; the
        // click then looks in the emptied list and finds nothing.
        project.SetSettings({});
        EXPECT_EQ(ExecAnd(dialog, [&] { dialog.m_pOkPushButton->click(); }), int(QDialog::Accepted));
        EXPECT_FALSE(dialog.HasChosenSetting());
    }
    selectcoderdialog closed;
    EXPECT_EQ(ExecAnd(closed, [&] { closed.m_pClosePushButton->click(); }), int(QDialog::Rejected));
    EXPECT_FALSE(closed.HasChosenSetting());
}

TEST(Mp4OutDialogTest, SavesEncoderChoicesAndFoldersIntoTheRecordingConfigurations)
{
    zvtest::PublishedProject project;
    std::vector<ZvEncoderConfig> configs = project.Configs();
    // Index 1 is the sub stream, which starts with recording on and an old folder, while the main
    // stream at index 0 stays off. The two combo boxes therefore start in different states.
    configs[1].recordSetting = project.Settings().at(1);
    configs[1].recordSetting.bEnableB = true;
    configs[1].recordSetting.target = QStringLiteral("/old/sub");
    // A marker for the push side: saving may change only the recording part, and this target is
    // checked again afterwards.
    configs[0].pushSetting.target = QStringLiteral("rtmp://push/line1");
    project.SetConfigs(configs);
    zvtest::TempFolder media;

    mp4outdialog dialog;
    EXPECT_EQ(dialog.m_pMainCombo->currentText(), QStringLiteral("不开启"));  // recording off
    EXPECT_EQ(dialog.m_pSubCombo->currentText(), QStringLiteral("编码器2"));
    EXPECT_EQ(dialog.m_pTable->item(1, 2)->text(), QStringLiteral("/old/sub"));

    // The answer is arranged before the click, because the click does not return until the folder
    // dialog closes.
    zvtest::AnswerFileDialog(media.Path());
    dialog.m_pChangeFolderButton->click();
    // The two stream folders are made at the moment of choosing, before anything is saved.
    EXPECT_TRUE(QDir(media.FilePath("主码流")).exists());
    EXPECT_TRUE(QDir(media.FilePath("子码流")).exists());
    EXPECT_EQ(dialog.m_pTable->item(0, 2)->text(), media.FilePath("主码流"));
    EXPECT_EQ(dialog.m_pTable->item(1, 2)->text(), media.FilePath("子码流"));

    dialog.m_pMainCombo->setCurrentText(QStringLiteral("编码器1"));
    dialog.m_pSubCombo->setCurrentText(QStringLiteral("不开启"));
    QSignalSpy announced(EventManager::instance(), &EventManager::inputEncoderChange);
    dialog.OnSave();
    dialog.OnSave();  // a second save reads the same folders again
    EXPECT_EQ(announced.count(), 2);
    // `configs` is a local copy from before the saves, so it has to be read again.
    configs = project.Configs();
    EXPECT_EQ(configs[0].recordSetting.codername, QStringLiteral("1"));
    EXPECT_TRUE(configs[0].recordSetting.bEnableB);
    EXPECT_TRUE(configs[0].recordSetting.bEnableA);
    EXPECT_EQ(configs[0].recordSetting.target, media.FilePath("主码流"));
    EXPECT_EQ(configs[0].pushSetting.target, QStringLiteral("rtmp://push/line1"));
    // Choosing 不开启 only clears the recording flag. The encoder and the new folder stay in the
    // configuration.
    EXPECT_FALSE(configs[1].recordSetting.bEnableB);
    EXPECT_EQ(configs[1].recordSetting.codername, QStringLiteral("2"));  // the setting is kept
    EXPECT_EQ(configs[1].recordSetting.target, media.FilePath("子码流"));
}

TEST(Mp4OutDialogTest, FolderThatCannotBeMadeIsRefusedAndTheCellsKeepTheirFolders)
{
    zvtest::PublishedProject project;
    zvtest::TempFolder media;
    // A file where the sub-stream folder would go: the main folder is made, the sub folder not.
    QFile blocker(media.FilePath("子码流"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    mp4outdialog dialog;
    // Taken from the dialog rather than spelled out, since the test only needs the cell to stay as
    // it was.
    const QString before = dialog.m_pTable->item(1, 2)->text();
    zvtest::MessageBoxAnswerer boxes;
    zvtest::AnswerFileDialog(media.Path());
    dialog.m_pChangeFolderButton->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("设置路径失败")});
    // The change is not undone as a whole: the main cell already has its new folder when the sub
    // folder fails, and one message covers the failure.
    EXPECT_EQ(dialog.m_pTable->item(0, 2)->text(), media.FilePath("主码流"));
    EXPECT_EQ(dialog.m_pTable->item(1, 2)->text(), before);
}

} // namespace
