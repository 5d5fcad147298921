// The encoder page on a published project and encoder registry: its rows, its refusals, values
// outside the presets, the page put back on showing, and a new encoder from the settings dialog
// saved, registered, announced and built by the registry with the dialog's values, which a push
// to a private nginx then shows.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "dialog/mp4_config/Mp4ConfigDialog.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "output/ZvRtmpOutputFilter.h"
#include "platform/ZvClock.h"
#include "settings/ZVEncoderDlg.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PacketSink.h"
#include "tests/support/PublishedProject.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Each test puts a PublishedProject in place first and then builds the encoder page on it, because
// the page takes its rows from the project's settings. The tests work the page through its own
// widgets and read the outcome in two places: the table cells, through Text and Combo, and the
// settings and configurations the project holds. Edits stay in the table until they are saved, so
// the two may differ for a while. The last test follows one encoder from the dialog through table,
// project and registry to a running encoder, whose packets go to a push and to a sink.
QString Text(const ZVEncoderDlg& page, int row, int column)
{
    // A cell shows its value either in a combo box or as a plain item. The cast gives null for a
    // cell with no widget, and a missing item reads as an empty string, so a wrong row fails a
    // comparison instead of crashing the test.
    if (auto* box = qobject_cast<QComboBox*>(page.encoderTableWidget->cellWidget(row, column)))
        return box->currentText();
    const QTableWidgetItem* item = page.encoderTableWidget->item(row, column);
    return item ? item->text() : QString();
}

// Gives null when the cell holds no combo box. The callers use the result at once, so pass only
// columns that are edited through a combo box, such as kFps and kBitRate.
QComboBox* Combo(const ZVEncoderDlg& page, int row, int column)
{
    return qobject_cast<QComboBox*>(page.encoderTableWidget->cellWidget(row, column));
}

// Starts from the first default encoder, so every field not set here keeps a default value. Bit
// rates are in bit/s and the key frame interval in milliseconds, while the page shows 950000 as
// 950 and 2250 as 2.25. The shown name is the same on each call; only codername tells two such
// encoders apart.
ZvEncoderSetting Free(const QString& codername)
{
    ZvEncoderSetting s = ZvDefaultEncoderSettings(false).at(0);
    s.codername = codername;
    s.showname = QStringLiteral("自由值");
    s.videoParam.Width = 1000;
    s.videoParam.Height = 1000;
    s.videoParam.BitRate = 950000;
    s.videoParam.Fps = 29;
    s.videoParam.KeyFrameInterval = 2250;
    s.videoParam.H264Profile = "high";
    s.audioParam.SampleRate = 22050;
    s.audioParam.Bitrate = 72000;
    return s;
}

// The option string x264 writes into its SEI ("... bitrate=585 ... keyint=20 ...").
std::string X264Options(const std::vector<ZvFrameHolder>& packets)
{
    // Packets are binary and may contain zero bytes, so the text is built from pointer and length.
    // The option string ends at its own zero byte. If none follows, the count passed to substr is
    // huge and is cut to the end of the packet. With no match in any packet the result is empty,
    // and the caller's searches then fail.
    for (const ZvFrameHolder& p : packets) {
        const std::string text(reinterpret_cast<const char*>(p->m_pData), size_t(p->m_iLength));
        const size_t at = text.find("x264 - core");
        if (at != std::string::npos)
            return text.substr(at, text.find('\0', at) - at);
    }
    return {};
}

TEST(EncoderPageTest, NewProjectShowsTheTwoDefaultEncodersUnused)
{
    zvtest::PublishedProject project(true);
    ZVEncoderDlg page;
    ASSERT_EQ(page.encoderTableWidget->rowCount(), 2);
    // One entry for each column in column order, so a new column needs a new entry in both lists;
    // the loop below indexes them up to kColumnCount.
    const QStringList expected[] = {
        {"编码器1", "CPU(x264)", "未使用", "1280 * 720 (16:9)", "900", "25", "2.0", "main", "96", "48000", "开启", "1"},
        {"编码器2", "CPU(x264)", "未使用", "960 * 540 (16:9)", "600", "25", "2.0", "main", "96", "48000", "开启", "2"}};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < ZVEncoderDlg::kColumnCount; ++column)
            EXPECT_EQ(Text(page, row, column), expected[row].at(column)) << row << "," << column;
    // The column is hidden but filled. Later tests read an encoder's codername from it.
    EXPECT_TRUE(page.encoderTableWidget->isColumnHidden(ZVEncoderDlg::kCoderName));
    EXPECT_FALSE(page.IsModified());
}

