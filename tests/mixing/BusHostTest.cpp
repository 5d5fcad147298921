// The bus hosts: the filters and names they build and how they link them, rebuilding a bus for
// a project of another size while a channel keeps playing into it, the black screen and silence
// they forward, and the delay host's delay filter.
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPIPChannel.h"
#include "mixing/ZVPVMChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVDelayFilter.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPVMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"
#include "player/QD3DWidget.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/WaitFor.h"

#include <QMutexLocker>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

using zvtest::WaitFor;

namespace {

// Limit in milliseconds passed to each WaitFor call separately, so the three waits for one project
// size do not share it.
constexpr int kWaitMs = 20000;

ZvTotalFilterMap* Registry()
{
    return ZvTotalFilterMap::GetInstance();
}

// Remembers the size of the last picture a player released, and whether a 2 x 2 black one came.
class PictureTap : public ZvFilter {
public:
    // Called from the delivering side while the test body polls Saw and SawBlack, so the fields
    // are touched only under the mutex. Returns 0 whether or not the frame was of interest.
    int InputData(ZvFrameHolder& frame) override
    {
        // Empty holders and sound frames leave the remembered size alone; a programme player
        // passes on both kinds of media.
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
            return 0;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_width = frame->m_iWidth;
        m_height = frame->m_iHeight;
        // Black here means that every byte is zero. The data pointer is tested before the scan
        // because the scan dereferences it. The flag is only ever set, so pictures that follow do
        // not hide a black one.
        if (frame->m_iWidth == 2 && frame->m_iHeight == 2 && frame->m_pData &&
            std::all_of(frame->m_pData, frame->m_pData + frame->m_iLength, [](uint8_t b) { return b == 0; }))
            m_black = true;
        return 0;
    }
    // Compares with the latest picture only: once a picture of another size arrives, the earlier
    // size no longer matches. Before the first picture the size is 0 x 0.
    bool Saw(int width, int height)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_width == width && m_height == height;
    }
    bool SawBlack()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_black;
    }

private:
    std::mutex m_mutex;
    int m_width = 0;
    int m_height = 0;
    bool m_black = false;
};

// Puts a project model of its own in the global slot for the length of one test. The hosts are
// locals of the test bodies, so they are gone before TearDown takes the model away and before the
// widgets and configuration held here are destroyed.
class BusHostTest : public ::testing::Test {
protected:
    // The programme and preview players feed their monitors even while silent, and the first
    // sound output opened ties Qt's audio to a server for the rest of the program: it must be
    // the private one, or later tests that listen to a monitor hear nothing.
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }

    void SetUp() override
    {
        // The old pointer is saved before it is replaced, and the size is set before the model is
        // published, so a host built in a test finds 64 x 36 at 25 from the start.
        previousModel = ZvProjectModel::Instance();
        SetProjectSize(64, 36, 25);
        ZvProjectModel::SetInstance(&model);
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
    }
    // Without this the global pointer would still name the fixture's model after the fixture is
    // destroyed.
    void TearDown() override { ZvProjectModel::SetInstance(previousModel); }

    // Takes the project mutex because the rebuild test calls this while players and buses are
    // running. Changing the model is only half the work: the test then calls RebuildFilter on each
    // host to bring its bus to the new size.
    void SetProjectSize(int width, int height, int fps)
    {
        QMutexLocker lock(&model.ProjectMutex());
        model.GetMedia().SetWidth(width);
        model.GetMedia().SetHeight(height);
        model.GetMedia().SetFps(fps);
    }
    // Copies the list of filters that the named one feeds. An unknown name and a filter without
    // links both give an empty list, so an empty result alone does not prove that the filter
    // exists.
    static ZvFilterList Next(const char* name)
    {
        ZvFilter* f = Registry()->GetFilter(QString(name));
        return f ? *f->GetNextSnapshot() : ZvFilterList();
    }
    // Returns how many times the filter is linked. Comparing with 1 catches a link made twice as
    // well as a lost one.
    static size_t Count(const ZvFilterList& list, ZvFilter* f) { return size_t(std::count(list.begin(), list.end(), f)); }

    ZvProjectModel model;
    ZvProjectModel* previousModel = nullptr;
    ZvMainConfiguration cfg;
    QWidget programmeArea, previewArea, layoutSurface, setupSurface, delaySurface;
};

