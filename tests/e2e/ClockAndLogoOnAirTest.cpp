// A clock and a corner logo on air, end to end: both set in their pages of the console (the clock
// in the top-left corner, the logo in the bottom-right one), drawn by the programme bus's overlay
// into every programme picture and recorded. The recording is decoded with ffmpeg: the logo's
// colour fills the bottom-right corner flush with the picture's edges, the clock's red text is
// inside its measured box ten pixels from the top-left corner, and channel 1 fills the rest.
#include "tests/e2e/OnAirProgramme.h"

#include "core/ZvProjectModel.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

int Count(const QImage& picture, const QRect& box, bool (*is)(QRgb))
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            n += is(picture.pixel(x, y));
    return n;
}
bool Red(QRgb p) { return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100; }
bool Green(QRgb p) { return qGreen(p) > 150 && qRed(p) < 100 && qBlue(p) < 100; }
bool Blue(QRgb p) { return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100; }

} // namespace

TEST(ClockAndLogoOnAirTest, BothSitInTheirCornersOfTheRecordedProgramme)
{
    zvtest::TempFolder work(QStringLiteral("zv-clock-logo"));
    zve2e::OnAirProgramme onAir(kWidth, kHeight);
    const QString blue = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 12);
    QImage logo(160, 120, QImage::Format_RGB32);
    logo.fill(QColor(20, 220, 20));
    const QString logoPath = work.FilePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(logo.save(logoPath));

    onAir.Build({blue}).StartRecording(work.SubFolder(QStringLiteral("rec")));
    onAir.Start();
    ASSERT_TRUE(onAir.WaitForPictures(50));

    // The pages of the console, on the graph's project (640 x 360): a large red clock, logo 1.
    {
        ZvProjectModel* model = ZvProjectModel::Instance();
        QMutexLocker lock(&model->ProjectMutex());
        ZvSubtitleConfig clockStyle;
        clockStyle.Name = QStringLiteral("DejaVu Sans");
        clockStyle.Size = 28;
        clockStyle.Color = QStringLiteral("#ff0000");
        model->GetSurface().SetClockSubtitle(clockStyle);
        ZvSubscriptInfo entry;
        entry.Path = logoPath;
        model->GetSurface().SetSubscript(0, entry);
    }
    ZVCkockTabChildWidget clock;
    ZVCornerMarkBaseWidget corner(1);
    clock.m_pbLeftTop->click();
    clock.PGMCheckBox->setChecked(true);
    corner.right_bottomPushButton->click();
    corner.PGMcheckBox->setChecked(true);

    // The clock's box measured by hand: the time, one space, in the page's font.
    QFont font(QStringLiteral("DejaVu Sans"), 28);
    font.setWeight(75);
    const QFontMetrics metrics(font);
    const QRect clockBox(QPoint(10, 10), QSize(metrics.horizontalAdvance(QDateTime::currentDateTime().toString(
                                                   QStringLiteral("HH:mm:ss ")).replace(QRegExp("[0-9]"), "0")),
                                               metrics.height()));
    EXPECT_EQ(clock.Record().ptPos, QPoint(10, 10));
    EXPECT_EQ(clock.Record().nHeight, metrics.height());
    EXPECT_EQ(corner.Record().ptPos, QPoint(kWidth - 160, kHeight - 120));

    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 75));
    const QStringList files = onAir.EndRecording();
    ASSERT_EQ(files.size(), 1);

    const QVector<QImage> frames = zvtest::MediaDecoder::VideoFrames(files.front(), 100000);
    ASSERT_GT(frames.size(), 100);
    const QImage last = frames.at(frames.size() - 10);
    ASSERT_EQ(last.size(), QSize(kWidth, kHeight));
    // The logo: flush in the corner (its inner part all green, the picture just outside it blue).
    const QRect logoInner(kWidth - 156, kHeight - 116, 152, 112);
    EXPECT_EQ(Count(last, logoInner, Green), logoInner.width() * logoInner.height());
    EXPECT_TRUE(Blue(last.pixel(kWidth - 166, kHeight - 60))) << "left of the logo";
    EXPECT_TRUE(Blue(last.pixel(kWidth - 80, kHeight - 126))) << "above the logo";
    // The clock: red glyphs inside its box, none outside it.
    EXPECT_GT(Count(last, clockBox, Red), clockBox.width() * clockBox.height() / 20);
    const QRect right(clockBox.right() + 8, 10, 60, clockBox.height());
    const QRect below(10, clockBox.bottom() + 6, clockBox.width(), 20);
    EXPECT_EQ(Count(last, right, Red), 0);
    EXPECT_EQ(Count(last, below, Red), 0);
    EXPECT_TRUE(Blue(last.pixel(kWidth / 2, kHeight / 2)));
    // Before the pages sent anything: channel 1 alone.
    EXPECT_EQ(Count(frames.at(5), clockBox, Red), 0);
    EXPECT_EQ(Count(frames.at(5), logoInner, Green), 0);
}