TEST(EncoderPageTest, ProjectWithoutEncodersGetsTheDefaultsAndOneConfigurationEach)
{
    zvtest::PublishedProject project(true);
    project.SetSettings({});
    project.SetConfigs({});
    // Building the page is enough to write the defaults into the empty project; no save is pressed
    // before the checks below.
    ZVEncoderDlg page;
    ASSERT_EQ(project.Settings().size(), 2);
    EXPECT_EQ(project.Settings().at(1).showname, QStringLiteral("编码器2"));
    EXPECT_EQ(project.Settings().at(1).videoParam.BitRate, 600000);
    EXPECT_EQ(project.Configs().size(), 2u);
    EXPECT_EQ(page.encoderTableWidget->rowCount(), 2);
}

TEST(EncoderPageTest, DeletionIsRefusedForNoRowDefaultsAndEncodersInUse)
{
    zvtest::PublishedProject project(true);
    QList<ZvEncoderSetting> settings = project.Settings();
    // The four encoders become rows 2 to 5, behind the two defaults: used by MP4, by RTMP, by
    // both, and by nothing. Only the last one may be deleted.
    for (auto [name, mp4, rtmp] : {std::make_tuple("mp4", true, false), std::make_tuple("rtmp", false, true),
                                   std::make_tuple("both", true, true), std::make_tuple("idle", false, false)}) {
        ZvEncoderSetting s = Free(QLatin1String(name));
        s.bMp4Use = mp4;
        s.bRtmpUse = rtmp;
        settings << s;
    }
    project.SetSettings(settings);
    ZVEncoderDlg page;
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kUse), QStringLiteral("MP4"));
    EXPECT_EQ(Text(page, 4, ZVEncoderDlg::kUse), QStringLiteral("MP4/RTMP"));

    // One press of the delete button: the row selected before it, the answers given to the
    // question, the one message expected and the row count afterwards. Refusals need no answer.
    // "Close" must count as a refusal just like "No".
    struct Case {
        int row;
        QStringList answers;
        QString message;
        int rowsAfter;
    };
    const Case cases[] = {
        {-1, {}, QStringLiteral("请选择一个编码器"), 6},
        {0, {}, QStringLiteral("默认编码器，不能删除"), 6},
        {1, {}, QStringLiteral("默认编码器，不能删除"), 6},
        {2, {}, QStringLiteral("编码器正在使用，不能删除"), 6},
        {3, {}, QStringLiteral("编码器正在使用，不能删除"), 6},
        {4, {}, QStringLiteral("编码器正在使用，不能删除"), 6},
        {5, {"No"}, QStringLiteral("确认删除编码器？"), 6},
        {5, {"Close"}, QStringLiteral("确认删除编码器？"), 6},
        {5, {"Yes"}, QStringLiteral("确认删除编码器？"), 5},
    };
    // The cases share one page, so their order matters: the confirmed deletion comes last, because
    // it takes a row away from the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Row -1 with column -1 leaves the table without a current cell, which is how the "no row
        // chosen" case is reached.
        page.encoderTableWidget->setCurrentCell(c.row, c.row < 0 ? -1 : 0);
        // Made anew for each case, so Texts holds only the messages of this one click.
        zvtest::MessageBoxAnswerer boxes(c.answers);
        page.m_pbDeleteCoder->click();
        EXPECT_EQ(boxes.Texts(), QStringList{c.message});
        EXPECT_EQ(page.encoderTableWidget->rowCount(), c.rowsAfter);
    }
    EXPECT_EQ(page.encoderTableWidget->currentRow(), 4);  // the row above the deleted one
    EXPECT_EQ(project.Settings().size(), 6);  // nothing saved yet
}

