// Switching from the main window, end to end: three channels of the real window play ffmpeg-made
// files (red, blue, green) through the real file input and the window's channel players; the
// operator uses the window's own controls (bus buttons, "自动", the T-bar, "硬切", "黑场", the
// delay buttons) and the test looks at what the programme mixer PGM-0 composes, what the
// programme player sends on, and what the delay lets out.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "framework/CFrameHolder.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvInputSourceInfo.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "shell/ZVPushButton.h"
#include "tests/e2e/ColourTap.h"
#include "tests/e2e/WindowFileStrip.h"
#include "ui/layout/EffectButton.h"
#include "ui/layout/ZVEffectsDlg.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"

#include <QImage>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using zve2e::ColourTap;
using zve2e::MiddleColour;
using zve2e::Rgb;
using zve2e::SolidColourFiles;
using zve2e::FileStrip;
using zvtest::MediaFixtures;
using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 20000;

// What the edges of each picture show: the colours of a strip along the left, right, top and
// bottom edge (through the middle of the other axis), as four letters "LRTB" (see Shows). The
// files carry a black band along their bottom eighth, so the bottom strip lies just above it.
class EdgeTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
            return 0;
        const CFrameHolder& p = *frame;
        QString edges;
        edges += QChar(zve2e::Shows(zve2e::RegionColour(p, 0, 40, 12, 60)));
        edges += QChar(zve2e::Shows(zve2e::RegionColour(p, 88, 40, 100, 60)));
        edges += QChar(zve2e::Shows(zve2e::RegionColour(p, 40, 0, 60, 12)));
        edges += QChar(zve2e::Shows(zve2e::RegionColour(p, 40, 72, 60, 84)));
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(edges);
        return 0;
    }
    std::vector<QString> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<QString> out;
        out.swap(m_seen);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<QString> m_seen;
};

// How far a wipe between the red and the blue channel has come in each picture: the share of the
// coloured pixels along the middle row that are blue, with the picture's stamp.
class WipeTap : public ZvFilter
{
public:
    struct Seen {
        uint32_t stamp;
        double blue; // -1: nothing red or blue
    };
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData ||
            frame->m_iPixelFormat != ZV_PIXFMT_BGRA)
            return 0;
        const CFrameHolder& p = *frame;
        const uint8_t* row = p.m_pData + size_t(p.m_iHeight / 2) * size_t(p.m_iWidth) * 4;
        int blue = 0, coloured = 0;
        for (int x = 0; x < p.m_iWidth; ++x) {
            const uint8_t b = row[4 * x], r = row[4 * x + 2];
            if (std::max(b, r) < 100)
                continue;
            ++coloured;
            blue += b > r;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({p.m_uiTimestamp, coloured ? double(blue) / coloured : -1.0});
        return 0;
    }
    std::vector<Seen> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> out;
        out.swap(m_seen);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

class SwitchingFromTheWindowTest : public zvtest::WindowFixture
{
protected:
    SwitchingFromTheWindowTest() : WindowFixture(QStringLiteral("ZvSwitchingE2eTest")) {}

