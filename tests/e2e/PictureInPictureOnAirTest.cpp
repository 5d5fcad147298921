// A picture-in-picture layout on air, end to end, from the console's own editors: two channels of
// the real main window play ffmpeg-made files (channel 1 red on the programme, channel 2 blue).
// In the panel the operator checks the layout "B at the top right", opens its settings window
// with the thumbnail's set-up button, gives picture B channel 2 and enlarges it to 0.4 of the
// frame (the size lock keeps it square), and publishes it while the programme is pushed live to
// nginx. The picture-in-picture compositor (PIP-a) and the programme mixer (PGM-0) then show
// channel 2 in B's box, flush in the top-right corner, and channel 1 around it; taking the layout
// off (the publish button again, or removing the published layout from the list) puts channel 1
// back alone. What nginx recorded shows the same: the box appears and goes again.
#include "config/ZvMainConfiguration.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPChannel.h"
#include "mixing/ZVPIPFilter.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/WindowFileStrip.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PictureRuns.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/layout/ZVPIPSetUpPreviewDlg.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/layout/ZVSlider.h"
#include "ui/widgets/ZVButton.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using zve2e::FileStrip;
using zvtest::MediaFixtures;
using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 30000;

// What a picture shows in three places, worked out by hand for B at (1, 0) sized 0.4 x 0.4 (its
// box is the right 40 % of the top 40 %): inside the box, just left of it (where B would still be
// at the template's size 0.3), and in the lower left. Each a letter of zve2e::Shows.
struct Places {
    char box = '?';
    char besideBox = '?';
    char lowerLeft = '?';
    QString Text() const { return QString(QChar(box)) + QChar(besideBox) + QChar(lowerLeft); }
};

Places Measure(const CFrameHolder& p)
{
    Places out;
    out.box = zve2e::Shows(zve2e::RegionColour(p, 64, 4, 96, 36));
    out.besideBox = zve2e::Shows(zve2e::RegionColour(p, 52, 4, 58, 36));
    out.lowerLeft = zve2e::Shows(zve2e::RegionColour(p, 4, 50, 36, 84));
    return out;
}

// The same three places of a decoded picture of the push.
char ShowsIn(const QImage& picture, int left, int top, int right, int bottom)
{
    const QRect box(picture.width() * left / 100, picture.height() * top / 100,
                    picture.width() * (right - left) / 100, picture.height() * (bottom - top) / 100);
    zve2e::Rgb sum;
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x, ++n) {
            const QRgb c = picture.pixel(x, y);
            sum.r += qRed(c);
            sum.g += qGreen(c);
            sum.b += qBlue(c);
        }
    return zve2e::Shows({sum.r / n, sum.g / n, sum.b / n});
}

QString Measure(const QImage& picture)
{
    return QString(QChar(ShowsIn(picture, 64, 4, 96, 36))) + QChar(ShowsIn(picture, 52, 4, 58, 36)) +
           QChar(ShowsIn(picture, 4, 50, 36, 84));
}

// Keeps what the latest pictures passing a point of the graph show, for the test to wait on.
class PlacesTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
            return 0;
        const QString seen = Measure(*frame).Text();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = seen;
        ++m_count;
        return 0;
    }
    // Waits until a picture shows `what` ("BRR": channel 2 in the box, channel 1 around it).
    bool Until(const QString& what)
    {
        return WaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_latest == what;
            },
            kWaitMs);
    }
    // Waits for `pictures` more pictures; what the last one showed, or what came instead when
    // they did not come (a stalled programme shows no picture at all).
    QString After(int pictures)
    {
        int from = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            from = m_count;
        }
        const bool came = WaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                return m_count >= from + pictures;
            },
            kWaitMs);
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!came)
            return QStringLiteral("%1 of %2 pictures, the last %3").arg(m_count - from).arg(pictures).arg(m_latest);
        return m_latest;
    }

private:
    std::mutex m_mutex;
    QString m_latest;
    int m_count = 0;
};

class PictureInPictureOnAirTest : public zvtest::WindowFixture
{
protected:
    PictureInPictureOnAirTest() : WindowFixture(QStringLiteral("ZvPipOnAirTest")) {}

    void TearDown() override
    {
        if (m_window) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_layout);
        }
        m_strips.clear();
        WindowFixture::TearDown();
    }

    ZVCorvanta& Start()
    {
        const QStringList files = zve2e::SolidColourFiles(m_media, kWidth, kHeight);
        ZvProjectData data;
        data.InitNewProject(4, 2, kWidth, kHeight, 25);
        data.GetChannels()[0].SetRole("PGM");
        data.GetChannels()[1].SetRole("PVM");
        OpenWindow(data, QStringLiteral("pip.xml"), kWidth, kHeight, 25);
        QList<ZvSwitchStrip*> strips;
        for (int i = 0; i < 2; ++i) {
            auto* input = dynamic_cast<ZVInputFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("input", i + 1));
            auto* player = dynamic_cast<ZVPlayerFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("player", i + 1));
            EXPECT_TRUE(input && player);
            m_strips.push_back(std::make_unique<FileStrip>(input, player, i + 1, files[i]));
            strips << m_strips.back().get();
        }
        m_window->SetSwitchStripsForTesting(strips);
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        m_window->m_pPIPChannel->Compositor()->AddNext(&m_layout);
        return *m_window;
    }

    MediaFixtures m_media;
    std::vector<std::unique_ptr<FileStrip>> m_strips;
    PlacesTap m_programme; // what PGM-0 composes
    PlacesTap m_layout;    // what PIP-a composes
};