TEST_F(BusHostTest, HostsRegisterTheirFiltersAndLinkEachBusToItsPlayer)
{
    // The part after the dash is the index in hexadecimal: the layout hosts built with 10 and 11
    // appear as PIP-a and PIP-b, while the lookups by kind and number still take 10 and 11.
    const char* const names[] = {"PGM-0", "player-0", "mix-0", "PVM-5", "player-5", "PIP-a",
                                 "player-a", "PIP-b", "player-b", "input-6", "player-6"};
    {
        // The hosts live in an inner block so that the loop after it can look at the registry once
        // they have been destroyed.
        ZVPGMChannel programme(0, &programmeArea);
        ZVPVMChannel preview(5, &previewArea);
        ZVPIPChannel layout(10, &layoutSurface);
        ZVPIPChannel setup(11, &setupSurface);
        ZVDelayChannel delay(6, &delaySurface);

        for (const char* name : names)
            EXPECT_NE(Registry()->GetFilter(QString(name)), nullptr) << name;
        // The programme host is listed twice because it owns two filters, one for pictures and one
        // for sound, and both must end in the same player.
        const struct {
            const char* bus;
            ZvBusHost* host;
        } buses[] = {{"PGM-0", &programme}, {"mix-0", &programme}, {"PVM-5", &preview},
                     {"PIP-a", &layout},    {"PIP-b", &setup},     {"input-6", &delay}};
        for (const auto& b : buses) {
            ASSERT_NE(b.host->Player(), nullptr);
            // Compares whole lists, so an extra or doubled link fails just as a missing one does.
            EXPECT_EQ(Next(b.bus), ZvFilterList({b.host->Player()})) << b.bus << " feeds its player only";
            EXPECT_EQ(Registry()->GetFilter("player", b.host->HostIndex()), b.host->Player());
            EXPECT_NE(b.host->Player()->thread(), QThread::currentThread()) << "the player runs on its own thread";
            EXPECT_TRUE(b.host->Player()->thread()->isRunning());
        }
        EXPECT_EQ(programme.Mixer(), Registry()->GetFilter("PGM", 0));
        EXPECT_EQ(programme.AudioMix(), Registry()->GetFilter("mix", 0));
        EXPECT_EQ(preview.Mixer(), Registry()->GetFilter("PVM", 5));
        EXPECT_EQ(layout.Compositor(), Registry()->GetFilter("PIP", 10));
        EXPECT_EQ(delay.Input(), Registry()->GetFilter("input", 6));
        // The buses take the project's picture size and frame rate.
        EXPECT_EQ(programme.Mixer()->Width(), 64);
        EXPECT_EQ(programme.Mixer()->Height(), 36);
        EXPECT_EQ(preview.Mixer()->Width(), 64);
        EXPECT_EQ(preview.Mixer()->FrameRate(), 25);
        EXPECT_EQ(setup.Compositor()->Height(), 36);
        // Each bus shows in the widget its host was given.
        for (QWidget* area : {&programmeArea, &previewArea, &layoutSurface, &setupSurface, &delaySurface}) {
            // Looks at direct children only, and wants exactly one display widget in each area.
            const QObjectList children = area->children();
            EXPECT_EQ(std::count_if(children.begin(), children.end(),
                                    [](QObject* child) { return dynamic_cast<QD3DWidget*>(child) != nullptr; }),
                      1);
        }
    }
    for (const char* name : names)
        EXPECT_EQ(Registry()->GetFilter(QString(name)), nullptr) << name << " is gone with its host";
}