    void TearDown() override
    {
        if (m_window) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_programme);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_sent);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_delayed);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_edges);
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_wipes);
        }
        m_strips.clear();
        WindowFixture::TearDown();
    }
    ZVCorvanta& Start()
    {
        const QStringList files = SolidColourFiles(m_media, kWidth, kHeight);
        ZvProjectData data;
        data.InitNewProject(4, 2, kWidth, kHeight, 25);
        data.GetChannels()[0].SetRole("PGM");
        data.GetChannels()[1].SetRole("PVM");
        OpenWindow(data, QStringLiteral("switching.xml"), kWidth, kHeight, 25);
        QList<ZvSwitchStrip*> strips;
        for (int i = 0; i < 4; ++i) {
            auto* input = dynamic_cast<ZVInputFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("input", i + 1));
            auto* player = dynamic_cast<ZVPlayerFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("player", i + 1));
            EXPECT_TRUE(input && player);
            m_strips.push_back(std::make_unique<FileStrip>(input, player, i + 1, files[std::min(i, 2)]));
            EXPECT_TRUE(m_strips.back()->HasSource());
            strips << m_strips.back().get();
        }
        m_window->SetSwitchStripsForTesting(strips);
        m_window->m_pPGMChannel->Mixer()->AddNext(&m_programme);
        m_window->m_pPGMChannel->Player()->AddNext(&m_sent);
        ZvMainConfiguration* cfg = main_configuration();
        cfg->m_effectType = 7;
        cfg->m_audioFollowVideo = true;
        QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &m_context,
                         [this] { m_cutEnded = true; });
        return *m_window;
    }
    bool WaitForCutEnd(std::atomic<bool>& ended) { return WaitFor([&] { return ended.load(); }, kWaitMs); }

    MediaFixtures m_media;
    std::vector<std::unique_ptr<FileStrip>> m_strips;
    ColourTap m_programme{kWaitMs}; // what PGM-0 composes
    ColourTap m_sent{kWaitMs};      // what the programme player sends to the outputs
    ColourTap m_delayed{kWaitMs};   // what the delay lets out
    EdgeTap m_edges;                // the edges of what PGM-0 composes
    WipeTap m_wipes;                // how far a wipe has come in what PGM-0 composes
    std::atomic<bool> m_cutEnded{false}; // set when the programme mixer ends a transition
    QObject m_context;
};

TEST_F(SwitchingFromTheWindowTest, TheWindowsControlsChangeWhatTheProgrammeComposes)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    std::atomic<bool>& ended = m_cutEnded;

    // Channel 1 (red) on the programme from the project's roles.
    ASSERT_TRUE(m_programme.Until('R'));
    EXPECT_EQ(m_programme.Next(10), "RRRRRRRRRR");

    // PGM button 3: a plain cut to the green channel; blue stays on preview.
    w.m_listPGMButtons[2]->click();
    ASSERT_TRUE(m_programme.Until('G'));
    EXPECT_EQ(m_programme.Next(10), "GGGGGGGGGG");
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3);
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 2);

    // PGM button 2 is the preview channel: the take exchanges the buses.
    w.m_listPGMButtons[1]->click();
    ASSERT_TRUE(m_programme.Until('B'));
    EXPECT_EQ(m_programme.Next(10), "BBBBBBBBBB");
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 2);
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 3);

    // "自动" with no effect chosen: a wipe of the time in the edit; the mixer ends it and the
    // programme is the green channel.
    w.ui.m_lineAutoCutTime->setText("1");
    ended = false;
    w.ui.PVMpushButton->click();
    ASSERT_TRUE(WaitForCutEnd(ended));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3);
    EXPECT_EQ(cfg->m_iPVMIndex.load(), 2);
    ASSERT_TRUE(m_programme.Until('G'));
    EXPECT_EQ(m_programme.Next(10), "GGGGGGGGGG");
    EXPECT_TRUE(w.m_listPGMButtons[2]->styleSheet().contains("#cc3232")) << "the soft take marks the new channel";

    // The T-bar drives a cross-fade step by step: green gives way to blue.
    cfg->m_effectType = 4;
    cfg->m_effectIndex = 3;
    double lastBlue = -1;
    for (int position : {25, 50, 75}) {
        w.ui.switchVerticalSlider->setValue(position);
        m_programme.Next(3);
        const Rgb c = m_programme.Settled(5);
        const double blueShare = c.b / (c.b + c.g);
        EXPECT_NEAR(blueShare, position / 100.0, 0.15) << "T-bar at " << position;
        EXPECT_GT(blueShare, lastBlue);
        lastBlue = blueShare;
    }
    ended = false;
    w.ui.switchVerticalSlider->setValue(100);
    ASSERT_TRUE(WaitForCutEnd(ended)) << "the end of the stroke exchanges the buses";
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 2);
    ASSERT_TRUE(m_programme.Until('B'));
    EXPECT_EQ(m_programme.Next(10), "BBBBBBBBBB");

    // "硬切": the hard take brings green back.
    w.ui.PGMpushButton->click();
    ASSERT_TRUE(m_programme.Until('G'));
    EXPECT_EQ(m_programme.Next(10), "GGGGGGGGGG");
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 3);
}

