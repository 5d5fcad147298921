// Layouts published from the picture-in-picture panel of the real main window, after cuts and
// after other publishes, while the programme is pushed live to nginx. Channels 1 to 3 play their
// own red, blue and green clips through the window's channel strips, so the switcher handles them
// as it handles an operator's clips: a clip cut away from the programme is paused. Every publish
// of a layout whose picture B has a channel must show that channel's picture in B's box, in what
// the programme mixer composes and in what nginx received, whatever was on the programme and
// whatever was published before; a cut, a take or a transition that takes B's channel off the
// programme bus while the layout is on the programme leaves its clip playing.
#include "config/ZvMainConfiguration.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "shell/ZVPushButton.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PictureRuns.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/channel/ZVChannel.h"
#include "ui/layout/ZVPictureAndChannelSelectWidget.h"
#include "ui/layout/ZVPictureInPictureParamWidget.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZVPictureInPictureWidget.h"
#include "ui/widgets/ZVButton.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace {

using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 30000;

// Where the layouts of the first two thumbnails put picture B (templates 1 and 2: a box of 0.3 x
// 0.3 in the top-left or the top-right corner), and a place of the background below them (above
// the black band at the bottom of the clips). Edges in percent of the width and height.
struct Box {
    int left, top, right, bottom;
};
constexpr Box kTopLeft{4, 4, 26, 26};
constexpr Box kTopRight{74, 4, 96, 26};
constexpr Box kBelow{40, 50, 60, 80};

// What a picture shows at the top left, the top right and below, one letter each (zve2e::Shows).
QString Look(const CFrameHolder& p)
{
    QString look;
    for (const Box& b : {kTopLeft, kTopRight, kBelow})
        look += QChar(zve2e::Shows(zve2e::RegionColour(p, b.left, b.top, b.right, b.bottom)));
    return look;
}

QString Look(const QImage& picture)
{
    QString look;
    for (const Box& b : {kTopLeft, kTopRight, kBelow}) {
        const QRect box(picture.width() * b.left / 100, picture.height() * b.top / 100,
                        picture.width() * (b.right - b.left) / 100, picture.height() * (b.bottom - b.top) / 100);
        zve2e::Rgb sum;
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x, ++n) {
                const QRgb c = picture.pixel(x, y);
                sum.r += qRed(c);
                sum.g += qGreen(c);
                sum.b += qBlue(c);
            }
        look += QChar(zve2e::Shows({sum.r / n, sum.g / n, sum.b / n}));
    }
    return look;
}

// Keeps the look of the latest picture the programme mixer composes.
class LookTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
            return 0;
        const QString look = Look(*frame);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_latest = look;
        ++m_count;
        return 0;
    }
    // Waits until 25 pictures in a row show `look`; what the last picture showed.
    QString Until(const QString& look)
    {
        int run = 0;
        int seen = 0;
        QString latest;
        WaitFor(
            [&] {
                std::lock_guard<std::mutex> lock(m_mutex);
                if (m_count == seen)
                    return false;
                run = m_latest == look ? run + (m_count - seen) : 0;
                seen = m_count;
                latest = m_latest;
                return run >= 25;
            },
            kWaitMs);
        return latest;
    }

private:
    std::mutex m_mutex;
    QString m_latest;
    int m_count = 0;
};

// Whether `looks` come in `runs` in their order. Other runs may come between them, and a look
// that follows itself may be one run (what came between may have been too short to count).
bool InOrder(const QStringList& runs, const QStringList& looks)
{
    int at = 0;
    for (const QString& run : runs)
        while (at < looks.size() && run == looks.at(at))
            ++at;
    return at == looks.size();
}

class PictureInPicturePublishTest : public zvtest::WindowFixture
{
protected:
    PictureInPicturePublishTest() : WindowFixture(QStringLiteral("ZvPipPublishTest")) {}

    void TearDown() override
    {
        if (m_window)
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
        WindowFixture::TearDown();
    }