TEST_F(PictureInPictureOnAirTest, LayoutFromTheEditorsIsPublishedIntoThePushedProgrammeAndTakenOff)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    ZVPictureAndChannelSelectWidget* panel = w.m_pPIPPanel;
    ASSERT_NE(panel, nullptr);
    ZVPictureInPictureWidget* list = panel->ModelList();
    ASSERT_TRUE(m_programme.Until(QStringLiteral("RRR")));

    // The programme goes live to nginx through a user-defined push.
    ASSERT_TRUE(zve2e::StartUserDefinedPush(w, QStringLiteral("画中画"), nginx.RtmpUrl("live", "pip")));
    ASSERT_TRUE(nginx.WaitForPublishing("live", "pip", kWaitMs));
    EXPECT_EQ(m_programme.After(50), QStringLiteral("RRR"));

    // Layout 1 (template 2, B at the top right), edited in its settings window.
    ZVPictureWidget* thumbnail = list->Thumbnail(1);
    ASSERT_NE(thumbnail, nullptr);
    QTest::mouseClick(thumbnail, Qt::LeftButton);
    ASSERT_EQ(list->CheckedIndex(), 1);
    bool previewShown = false;
    zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> editor({[&](ZVPictureInPictureSetWidget* window) {
        previewShown = w.m_pPIPSetUpPreviewDlg->isVisible();
        ZVPictureInPictureParamWidget* page = window->Page(0);
        page->ChannelCombo()->setCurrentIndex(2);
        page->XSizeSlider()->setValue(0.4);
        window->close();
    }});
    thumbnail->SetupButton()->click();
    ASSERT_EQ(editor.Count(), 1);
    EXPECT_TRUE(previewShown);
    EXPECT_FALSE(w.m_pPIPSetUpPreviewDlg->isVisible());
    EXPECT_EQ(cfg->m_setupModelIndex.load(), 1);
    ZvPIPModel layout;
    ASSERT_TRUE(cfg->PIPModelAt(1, layout));
    ASSERT_EQ(layout.size(), 2);
    EXPECT_EQ(layout[1].role, 2);
    EXPECT_EQ(layout[1].channel, 2);
    EXPECT_FLOAT_EQ(layout[1].xsize, 0.4f);
    EXPECT_FLOAT_EQ(layout[1].ysize, 0.4f);
    EXPECT_FLOAT_EQ(layout[1].x, 1.0f);

    // Published: channel 2 in B's box, in the compositor's pictures and in the programme.
    panel->PublishButton()->click();
    EXPECT_EQ(panel->PublishButton()->text(), QStringLiteral("取消发布"));
    EXPECT_TRUE(cfg->m_pipOnProgramme.load());
    ASSERT_TRUE(m_layout.Until(QStringLiteral("BRR")));
    ASSERT_TRUE(m_programme.Until(QStringLiteral("BRR")));
    EXPECT_EQ(m_programme.After(50), QStringLiteral("BRR"));

    // The publish button again takes it off: channel 1 alone.
    panel->PublishButton()->click();
    EXPECT_EQ(panel->PublishButton()->text(), QStringLiteral("发布"));
    ASSERT_TRUE(m_programme.Until(QStringLiteral("RRR")));
    EXPECT_EQ(m_programme.After(50), QStringLiteral("RRR"));

    // Published again, then the published layout is removed from the list: the programme does
    // not stay on the compositor without a layout.
    panel->PublishButton()->click();
    ASSERT_TRUE(m_programme.Until(QStringLiteral("BRR")));
    EXPECT_EQ(m_programme.After(50), QStringLiteral("BRR"));
    {
        zvtest::MessageBoxAnswerer boxes({"Yes"});
        panel->ToolButton(QStringLiteral("subtractButton"))->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("当前画中画正在播出，是否删除")});
    }
    EXPECT_EQ(list->Count(), 4);
    EXPECT_EQ(cfg->m_publishedModelIndex.load(), -1);
    EXPECT_FALSE(cfg->m_pipOnProgramme.load());
    EXPECT_EQ(panel->PublishButton()->text(), QStringLiteral("发布"));
    ASSERT_TRUE(m_programme.Until(QStringLiteral("RRR")));
    EXPECT_EQ(m_programme.After(50), QStringLiteral("RRR"));

    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(nginx.WaitForIdle("live", "pip", kWaitMs));

    // What nginx recorded: channel 1 alone, then the box, then channel 1 alone again (twice).
    const QStringList recorded = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(recorded.size(), 1);
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(recorded.front(), 100000, QSize(kWidth, kHeight));
    ASSERT_GT(pictures.size(), 200);
    // What each run of equal pictures shows, in order, runs of 10 or more only
    const QStringList runs = zvtest::LongRuns(pictures, [](const QImage& p) { return Measure(p); });
    EXPECT_EQ(runs.join(' ').toStdString(), "RRR BRR RRR BRR RRR");
}

} // namespace