// The operator opens the transition panel with the window's effects button, chooses a wipe and
// presses "自动": while the mixer runs it, the programme shows the outgoing picture on one side
// and the incoming one on the side the wipe starts from.
TEST_F(SwitchingFromTheWindowTest, TheTransitionChosenInThePanelRunsOnTheNextAutomaticCut)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    std::atomic<bool>& ended = m_cutEnded;
    ASSERT_TRUE(m_programme.Until('R'));
    w.m_pPGMChannel->Mixer()->AddNext(&m_edges);

    ASSERT_NE(w.m_pEffectsDlg, nullptr);
    EXPECT_FALSE(w.m_pEffectsDlg->isVisible());
    w.ui.effectsPushButton->click();
    ASSERT_TRUE(w.m_pEffectsDlg->isVisible());
    w.ui.m_lineAutoCutTime->setText("2");

    struct Case {
        QString effect;
        int edgeA, edgeB; // positions in "LRTB" of the two edges along the wipe
        bool incomingOnB; // the incoming picture shows first at edge B
    };
    // Red on the programme and blue on preview; every cut exchanges them.
    const std::vector<Case> cases = {
        {"左擦除(ID:102)", 0, 1, true},  // from the right edge
        {"右擦除(ID:101)", 0, 1, false}, // from the left edge
        {"下擦除(ID:103)", 2, 3, false}, // from the top
        {"上擦除(ID:104)", 2, 3, true},  // from the bottom
    };
    char outgoing = 'R', incoming = 'B';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.effect.toStdString());
        EffectButton* button = nullptr;
        for (int pos = 0; pos < EffectButton::kEffectCount; ++pos) {
            if (w.m_pEffectsDlg->EffectAt(pos)->DisplayName() == c.effect)
                button = w.m_pEffectsDlg->EffectAt(pos);
        }
        ASSERT_NE(button, nullptr);
        button->click();
        ended = false;
        m_edges.Take();
        w.ui.PVMpushButton->click();

        // Pictures split along the wipe: two different colours at the two edges.
        std::vector<QString> split;
        auto isSplit = [&](const QString& e) {
            const QChar a = e[c.edgeA], b = e[c.edgeB];
            return a != b && QString("RB").contains(a) && QString("RB").contains(b);
        };
        auto collect = [&] {
            for (const QString& e : m_edges.Take()) {
                if (isSplit(e))
                    split.push_back(e);
            }
        };
        ASSERT_TRUE(WaitFor([&] { return collect(), ended.load(); }, kWaitMs));
        collect();
        // Two seconds at 25 pictures a second: most of them are split.
        ASSERT_GE(split.size(), 10u) << "the cut ran without a wipe";
        for (const QString& e : split) {
            EXPECT_EQ(e[c.incomingOnB ? c.edgeB : c.edgeA], QChar(incoming)) << e.toStdString();
            EXPECT_EQ(e[c.incomingOnB ? c.edgeA : c.edgeB], QChar(outgoing)) << e.toStdString();
        }
        ASSERT_TRUE(m_programme.Until(incoming));
        EXPECT_EQ(m_programme.Next(5), QString(5, QChar(incoming)));
        std::swap(outgoing, incoming);
    }
    EXPECT_EQ(cfg->m_effectType.load(), 3);
    EXPECT_EQ(cfg->m_effectIndex.load(), 2);
}