TEST_F(BusHostTest, RebuildingABusKeepsAPlayingChannelOnItAtTheNewSize)
{
    PictureTap programmeTap, previewTap, setupTap; // outlive the players that deliver to them
    ZVPGMChannel programme(0, &programmeArea);
    ZVPVMChannel preview(5, &previewArea);
    ZVPIPChannel setup(11, &setupSurface);
    // Marks the set-up layout as shown, which the IsShown check after each rebuild relies on. It
    // is emitted once the host exists, since a signal reaches only receivers already connected.
    emit EventManager::instance()->NotifyPIPSetUPDlgShow(0, 0, true);
    // The taps hang on the players rather than on the bus filters, so a size they see has passed
    // through bus and player, and the bus lists still hold the player alone.
    programme.Player()->AddNext(&programmeTap);
    preview.Player()->AddNext(&previewTap);
    setup.Player()->AddNext(&setupTap);

    // Channel 1 plays into the programme, the preview, the set-up layout and the programme mix.
    ZVPlayerFilter channel(1, nullptr, ZVPlayerFilter::kSystemClockMode);
    // AddFilterNext below finds the channel by this kind and number.
    channel.SetName("player", 1);
    channel.Start();
    for (const char* bus : {"PGM", "PVM", "PIP", "mix"}) {
        // Matches each bus to the index its host was built with: PGM and mix 0, PVM 5, PIP 11.
        const int index = QString(bus) == "PGM" || QString(bus) == "mix" ? 0 : QString(bus) == "PVM" ? 5 : 11;
        ASSERT_EQ(Registry()->AddFilterNext("player", 1, bus, index), 0) << bus;
    }
    // Adds a link from one bus's player into another bus, so rebuilding the programme must also
    // move a feeder that is itself a host's player.
    ASSERT_EQ(Registry()->AddFilterNext("player", 5, "PGM", 0), 0);
    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    mix.listAdd.append(1);
    emit EventManager::instance()->inputSetMixAudio(mix);

    std::atomic<bool> stop{false};
    // Started after the last ASSERT: a fatal failure returns from the test body, and destroying a
    // thread that is still joinable ends the program. For the same reason the size loop uses only
    // EXPECT.
    std::thread source([&] {
        // 40 x 30 matches none of the project sizes, so a tap that reports a project size cannot
        // have received the source picture unchanged.
        ZvFrameHolder picture = mixtest::Solid(40, 30, {10, 200, 10, 255});
        picture->m_llChannel = 1;
        uint32_t lastAudio = 0;
        while (!stop) {
            const uint32_t now = platform::timeGetTime();
            // Each pass stamps a fresh copy, as frames sent earlier may still be waiting
            // downstream with their own times.
            ZvFrameHolder p = CopyFrameHolder(picture);
            p->m_uiTimestamp = now;
            channel.InputData(p);
            // Sound goes out at most once in 20 ms although the loop turns faster. With the last
            // block at 985, a pass at 1000 gives 15 and skips, and one at 1005 gives 20 and sends.
            // The unsigned subtraction stays right when the clock wraps.
            if (now - lastAudio >= 20) {
                ZvFrameHolder a = CreateFrameHolder();
                a->m_iMediaType = ZV_MEDIA_AUDIO;
                a->m_llChannel = 1;
                a->m_uiTimestamp = now;
                a->m_iAudioChannels = 2;
                a->m_iSampleRate = 48000;
                a->m_iSampleBits = 16;
                // 20 ms at 48000 Hz is 960 samples, and two channels of 16 bits take 4 bytes per
                // sample, so the block is 3840 bytes.
                a->AllocData(960 * 4);
                channel.InputData(a);
                lastAudio = now;
            }
            platform::Sleep(5); // a source's own pace, not a wait for the test
        }
    });

    // Each size differs from the one before it, starting from 64 x 36, so a tap cannot pass on a
    // picture left from the previous round. The last entry returns to the first size, but by then
    // the taps hold 80 x 44.
    const struct {
        int w, h, fps;
    } sizes[] = {{48, 32, 30}, {80, 44, 25}, {64, 36, 50}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        SetProjectSize(size.w, size.h, size.fps);
        // The programme is rebuilt while the channel and the preview's player still feed its old
        // filters; the preview's own rebuild follows and must leave its player's link to the new
        // programme filter intact.
        programme.RebuildFilter();
        preview.RebuildFilter();
        setup.RebuildFilter();

        EXPECT_EQ(Registry()->GetFilter("PGM", 0), programme.Mixer());
        EXPECT_EQ(programme.Mixer()->Width(), size.w);
        EXPECT_EQ(programme.Mixer()->Height(), size.h);
        // Integer division: 30 frames a second gives 33 ms, 25 gives 40 and 50 gives 20.
        EXPECT_EQ(programme.Mixer()->ClockPeriodMs(), 1000 / size.fps);
        EXPECT_EQ(preview.Mixer()->Width(), size.w);
        EXPECT_EQ(setup.Compositor()->Width(), size.w);
        EXPECT_TRUE(setup.Compositor()->IsShown()) << "the shown set-up preview stays shown";
        EXPECT_EQ(Next("PGM-0"), ZvFilterList({programme.Player()}));
        EXPECT_EQ(Next("mix-0"), ZvFilterList({programme.Player()}));
        EXPECT_EQ(Next("PVM-5"), ZvFilterList({preview.Player()}));
        EXPECT_EQ(Next("PIP-b"), ZvFilterList({setup.Player()}));
        // The channel feeds each new bus filter once and nothing else of the buses.
        const ZvFilterList fed = *channel.GetNextSnapshot();
        EXPECT_EQ(fed.size(), 4u);
        EXPECT_EQ(Count(fed, programme.Mixer()), 1u);
        EXPECT_EQ(Count(fed, preview.Mixer()), 1u);
        EXPECT_EQ(Count(fed, setup.Compositor()), 1u);
        EXPECT_EQ(Count(fed, programme.AudioMix()), 1u);
        EXPECT_EQ(Count(Next("player-5"), programme.Mixer()), 1u);

        // Pictures arrive on other threads, so the new size is waited for rather than checked at
        // once.
        EXPECT_TRUE(WaitFor([&] { return programmeTap.Saw(size.w, size.h); }, kWaitMs)) << "programme";
        EXPECT_TRUE(WaitFor([&] { return previewTap.Saw(size.w, size.h); }, kWaitMs)) << "preview";
        EXPECT_TRUE(WaitFor([&] { return setupTap.Saw(size.w, size.h); }, kWaitMs)) << "set-up layout";
    }
    // The thread uses the channel and the flag by reference, so it must have ended before the
    // channel is unlinked, stopped and destroyed.
    stop = true;
    source.join();
    channel.ClearNext();
    channel.Stop();
}

