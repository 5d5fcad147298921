// A CG page sent from the CG page window, end to end: the operator's page file is loaded into
// the window, the page is sent to PGM with the window's button, drawn by the programme bus's
// overlay into every programme picture and pushed live to nginx; ffmpeg grabs pictures from the
// live stream. The title's box shows the title while the page is on air and channel 1 again
// after the window's cancel button.
#include "tests/e2e/OnAirProgramme.h"
#include "tests/e2e/PictureColour.h"

#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGPageFile.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZvCGProcessFilter.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/ZVCGWindow.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using zve2e::YellowShare;
using zvtest::MediaDecoder;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kWaitMs = 60000;

QJsonObject TitlePage()
{
    const QJsonObject title{
        {"BaseSet", QJsonObject{{"Layer_Name", "title"}, {"Layer_Index", 1}, {"type", 2}, {"x", 40}, {"y", 40},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffff00"}, {"zt", "宋体"}, {"bondsize", 48}, {"alignment", 132},
                                    {"Word", "■■■"}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
    return QJsonObject{{"CG_Name", "headline"}, {"LayerS", QJsonArray{title}}};
}

bool ChannelOneAt(const QImage& picture, const QPoint& at)
{
    const QRgb p = picture.pixel(at);
    return qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100;
}

// Grabs a few pictures of the live stream with ffmpeg, again and again, until one of them
// satisfies `shows` or the time is up.
bool GrabUntil(const QString& url, const std::function<bool(const QImage&)>& shows)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kWaitMs) {
        try {
            for (const QImage& picture :
                 MediaDecoder::VideoFrames(url, 5, QSize(), {QStringLiteral("-rw_timeout"), QStringLiteral("10000000")},
                                           30000))
                if (picture.size() == QSize(kWidth, kHeight) && shows(picture))
                    return true;
        } catch (const std::runtime_error&) {
            // The stream was between key frames or still starting: grab again.
        }
    }
    return false;
}

} // namespace

TEST(CGPageWindowOnAirTest, APageSentFromTheWindowIsInThePushedProgrammeUntilCancelled)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::TempFolder work(QStringLiteral("zv-cg-window"));
    zve2e::OnAirProgramme onAir(kWidth, kHeight);
    const QString blue = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 120);

    zve2e::ProductionGraph& graph = onAir.Build({blue});
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cgwindow"));
    graph.StartPush(url);
    onAir.Start();
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cgwindow"), kWaitMs));
    ASSERT_TRUE(onAir.WaitForPictures(50));

    // The operator's page file, made for the project's size.
    ZVCGPageFile file;
    file.SetSize(kWidth, kHeight);
    file.AddPage(TitlePage());
    const QString path = work.FilePath(QStringLiteral("titles.zv"));
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(file.ToBytes());
    }
    ZVCGWindow window;
    ASSERT_TRUE(window.LoadPageFile(path));
    ASSERT_TRUE(WaitFor([&] { return window.UnresolvedCount() == 0; }, kWaitMs));
    window.show();
    ASSERT_NE(window.CurrentPage(), nullptr);

    auto* overlay = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(overlay, nullptr);
    window.m_pbSendPGMButton->click();
    ASSERT_TRUE(WaitFor([&] { return overlay->GetPages().size() == 1; }, kWaitMs));
    ZVCGSubItem* title = overlay->GetPages()[0]->GetItems()[0];
    const QRect box(title->GetPos(), title->GetSize().toSize());
    ASSERT_TRUE(QRect(0, 0, kWidth, kHeight).contains(box));
    const QPoint away(kWidth / 2, kHeight * 3 / 4);
    ASSERT_FALSE(box.contains(away));

    EXPECT_TRUE(GrabUntil(url, [&](const QImage& p) { return YellowShare(p, box) > 0.2 && ChannelOneAt(p, away); }))
        << "the title never showed in the pushed programme";

    window.m_pbCanclePGMButton->click();
    EXPECT_FALSE(overlay->HasPendingData());
    EXPECT_TRUE(GrabUntil(url, [&](const QImage& p) { return YellowShare(p, box) < 0.02 && ChannelOneAt(p, box.center()); }))
        << "the title stayed in the pushed programme after the cancel";

    graph.StopOutputs();
    graph.Shutdown();
}