// A cut pressed while a wipe runs (automatic, or the T-bar held half way) ends it at once on the
// channel the cut puts on air, and the wipe does not go on with the roles swapped to end on the
// channel being left: the programme, the switching state, the links of the players, the programme
// sound, the play states and the bus buttons all agree, for longer than the wipe had to run.
TEST_F(SwitchingFromTheWindowTest, ACutDuringATransitionEndsItAtOnceOnTheIncomingChannel)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    w.m_pPGMChannel->Mixer()->AddNext(&m_edges);
    cfg->m_effectType = 3; // a wipe from the left edge
    cfg->m_effectIndex = 1;
    w.ui.m_lineAutoCutTime->setText("3");
    constexpr int kWipePictures = 3 * 25;

    const auto autoCut = [](ZVCorvanta& w) { w.ui.PVMpushButton->click(); };
    const auto tBarHalfWay = [](ZVCorvanta& w) { w.ui.switchVerticalSlider->setValue(50); };
    const auto hardTake = [](ZVCorvanta& w) { w.ui.PGMpushButton->click(); };
    struct Row {
        const char* name;
        std::function<void(ZVCorvanta&)> start, cut;
        int programme, preview;
        char shows;
        bool lever = false; // the T-bar stands half way after the cut
    };
    const std::vector<Row> rows = {
        {"自动, then 硬切", autoCut, hardTake, 2, 1, 'B'},
        {"the T-bar half way, then 硬切", tBarHalfWay, hardTake, 2, 1, 'B', true},
        {"自动, then the preview channel's PGM button", autoCut, [](ZVCorvanta& w) { w.m_listPGMButtons[1]->click(); },
         2, 1, 'B'},
        {"自动, then a third channel's PGM button", autoCut, [](ZVCorvanta& w) { w.m_listPGMButtons[2]->click(); }, 3,
         2, 'G'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Red on the programme, blue on preview.
        ASSERT_EQ(cfg->m_iPGMIndex.load(), 1);
        ASSERT_EQ(cfg->m_iPVMIndex.load(), 2);
        ASSERT_TRUE(m_programme.Until('R'));
        m_cutEnded = false;
        m_edges.Take();
        r.start(w);
        // Under way: one side edge shows the incoming blue, the other still red.
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const QString& e : m_edges.Take())
                    if (e[0] != e[1] && QString("RB").contains(e[0]) && QString("RB").contains(e[1]))
                        return true;
                return false;
            },
            kWaitMs));
        r.cut(w);

        ASSERT_TRUE(m_programme.Until(r.shows));
        EXPECT_EQ(m_programme.Next(kWipePictures + 25), QString(kWipePictures + 25, QChar(r.shows)));
        EXPECT_FALSE(m_cutEnded.load()) << "the mixer ended a transition of its own";
        EXPECT_EQ(cfg->m_iPGMIndex.load(), r.programme);
        EXPECT_EQ(cfg->m_iPVMIndex.load(), r.preview);
        const QStringList onBuses = {QString::number(std::min(r.programme, r.preview)),
                                     QString::number(std::max(r.programme, r.preview))};
        EXPECT_EQ(zvtest::FeedersOf("PGM-0"), onBuses.join(','));
        EXPECT_EQ(zvtest::FeedersOf("PVM-5"), QString::number(r.preview));
        EXPECT_TRUE(WaitFor(
            [&] {
                return w.m_pPGMChannel->AudioMix()->MixedChannels() == std::vector<int64_t>{r.programme} &&
                       !w.m_pPGMChannel->AudioMix()->IsSwitchWaiting();
            },
            kWaitMs))
            << "the programme sound follows";
        EXPECT_FALSE(m_strips[size_t(r.programme - 1)]->IsPaused());
        EXPECT_TRUE(m_strips[0]->IsPaused()) << "the channel left pauses";
        for (int channel = 1; channel <= 4; ++channel) {
            EXPECT_EQ(w.m_listPGMButtons[channel - 1]->styleSheet().contains("#cc3232"), channel == r.programme)
                << "PGM button " << channel;
            EXPECT_EQ(w.m_listPVMButtons[channel - 1]->styleSheet().contains("#509925"), channel == r.preview)
                << "PVW button " << channel;
        }

        if (r.lever) {
            // The cut has made the stroke: its handle stands at the stroke's end, and the lever
            // brought on to that end does not undo the cut.
            EXPECT_EQ(w.ui.switchVerticalSlider->value(), 100);
            w.ui.switchVerticalSlider->setValue(100);
            EXPECT_EQ(m_programme.Next(10), QString(10, QChar(r.shows)));
            EXPECT_EQ(cfg->m_iPGMIndex.load(), r.programme);
        }
        // Back to red on the programme and blue on preview.
        w.m_listPGMButtons[0]->click();
        w.m_listPVMButtons[1]->click();
    }
}