TEST_F(BusHostTest, BlackScreenAndSilenceReachThePlayerAndTheBusFilter)
{
    ZVPGMChannel programme(0, &programmeArea);
    ZVPIPChannel layout(10, &layoutSurface);

    programme.SetBlackScreen(true);
    layout.SetBlackScreen(true);
    EXPECT_TRUE(programme.IsBlackScreen());
    EXPECT_TRUE(programme.Player()->IsBlackScreen());
    EXPECT_TRUE(programme.Mixer()->IsBlackScreen());
    EXPECT_TRUE(layout.IsBlackScreen());
    EXPECT_TRUE(layout.Compositor()->IsBlackScreen());
    // Mixer and Compositor are asked for again after this, as the rebuild replaces the filters.
    // Black was set on the old ones, so the new ones can only have it if the rebuild carries it
    // over.
    programme.RebuildFilter();
    layout.RebuildFilter();
    EXPECT_TRUE(programme.Mixer()->IsBlackScreen()) << "black stays on across a rebuild";
    EXPECT_TRUE(layout.Compositor()->IsBlackScreen());
    programme.SetBlackScreen(false);
    EXPECT_FALSE(programme.IsBlackScreen());
    EXPECT_FALSE(programme.Mixer()->IsBlackScreen());

    EXPECT_FALSE(programme.IsOutputSilenced());
    programme.SetOutputSilence(true);
    EXPECT_TRUE(programme.IsOutputSilenced());
    EXPECT_TRUE(programme.Player()->IsOutputSilenced());
    layout.SetOutputSilence(true);
    EXPECT_TRUE(layout.Player()->IsOutputSilenced());
}