TEST(EncoderPageTest, ValuesOutsideThePresetsAreShownAndKept)
{
    zvtest::PublishedProject project(true);
    QList<ZvEncoderSetting> settings = project.Settings();
    settings << Free(QStringLiteral("free"));
    project.SetSettings(settings);
    ZVEncoderDlg page;
    // No ratio is added here, while the default sizes carry "(16:9)".
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kSize), QStringLiteral("1000 * 1000"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kBitRate), QStringLiteral("950"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kFps), QStringLiteral("29"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kInterval), QStringLiteral("2.25"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kSampleRate), QStringLiteral("22050"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kAudioBitRate), QStringLiteral("72"));
    // The presets stay offered beside the row's own value.
    EXPECT_GE(Combo(page, 2, ZVEncoderDlg::kFps)->findText(QStringLiteral("25")), 0);
    // Merely showing values that no preset offers must not count as an edit.
    EXPECT_FALSE(page.IsModified());

    // Saving turns the shown texts back into stored units, so "2.25" must come back as 2250 and
    // "950" as 950000. Snapping to a near preset, or rounding the interval to one decimal, would
    // show up in the checks below.
    page.slotsSaveSetting();
    const ZvEncoderSetting kept = project.Settings().at(2);
    EXPECT_EQ(kept.videoParam.Width, 1000);
    EXPECT_EQ(kept.videoParam.Height, 1000);
    EXPECT_EQ(kept.videoParam.BitRate, 950000);
    EXPECT_EQ(kept.videoParam.Fps, 29);
    EXPECT_EQ(kept.videoParam.KeyFrameInterval, 2250);
    EXPECT_EQ(kept.audioParam.SampleRate, 22050);
    EXPECT_EQ(kept.audioParam.Bitrate, 72000);

    // Picking a preset is a change; picking the row's own value back is none.
    Combo(page, 2, ZVEncoderDlg::kFps)->setCurrentText(QStringLiteral("25"));
    EXPECT_TRUE(page.IsModified());
    Combo(page, 2, ZVEncoderDlg::kFps)->setCurrentText(QStringLiteral("29"));
    EXPECT_FALSE(page.IsModified());
}

TEST(EncoderPageTest, TypeWithoutItsHardwareShowsTheSoftwareEncoderAndCountsAsChanged)
{
    zvtest::PublishedProject project(true);
    // Both flags are cleared before the page is built, because the page's first look at the types
    // already depends on them.
    main_configuration()->m_bHasIntelQsv = false;
    main_configuration()->m_bHasNvenc = false;
    QList<ZvEncoderSetting> settings = project.Settings();
    settings[0].encodertype = ZV_INTEL;
    settings[1].encodertype = ZV_CUDA_X264;
    project.SetSettings(settings);
    ZVEncoderDlg page;
    EXPECT_EQ(Text(page, 0, ZVEncoderDlg::kType), QStringLiteral("CPU(x264)"));
    EXPECT_EQ(Text(page, 1, ZVEncoderDlg::kType), QStringLiteral("CPU(x264)"));
    // Nobody has touched the page. The shown type differs from the stored one, and that alone
    // makes it modified.
    EXPECT_TRUE(page.IsModified());
}

TEST(EncoderPageTest, ShowingThePageDropsWhatWasNotSavedAndFollowsTheUseFlags)
{
    zvtest::PublishedProject project(true);
    QList<ZvEncoderSetting> settings = project.Settings();
    settings << Free(QStringLiteral("free"));
    project.SetSettings(settings);
    ZVEncoderDlg page;
    page.show();
    // The three steps that follow leave three kinds of unsaved work: a deleted row, a changed bit
    // rate and an added row. Showing the page again has to undo them all.
    zvtest::MessageBoxAnswerer boxes({"Yes"});
    page.encoderTableWidget->setCurrentCell(2, 0);
    page.m_pbDeleteCoder->click();
    Combo(page, 0, ZVEncoderDlg::kBitRate)->setCurrentText(QStringLiteral("3000"));
    {
        // Set up before the click on the add button, since the dialog is answered while that click
        // is still being handled.
        zvtest::DialogAnswerer<Mp4ConfigDialog> add([](Mp4ConfigDialog* d) {
            d->m_leEncoderName->setText(QStringLiteral("新增"));
            d->m_pstSaveButton->click();
        });
        page.m_pbAddCoder->click();
    }
    // The deletion took the count from 3 to 2 and the new encoder brings it back to 3. The count
    // cannot tell the old row from the new one, so the names are compared here and after the page
    // is shown again.
    ASSERT_EQ(page.encoderTableWidget->rowCount(), 3);
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kName), QStringLiteral("新增"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kUse), QStringLiteral("未使用"));
    EXPECT_TRUE(page.IsModified());

    // Hiding comes first because show() on a window that is already visible does nothing, and the
    // page would not be put back.
    page.hide();
    page.show();
    ASSERT_EQ(page.encoderTableWidget->rowCount(), 3);
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kName), QStringLiteral("自由值"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kCoderName), QStringLiteral("free"));
    EXPECT_EQ(Text(page, 2, ZVEncoderDlg::kFps), QStringLiteral("29"));
    EXPECT_EQ(Text(page, 0, ZVEncoderDlg::kBitRate), QStringLiteral("900"));
    EXPECT_FALSE(page.IsModified());

    settings = project.Settings();
    settings[1].bRtmpUse = true;
    project.SetSettings(settings);
    // The page stays visible here, so the use column must follow this signal alone, without the
    // page being shown again.
    emit EventManager::instance()->UpdateEncodeStauts();
    EXPECT_EQ(Text(page, 1, ZVEncoderDlg::kUse), QStringLiteral("RTMP"));
}