// The operator leaves the T-bar half way through a wipe and presses "自动": the wipe goes on from
// the half picture and ends on the incoming channel in the half of the time left; the handle
// then stands at its end and a full stroke back takes. The same after "硬切" with the handle
// half way.
TEST_F(SwitchingFromTheWindowTest, AutoFromAHalfWayTBarGoesOnFromThereAndEveryFullStrokeTakes)
{
    ZVCorvanta& w = Start();
    ZvMainConfiguration* cfg = main_configuration();
    QSlider* bar = w.ui.switchVerticalSlider;
    cfg->m_effectType = 3; // a wipe from the left edge: the blue share is the progress
    cfg->m_effectIndex = 1;
    constexpr int kAutoMs = 2000;
    w.ui.m_lineAutoCutTime->setText(QString::number(kAutoMs / 1000));
    ASSERT_TRUE(m_programme.Until('R'));
    w.m_pPGMChannel->Mixer()->AddNext(&m_wipes);

    // A stroke the lever makes, position by position; true once the programme shows `colour`.
    const auto stroke = [&](std::vector<int> positions, char colour) {
        for (int position : positions)
            bar->setValue(position);
        return m_programme.Until(colour);
    };
    const auto halfWay = [&] {
        bar->setValue(30);
        bar->setValue(50);
        return WaitFor(
            [&] {
                const auto seen = m_wipes.Take();
                return !seen.empty() && std::abs(seen.back().blue - 0.5) < 0.05;
            },
            kWaitMs);
    };

    // Half way, then 自动.
    ASSERT_TRUE(halfWay()) << "the T-bar half way shows half of the blue channel";
    m_cutEnded = false;
    m_wipes.Take();
    w.ui.PVMpushButton->click();
    std::vector<WipeTap::Seen> wipe;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const auto& s : m_wipes.Take())
                wipe.push_back(s);
            return m_cutEnded.load();
        },
        kWaitMs));
    ASSERT_GE(wipe.size(), 5u);
    double before = 0.45;
    uint32_t fullyBlue = 0;
    for (const WipeTap::Seen& s : wipe) {
        EXPECT_GE(s.blue, before - 0.02) << "picture stamped " << s.stamp << " went back";
        before = std::max(before, s.blue);
        if (s.blue > 0.99 && fullyBlue == 0)
            fullyBlue = s.stamp;
    }
    ASSERT_NE(fullyBlue, 0u) << "the wipe never reached the blue channel";
    const int32_t took = int32_t(fullyBlue - wipe.front().stamp);
    EXPECT_NEAR(took, kAutoMs / 2, 120) << "the wipe ran the half of its time left, in programme time";
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 2);
    ASSERT_TRUE(m_programme.Until('B'));
    EXPECT_EQ(m_programme.Next(10), "BBBBBBBBBB");
    ASSERT_TRUE(WaitFor([&] { return bar->value() == 100; }, kWaitMs)) << "the handle stays half way";

    // A full stroke back down takes red back on; one up again takes blue.
    ASSERT_TRUE(stroke({75, 50, 25, 1}, 'R')) << "the stroke after 自动 took nothing";
    EXPECT_EQ(m_programme.Next(10), "RRRRRRRRRR");
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
    ASSERT_TRUE(stroke({25, 50, 75, 100}, 'B'));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 2);

    // Half way back down, then 硬切: red at once, the handle at the stroke's end, and full strokes
    // from there take.
    bar->setValue(50);
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto seen = m_wipes.Take();
            return !seen.empty() && std::abs(seen.back().blue - 0.5) < 0.05;
        },
        kWaitMs))
        << "half way back shows half of each channel";
    w.ui.PGMpushButton->click();
    ASSERT_TRUE(m_programme.Until('R'));
    EXPECT_EQ(m_programme.Next(10), "RRRRRRRRRR");
    EXPECT_EQ(bar->value(), 1) << "the handle at the end of the stroke the cut made";
    ASSERT_TRUE(stroke({25, 50, 75, 100}, 'B')) << "the stroke after 硬切 took nothing";
    EXPECT_EQ(m_programme.Next(10), "BBBBBBBBBB");
    ASSERT_TRUE(stroke({75, 50, 25, 1}, 'R'));
    EXPECT_EQ(cfg->m_iPGMIndex.load(), 1);
}

