// Subtitles on air, end to end: a subtitle list imported from a GB18030 file (no byte-order mark)
// in the subtitle page, the current line sent to the programme, drawn by the programme bus's
// overlay into every programme picture and recorded; then taken off. The recording is decoded
// with ffmpeg: the subtitle's box shows the text's colour only between the send and the removal,
// and the picture around it is channel 1 throughout.
#include "tests/e2e/OnAirProgramme.h"
#include "tests/e2e/PictureColour.h"

#include "cg/ZvCGProcessFilter.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"

#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTextCodec>

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

// Channel 1 (blue) seen above the subtitle's row.
bool ShowsBlue(const QImage& picture)
{
    const QRgb p = picture.pixel(kWidth / 2, kHeight / 3);
    return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
}

} // namespace

TEST(SubtitleOnAirTest, AnImportedSubtitleIsOnTheRecordedProgrammeUntilRemoved)
{
    zvtest::TempFolder work(QStringLiteral("zv-subtitle"));
    zve2e::OnAirProgramme onAir(kWidth, kHeight);
    const QString blue = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 14);
    onAir.Build({blue}).StartRecording(work.SubFolder(QStringLiteral("rec")));
    onAir.Start();
    ASSERT_TRUE(onAir.WaitForPictures(50));

    // The page of the console, on the graph's project (640 x 360); the list from a GB18030 file.
    ZVSubtitleTabChildWidget tab;
    const QString file = work.FilePath(QStringLiteral("字幕.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QTextCodec::codecForName("GB18030")->fromUnicode(QStringLiteral("第一条\r\n■■■■\r\n")));
    }
    ASSERT_TRUE(tab.ImportFile(file));
    ASSERT_EQ(tab.subtitleListWidget->count(), 2);
    ZVSubtitleTabChildWidget::Style style;
    style.color = QStringLiteral("#ffff00");
    style.fontName = QStringLiteral("宋体");
    style.fontSize = 28;
    style.alignment = 1;  // bottom centre
    tab.ApplyStyle(style);
    tab.subtitleListWidget->setCurrentRow(1);
    EXPECT_EQ(tab.subtitleListWidget->currentItem()->text(), QStringLiteral("■■■■"));

    auto* overlay = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(overlay, nullptr);
    tab.m_pbPGMSend->click();
    const InputEvents::CLoaclCGInfo sent = tab.Record();
    // The glyphs' part of the box (the measured box ends with a space).
    const QRect box(sent.ptPos, QSize(sent.nWidth * 3 / 4, sent.nHeight));
    ASSERT_TRUE(QRect(0, 0, kWidth, kHeight).contains(box)) << box.x() << "," << box.y();
    EXPECT_EQ(box.bottom() + 1, kHeight - 10);
    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 75));
    tab.m_pbPGMDel->click();
    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 50));

    const QStringList files = onAir.EndRecording();
    ASSERT_EQ(files.size(), 1);

    const QVector<QImage> frames = zvtest::MediaDecoder::VideoFrames(files.front(), 100000);
    ASSERT_GT(frames.size(), 100);
    // S: subtitle in its box, 0: the box plain, -: in between (the encoder's smoothing).
    std::string states;
    for (const QImage& picture : frames) {
        ASSERT_EQ(picture.size(), QSize(kWidth, kHeight));
        const double share = zve2e::YellowShare(picture, box);
        states += share > 0.15 ? 'S' : share < 0.01 ? '0' : '-';
    }
    const size_t first = states.find('S');
    const size_t last = states.rfind('S');
    ASSERT_NE(first, std::string::npos) << "the subtitle never reached the recording: " << states;
    EXPECT_GE(first, 20u) << states;
    EXPECT_GE(last - first + 1, 60u) << states;
    EXPECT_EQ(states.substr(first, last - first + 1).find('0'), std::string::npos) << states;
    EXPECT_GE(states.size() - last, 30u) << "pictures after the removal: " << states;
    EXPECT_EQ(states.find_first_not_of('0', last + 3), std::string::npos) << states;
    EXPECT_EQ(states.substr(0, first - 2).find_first_not_of('0'), std::string::npos) << states;
    int blueFrames = 0;
    for (const QImage& picture : frames)
        blueFrames += ShowsBlue(picture);
    EXPECT_GE(blueFrames, int(frames.size()) - 30) << "channel 1 stays the programme";
}