TEST(EncoderPageTest, ANameTheTableHoldsIsRefusedSavedOrNot)
{
    zvtest::PublishedProject project(true);
    ZVEncoderDlg page;
    // The dialog keeps refusing and stays open; its cancel then adds nothing.
    QStringList names = {QStringLiteral("演播室"), QStringLiteral("演播室"), QStringLiteral("编码器1")};
    // Collects what SaveSetting returns on each try, over both openings of the dialog: 0 for an
    // accepted name and -9 for one already in the table.
    QList<int> codes;
    zvtest::MessageBoxAnswerer boxes;
    // Runs again for as long as the dialog stays open, taking one name each time. The first
    // opening uses one name and is accepted; the second uses the other two, finds the list empty
    // and cancels. Without that cancel the second opening would never end.
    zvtest::DialogAnswerer<Mp4ConfigDialog> add([&](Mp4ConfigDialog* d) {
        if (names.isEmpty()) {
            d->m_bConcel->click();
            return;
        }
        d->m_leEncoderName->setText(names.takeFirst());
        // SaveSetting is called directly to get at its return code. It does not close the dialog
        // by itself here, so a successful try is followed by accept().
        codes << d->SaveSetting();
        if (codes.last() == 0)
            d->accept();
    });
    page.m_pbAddCoder->click();  // "演播室" is added, not saved
    ASSERT_EQ(page.encoderTableWidget->rowCount(), 3);
    page.m_pbAddCoder->click();  // "演播室" again, then "编码器1", then cancelled
    EXPECT_EQ(page.encoderTableWidget->rowCount(), 3);
    EXPECT_EQ(codes, (QList<int>{0, -9, -9}));
    EXPECT_EQ(boxes.Texts(), (QStringList{QStringLiteral("编码器名称已存在，请输入其他名称"),
                                          QStringLiteral("编码器名称已存在，请输入其他名称")}));
}