    // Channels 1, 2 and 3 play red, blue and green; channel 1 is on the programme.
    ZVCorvanta& Start()
    {
        OpenWindow(zve2e::SolidChannelsProject(zve2e::SolidColourFiles(m_media, kWidth, kHeight), kWidth, kHeight, 25),
                   QStringLiteral("pip-publish.xml"), kWidth, kHeight, 25);
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        return *m_window;
    }

public:
    // What the operator does, from the rows of the tests' tables.
    void Cut(int channel) { m_window->m_listPGMButtons.at(channel - 1)->click(); }
    void Check(int layout) { QTest::mouseClick(m_window->m_pPIPPanel->ModelList()->Thumbnail(layout), Qt::LeftButton); }
    void Preview(int channel) { m_window->m_listPVMButtons.at(channel - 1)->click(); }
    void Take() { m_window->ui.PGMpushButton->click(); }
    void Auto() { m_window->ui.PVMpushButton->click(); }
    void Publish() { m_window->m_pPIPPanel->PublishButton()->click(); }
    void DoubleClickStrip(int channel)
    {
        QTest::mouseDClick(m_window->m_listChannels.at(channel - 1)->PlayWidget(), Qt::LeftButton, Qt::NoModifier,
                           QPoint(40, 40));
    }
    // Checks thumbnail `layout` and gives its picture B `channel` in its settings window.
    void SetB(int layout, int channel)
    {
        Check(layout);
        zvtest::ModalAnswerer<ZVPictureInPictureSetWidget> editor({[&](ZVPictureInPictureSetWidget* window) {
            window->Page(0)->ChannelCombo()->setCurrentIndex(channel);
            window->close();
        }});
        m_window->m_pPIPPanel->ModelList()->Thumbnail(layout)->SetupButton()->click();
        ASSERT_EQ(editor.Count(), 1);
    }
    bool Playing(int channel) const { return m_window->m_listChannels.at(channel - 1)->IsPlaying(); }

protected:
    zvtest::MediaFixtures m_media;
    LookTap m_programme;
};

TEST_F(PictureInPicturePublishTest, EveryPublishShowsTheInsetInThePushWhateverCameBefore)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    ZVCorvanta& w = Start();
    ASSERT_EQ(m_programme.Until(QStringLiteral("RRR")), QStringLiteral("RRR"));
    ASSERT_TRUE(zve2e::StartUserDefinedPush(w, QStringLiteral("画中画发布"), nginx.RtmpUrl("live", "pip")));
    ASSERT_TRUE(nginx.WaitForPublishing("live", "pip", kWaitMs));

    // Each row is what the operator does, then what the programme shows (the top-left box, the
    // top-right box and the background) and the clip channel that plays then (0: none looked at).
    // Thumbnail 0 puts B at the top left, thumbnail 1 at the top right.
    struct Row {
        const char* what;
        std::function<void(PictureInPicturePublishTest&)> act;
        const char* look;
        int playing;
    };
    using T = PictureInPicturePublishTest;
    const Row rows[] = {
        {"B's clip was cut away from the programme before the publish",
         [](T& t) {
             t.Cut(2);
             t.Cut(1);
             t.SetB(1, 2);
             t.Publish();
         },
         "RBR", 2},
        {"taken off", [](T& t) { t.Publish(); }, "RRR", 0},
        {"published again over another programme channel",
         [](T& t) {
             t.Cut(3);
             t.Check(1);
             t.Publish();
         },
         "GBG", 2},
        {"published after cuts through B's channel",
         [](T& t) {
             t.Publish();
             t.Cut(2);
             t.Cut(3);
             t.Check(1);
             t.Publish();
         },
         "GBG", 2},
        {"another layout published over the published one, its B on a clip cut away before",
         [](T& t) {
             t.SetB(0, 1);
             t.Publish();
         },
         "RGG", 1},
        {"B given another clip cut away before, while the layout is on the programme",
         [](T& t) { t.SetB(0, 2); }, "BGG", 2},
        {"the programme cut through B's channel while the layout is on it",
         [](T& t) {
             t.Cut(2);
             t.Cut(3);
         },
         "BGG", 2},
        {"a take from B's channel while the layout is on the programme",
         [](T& t) {
             t.Cut(2);
             t.Preview(3);
             t.Take();
         },
         "BGG", 2},
        {"an automatic transition to B's channel", [](T& t) { t.Auto(); }, "BBB", 2},
        {"an automatic transition from B's channel", [](T& t) { t.Auto(); }, "BGG", 2},
        {"a cut to the preview channel from B's channel",
         [](T& t) {
             t.Cut(2);
             t.Cut(3);
         },
         "BGG", 2},
        {"a strip double-clicked to the programme from B's channel",
         [](T& t) {
             t.Cut(2);
             t.DoubleClickStrip(1);
         },
         "BRR", 2},
        {"taken off again", [](T& t) { t.Publish(); }, "RRR", 0},
    };
    QStringList looks;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.act(*this);
        ASSERT_EQ(m_programme.Until(QString::fromLatin1(row.look)), QString::fromLatin1(row.look));
        // A paused clip shows its last picture: the look alone would not tell.
        if (row.playing != 0)
            EXPECT_TRUE(Playing(row.playing)) << "channel " << row.playing;
        looks << QString::fromLatin1(row.look);
    }

    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(nginx.WaitForIdle("live", "pip", kWaitMs));
    const QStringList recorded = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(recorded.size(), 1);
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(recorded.front(), 100000, QSize(kWidth, kHeight));
    // The looks of runs of 10 equal pictures or more, in order
    const QStringList runs = zvtest::LongRuns(pictures, [](const QImage& p) { return Look(p); });
    EXPECT_TRUE(InOrder(runs, looks)) << "pushed: " << runs.join(' ').toStdString()
                                      << "; published: " << looks.join(' ').toStdString();
}

} // namespace