TEST_F(SwitchingFromTheWindowTest, BlackScreenShowsBlackTheColourBarOrTheChosenPicture)
{
    ZVCorvanta& w = Start();
    ASSERT_TRUE(m_sent.Until('R'));
    EXPECT_EQ(m_sent.Next(5), "RRRRR");
    const QString picture = m_media.Image("magenta.png", 64, 48, QColor(200, 20, 200));
    const QImage bar = QImage(":/ZVCorvanta/Resources/tv_ball.png")
                           .convertToFormat(QImage::Format_RGB32)
                           .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ASSERT_FALSE(bar.isNull());
    Rgb barMiddle;
    {
        auto frame = CreateFrameHolder();
        frame->m_iWidth = kWidth;
        frame->m_iHeight = kHeight;
        frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
        frame->AllocData(kWidth * kHeight * 4);
        std::copy(bar.constBits(), bar.constBits() + kWidth * kHeight * 4, frame->m_pData);
        barMiddle = MiddleColour(*frame);
    }
    auto near = [](const Rgb& a, const Rgb& b) {
        return std::abs(a.r - b.r) < 3 && std::abs(a.g - b.g) < 3 && std::abs(a.b - b.b) < 3;
    };

    w.ui.FTBpushButton->click(); // black screen on, solid black chosen
    ASSERT_TRUE(m_sent.Until('K'));
    EXPECT_EQ(m_sent.Next(5), "KKKKK");
    emit EventManager::instance()->SetBlackScreen(":/ZVCorvanta/Resources/tv_ball.png", 1);
    m_sent.Next(5);
    const Rgb shown = m_sent.Settled(3);
    EXPECT_TRUE(near(shown, barMiddle)) << shown.r << "," << shown.g << "," << shown.b << " vs " << barMiddle.r
                                        << "," << barMiddle.g << "," << barMiddle.b;
    emit EventManager::instance()->SetBlackScreen(picture, 2);
    m_sent.Next(5);
    const Rgb chosen = m_sent.Settled(3);
    EXPECT_NEAR(chosen.r, 200, 3);
    EXPECT_NEAR(chosen.g, 20, 3);
    EXPECT_NEAR(chosen.b, 200, 3);
    emit EventManager::instance()->SetBlackScreen("", 2); // no picture: black
    ASSERT_TRUE(m_sent.Until('K'));
    EXPECT_EQ(m_sent.Next(5), "KKKKK");
    w.ui.FTBpushButton->click(); // off
    ASSERT_TRUE(m_sent.Until('R'));
    EXPECT_EQ(m_sent.Next(5), "RRRRR");
}

TEST_F(SwitchingFromTheWindowTest, DelayedLiveAndTheEmergencyCutToTheSafeChannel)
{
    ZVCorvanta& w = Start();
    ZvTotalFilterMap::GetInstance()->AddFilterNext("input", 6, &m_delayed);
    w.delayTypeAndTimeSlot(kDelaySaveMemory, 1000, "");
    w.ui.m_pDelayButton->click();
    ASSERT_TRUE(w.m_pDelayChannel->IsDelaying());
    // The delay lets the programme out once it holds a second of it.
    ASSERT_TRUE(m_delayed.Until('R'));
    EXPECT_EQ(m_delayed.Next(10), "RRRRRRRRRR");

    // Emergency cut to channel 3: green leaves the delay at once, while the programme stays red.
    w.ui.saftyChannelComboBox->setCurrentIndex(2);
    w.ui.m_pSafeChannelButton->click();
    ASSERT_TRUE(m_delayed.Until('G'));
    EXPECT_EQ(m_delayed.Next(10), "GGGGGGGGGG");
    EXPECT_EQ(m_programme.Next(5), "RRRRR") << "the programme itself stays";

    // A cut on the programme during the emergency does not reach the outputs.
    w.m_listPGMButtons[1]->click(); // take: blue on the programme
    ASSERT_TRUE(m_delayed.Until('G'));
    EXPECT_EQ(m_delayed.Next(10), "GGGGGGGGGG");

    // Restore: the delayed programme (blue by now) comes back.
    w.ui.m_bStopDelayButton->click();
    ASSERT_TRUE(WaitFor([&] { return m_delayed.Next(1) == "B"; }, kWaitMs));
    EXPECT_EQ(m_delayed.Next(10), "BBBBBBBBBB");

    // Delay off: nothing more leaves the delay's output.
    w.ui.m_pDelayButton->click();
    EXPECT_FALSE(w.m_pDelayChannel->IsDelaying());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("Delay-6"), nullptr);
}

} // namespace