TEST(EncoderPageTest, EncoderMadeInTheDialogIsSavedRegisteredAnnouncedAndPushesWithItsValues)
{
    zvtest::PublishedProject project(true);
    ZvMainConfiguration* registry = main_configuration();
    ASSERT_NE(registry, nullptr);
    ZVEncoderDlg page;
    zvtest::DialogAnswerer<Mp4ConfigDialog> add([](Mp4ConfigDialog* d) {
        d->m_leEncoderName->setText(QStringLiteral("演播室"));
        d->ApplyResolutionEntry(QStringLiteral("640 x 360 (16:9)"));
        d->m_pstComboBoxVideoBitrate->setCurrentText(QStringLiteral("600"));
        d->m_pstComboFrameRate->setCurrentText(QStringLiteral("20"));
        d->m_pstComboKeyFrameInterval->setCurrentText(QStringLiteral("1.0"));
        d->m_pstComboH264Profile->setCurrentText(QStringLiteral("baseline"));
        d->m_pstSaveButton->click();
    });
    page.m_pbAddCoder->click();
    ASSERT_EQ(page.encoderTableWidget->rowCount(), 3);
    const QString codername = Text(page, 2, ZVEncoderDlg::kCoderName);
    ASSERT_FALSE(codername.isEmpty());
    // -1 means the registry does not know the name, and 0 means it is known but not in use. The
    // same call after saving shows the step from one to the other.
    EXPECT_EQ(registry->GetRefCountByName(codername), -1);  // nothing registered before saving

    // The spy has to be connected before the save, or the signal would be missed.
    QSignalSpy announced(EventManager::instance(), &EventManager::inputChangeEncoder);
    page.m_pbSaveSetting->click();
    EXPECT_EQ(announced.count(), 1);
    EXPECT_FALSE(page.IsModified());
    const QList<ZvEncoderSetting> saved = project.Settings();
    ASSERT_EQ(saved.size(), 3);
    EXPECT_EQ(saved.at(2).codername, codername);
    EXPECT_EQ(saved.at(2).showname, QStringLiteral("演播室"));
    EXPECT_EQ(registry->GetRefCountByName(codername), 0);  // registered, held by nobody

    CZvEncoderInterface* encoder = registry->AcquireEncoder(codername);
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(encoder->GetFilter()->GetName(), QStringLiteral("encode-%1-1").arg(codername));
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString url = nginx.RtmpUrl("live", "studio");
    // Line 1 pushes with the new setting, as a live start that chose it sets up.
    std::vector<ZvEncoderConfig> configs = project.Configs();
    // The target is set after the copy, so that the copied setting cannot replace it.
    CopyWholeSetting(configs[0].pushSetting, saved.at(2));
    configs[0].pushSetting.target = url;
    project.SetConfigs(configs);
    ZvRtmpOutputFilter push(1, url, codername, QString(), QString(), QString());
    zvtest::PacketSink sink;
    ASSERT_EQ(push.Start(), 0);
    // Both outputs are attached before the encoder starts, so they receive its very first packets.
    // The sink needs those, because x264 writes its option string at the beginning of the stream.
    encoder->AddOutput(&push);
    encoder->AddOutput(&sink);
    ASSERT_EQ(encoder->Start(), 0);

    // Four seconds of 1280 x 720 programme at 20 pictures a second with a tone, at about real time.
    const uint32_t start = platform::timeGetTime();
    int64_t samples = 0;
    for (int i = 0; i < 80; ++i) {
        const uint32_t ts = start + uint32_t(i * 50);
        ZvFrameHolder picture = zvtest::BgraFrame(1280, 720, ts);
        // Fills the picture with one grey level that moves by 7 each time and wraps at 256:
        // picture 36 has 252 and picture 37 has 3. Successive pictures therefore always differ.
        std::memset(picture->m_pData, (i * 7) & 0xff, size_t(1280) * 720 * 4);
        encoder->InputData(picture);
        // Adds sound until it reaches the end of the current picture. For the first picture, which
        // ends at 50 ms, blocks start at 0, 21 and 42 ms and the next would start at 64, so three
        // are sent; the second picture gets two.
        while (samples * 1000 / 48000 < int64_t(i + 1) * 50) {
            ZvFrameHolder pcm = zvtest::TonePcm(1000, 48000, 2, samples, 1024,
                                                start + uint32_t(samples * 1000 / 48000), 8000);
            encoder->InputData(pcm);
            samples += 1024;
        }
        // The condition never holds, so this simply waits out its 45 ms. The remaining 5 ms of
        // each 50 ms step are left for making and handing over the frames.
        zvtest::WaitFor([] { return false; }, 45, 5);
    }
    ASSERT_TRUE(nginx.WaitForPublishing("live", "studio", 20000));
    ASSERT_TRUE(sink.WaitForVideo(40, 20000));
    // Both outputs are local objects, so the encoder must let go of them before they are stopped
    // or destroyed. The encoder itself is released before it is removed from the registry.
    encoder->RemoveOutput(&push);
    encoder->RemoveOutput(&sink);
    push.Stop();
    registry->ReleaseEncoder(encoder);
    registry->RemoveEncoder(encoder);

    // 600000 bit/s is 585 kbit/s to x264; 20 pictures a second x 1 s between key pictures.
    const std::string options = X264Options(sink.Packets(ZV_MEDIA_VIDEO));
    // 600000 / 1024 is 585.9, cut to 585. The spaces around each searched option make it match
    // whole, so " keyint=20 " does not match a value of 200.
    EXPECT_NE(options.find(" bitrate=585 "), std::string::npos) << options;
    EXPECT_NE(options.find(" keyint=20 "), std::string::npos) << options;
    EXPECT_NE(options.find(" cabac=0 "), std::string::npos) << options;  // baseline has no CABAC

    // The recording is read only after the stream has ended on the server, so that the file is
    // complete.
    ASSERT_TRUE(nginx.WaitForIdle("live", "studio", 10000));
    QString recording;
    for (const QString& file : nginx.RecordedFiles())
        if (QFileInfo(file).fileName().startsWith(QStringLiteral("studio")))
            recording = file;
    ASSERT_FALSE(recording.isEmpty());
    zvtest::FfprobeReader probe(recording);
    EXPECT_EQ(probe.Video().codec, QStringLiteral("h264"));
    // The pictures went in at 1280 x 720, so this size shows that the encoder scaled them to the
    // dialog's choice.
    EXPECT_EQ(probe.Video().width, 640);
    EXPECT_EQ(probe.Video().height, 360);
    EXPECT_NEAR(probe.Video().frameRate, 20.0, 0.5);
    // Only part of the name is compared, because ffprobe may report this profile as "Constrained
    // Baseline".
    EXPECT_TRUE(probe.Video().profile.contains(QStringLiteral("Baseline"))) << probe.Video().profile.toStdString();
    EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac"));
}

} // namespace