// The sound console page shows AGC off at each start: the programme mix runs without it until the
// operator confirms it on, and a programme bus built again (another project) keeps that choice.
TEST_F(BusHostTest, TheProgrammeMixRunsAgcAsTheSoundConsolePageShows)
{
    {
        // This host has its own block because the second one uses index 0 too, and the registered
        // names must be free by then.
        ZVPGMChannel programme(0, &programmeArea);
        EXPECT_FALSE(programme.AudioMix()->IsPreprocessOn()) << "off at a start";
    }
    // Set before the host is built, because the check follows construction directly with no
    // further call to apply the choice.
    cfg.m_programmeAgc = true;
    ZVPGMChannel programme(0, &programmeArea);
    EXPECT_TRUE(programme.AudioMix()->IsPreprocessOn()) << "the confirmed choice, on a bus built again";
}

TEST_F(BusHostTest, ShowBlackFrameSendsBlackDownTheProgramme)
{
    // Declared before the host so that it outlives the player delivering to it.
    PictureTap tap;
    ZVPGMChannel programme(0, &programmeArea);
    programme.Player()->AddNext(&tap);
    programme.ShowBlackFrame();
    // Checked without waiting: the black picture must have reached the tap by the time
    // ShowBlackFrame returns.
    EXPECT_TRUE(tap.SawBlack());
}

TEST_F(BusHostTest, DelayHostKeepsOneDelayFilterOnItsInputAndClearsItsPlayer)
{
    ZVDelayChannel delay(6, &delaySurface);
    // Turns playing off so that the pictures stay queued, sends three through the input filter
    // rather than straight to the player, and returns the queue length. A result of 3 therefore
    // also shows that the input still feeds the player.
    auto queuePictures = [&] {
        delay.Player()->SetPlaying(false);
        for (int k = 0; k < 3; ++k) {
            ZvFrameHolder picture = mixtest::Solid(8, 8, {1, 2, 3, 255});
            picture->m_llChannel = 3;
            delay.Input()->InputData(picture);
        }
        return delay.Player()->GetQueuedCount();
    };

    // Delayed live off: setting the source only empties the delay monitor.
    EXPECT_EQ(queuePictures(), 3);
    delay.SetDelaySource(0);
    EXPECT_EQ(delay.Player()->GetQueuedCount(), 0);
    EXPECT_EQ(Registry()->GetFilter("Delay", 6), nullptr);
    EXPECT_EQ(Next("input-6"), ZvFilterList({delay.Player()}));

    // A second start replaces the first: one Delay-6, linked once to input-6.
    for (int delayMs : {2000, 3000}) {
        // The two delays differ so that DelayMs tells the filters apart: if the first were kept,
        // the second round would still read 2000.
        delay.StartDelay(14, 0, delayMs, QStringLiteral("delay"), 64, 36, 48000, 2);
        ASSERT_NE(delay.DelayFilter(), nullptr);
        EXPECT_EQ(Registry()->GetFilter("Delay", 6), delay.DelayFilter());
        EXPECT_EQ(delay.DelayFilter()->DelayMs(), delayMs);
        // The chain runs from the delay filter to the input filter and on to the player, so
        // delayed pictures take the same last step as direct ones.
        EXPECT_EQ(Next("Delay-6"), ZvFilterList({delay.Input()}));
    }
    // Fills the queue again, so that the zero after SetDelaySource shows it was emptied with a
    // delay filter present too.
    EXPECT_EQ(queuePictures(), 3);
    delay.SetDelaySource(2);
    EXPECT_EQ(delay.DelayFilter()->Source(), 2);
    EXPECT_EQ(delay.Player()->GetQueuedCount(), 0);

    // Stopping lets every feeder go of the delay filter before it is deleted.
    mixtest::NamedSink programmePlayer("player", 0);
    ASSERT_EQ(Registry()->AddFilterNext("player", 0, "Delay", 6), 0);
    delay.StopDelay();
    EXPECT_EQ(delay.DelayFilter(), nullptr);
    EXPECT_EQ(Registry()->GetFilter("Delay", 6), nullptr);
    EXPECT_TRUE(programmePlayer.GetNextSnapshot()->empty());
    // Only the delay filter goes; the input keeps its link to the player.
    EXPECT_EQ(Next("input-6"), ZvFilterList({delay.Player()}));
    delay.StopDelay(); // nothing left to stop
}

} // namespace
