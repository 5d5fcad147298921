// The programme bus end to end: two channel players feed the programme mixer
// PGM-0 and the audio mixer mix-0, both feed the programme bus player player-0,
// and a timed transition or a cut moves picture and sound from channel 1 to channel 2.
//
// How the bus is put together (every filter paced by hand against an injected
// clock):
//   ZVPlayerFilter player1(1, nullptr, 1, ZVPlayerFilter::Pacing::Manual);  "player-1"
//   ZVPGMFilter pgm("PGM", 0, w, h, 25, 4, ZVPGMFilter::Threads::Manual);   "PGM-0"
//   ZvAudioMixFilter mix(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual); "mix-0"
//   ZVPlayerFilter player0(0, nullptr, 0, ZVPlayerFilter::Pacing::Manual);  "player-0"
//   links player-1 -> PGM-0, player-N -> mix-0, PGM-0 -> player-0, mix-0 -> player-0
//   PGM-0's programme picture changes reach mix-0 directly, as the bus host connects them
//   ticks: players' PacingStep, pgm.ClockStep + pgm.SendStep, mix.Clock()->Step()
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/CutControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMinExFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

using mixtest::Bgra;
using mixtest::FrameSink;
using mixtest::PixelAt;

namespace {

constexpr int W = 96;
constexpr int H = 54;
const Bgra kRed{0, 0, 220, 255};
const Bgra kBlue{220, 0, 0, 255};

class ProgrammeBusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }

    void SetUp() override
    {
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        cfg.m_audioFollowVideo = true;

        player1 = MakePlayer(1, ZVPlayerFilter::kSystemClockMode);
        player2 = MakePlayer(2, ZVPlayerFilter::kSystemClockMode);
        pgm = std::make_unique<ZVPGMFilter>("PGM", 0, W, H, 25, 4, ZVPGMFilter::Threads::Manual);
        pgm->SetName("PGM", 0);
        pgm->Start();
        mix = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual);
        mix->SetName("mix", 0);
        mix->Start();
        QObject::connect(pgm.get(), &ZVPGMFilter::ProgrammePictureChanged, mix.get(),
                         &ZvAudioMixFilter::ProgrammePictureShown, Qt::DirectConnection);
        QObject::connect(pgm.get(), &ZVPGMFilter::ProgrammeChannelExchanged, mix.get(),
                         &ZvAudioMixFilter::FollowProgramme, Qt::DirectConnection);
        player0 = MakePlayer(0, ZVPlayerFilter::kAudioClockMode);

        ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
        ASSERT_EQ(registry->AddFilterNext("player", 1, "PGM", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 1, "mix", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 2, "mix", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("PGM", 0, "player", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("mix", 0, "player", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 0, &sink), 0);

        SoundConsoleEvents::SetMixAudio add;
        add.nMixIndex = 0;
        add.listAdd.append(1);
        emit EventManager::instance()->inputSetMixAudio(add);
        // A steady tone is what a noise suppressor learns away; listen to it plain.
        emit EventManager::instance()->inputAGC(0, false);
    }

    void TearDown() override
    {
        ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
        for (int i : {0, 1, 2})
            registry->ClearNext(ZvFilter::MakeName("player", i));
        registry->ClearNext("PGM-0");
        registry->ClearNext("mix-0");
        mix->Stop();
        pgm->Stop();
        for (auto* p : {player0.get(), player1.get(), player2.get()})
            p->Stop();
    }

    std::unique_ptr<ZVPlayerFilter> MakePlayer(int channel, int mode)
    {
        auto p = std::make_unique<ZVPlayerFilter>(channel, nullptr, mode, ZVPlayerFilter::Pacing::Manual);
        p->SetName("player", channel);
        p->Start();
        return p;
    }

    // A 20 ms stereo 16-bit audio frame of a channel at media time `ts`, its samples to fill.
    static ZvFrameHolder AudioFrame(int channel, uint32_t ts)
    {
        ZvFrameHolder a = CreateFrameHolder();
        a->m_iMediaType = ZV_MEDIA_AUDIO;
        a->m_llChannel = channel;
        a->m_uiTimestamp = ts;
        a->m_iSampleRate = 48000;
        a->m_iAudioChannels = 2;
        a->m_iSampleBits = 16;
        a->AllocData(960 * 4);
        return a;
    }

    // A solid picture `width` wide of a channel at media time `ts`.
    static ZvFrameHolder Picture(int width, int channel, uint32_t ts, Bgra colour)
    {
        ZvFrameHolder p = mixtest::Solid(width, H, colour);
        p->m_llChannel = channel;
        p->m_uiTimestamp = ts;
        return p;
    }

    // Queues `ms` of media in a channel player: 20 ms audio frames of a tone and a
    // picture every 40 ms, stamped with media time from `from`.
    void Queue(ZVPlayerFilter& player, int channel, uint32_t from, int ms, double toneHz, Bgra colour)
    {
        const QByteArray tone = zvtest::ToneDetector::Sine(toneHz, 0.4, ms / 1000.0);
        for (int t = 0; t < ms; t += 20) {
            ZvFrameHolder a = AudioFrame(channel, from + uint32_t(t));
            std::memcpy(a->m_pData, tone.constData() + (t / 20) * 960 * 4, 960 * 4);
            player.InputData(a);
            if (t % 40 == 0) {
                ZvFrameHolder p = Picture(W / 2, channel, from + uint32_t(t), colour); // pillar-boxed on the bus
                player.InputData(p);
            }
        }
    }

    // Queues `ms` of media in a channel player: 20 ms audio frames whose every sample is
    // `level` (so that each sample of the mix tells which channels it holds) and, with
    // `pictures`, a picture every 40 ms, stamped with media time from `from`.
    void QueueLevel(ZVPlayerFilter& player, int channel, uint32_t from, int ms, int16_t level, Bgra colour,
                    bool pictures)
    {
        for (int t = 0; t < ms; t += 20) {
            ZvFrameHolder a = AudioFrame(channel, from + uint32_t(t));
            for (int k = 0; k < 960 * 2; ++k) {
                a->m_pData[2 * k] = uint8_t(uint16_t(level) & 0xff);
                a->m_pData[2 * k + 1] = uint8_t(uint16_t(level) >> 8);
            }
            player.InputData(a);
            if (pictures && t % 40 == 0) {
                ZvFrameHolder p = Picture(W, channel, from + uint32_t(t), colour);
                player.InputData(p);
            }
        }
    }

    // Runs every filter for `ms` milliseconds of the injected clock. The programme mixer's send
    // step keeps `sendBehind` snapshots waiting, as a send thread held up on a busy machine does.
    void Run(int ms)
    {
        for (int k = 0; k < ms; ++k) {
            clock.Advance(1);
            player1->PacingStep();
            player2->PacingStep();
            if (clock.NowMs() % 40 == 0) {
                pgm->ClockStep();
                while (pgm->PendingPairs() > sendBehind && pgm->SendStep()) {
                }
            }
            mix->Clock()->Step();
            player0->PacingStep();
        }
    }

    // A cross-fade from the programme to the preview over `durationMs`, or, with a T-bar
    // position, the T-bar moved there.
    static void Dissolve(int durationMs, int tbarPosition = 0)
    {
        CutControlEvents::AutoCutStart cut;
        cut.nEffectType = 4;
        cut.nEffectIndex = 3;
        cut.nDuration = durationMs;
        cut.nTBarPos = tbarPosition;
        cut.bTBar = tbarPosition > 0;
        cut.bStart = tbarPosition == 0;
        emit EventManager::instance()->inputAutoCutStart(cut);
    }

    struct Output {
        std::vector<ZvFrameHolder> pictures;
        QByteArray audio;
    };
    Output Collect()
    {
        Output o;
        for (auto& a : sink.Take()) {
            if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO)
                o.pictures.push_back(a.frame);
            else
                o.audio.append(reinterpret_cast<const char*>(a.bytes.data()), int(a.bytes.size()));
        }
        return o;
    }

    int sendBehind = 0;
    platform::ManualClock clock{40000};
    platform::ScopedTestClock scopedClock{&clock};
    ZvMainConfiguration cfg;
    FrameSink sink;
    std::unique_ptr<ZVPlayerFilter> player0, player1, player2;
    std::unique_ptr<ZVPGMFilter> pgm;
    std::unique_ptr<ZvAudioMixFilter> mix;
};

TEST_F(ProgrammeBusTest, ProgrammePictureAndSoundFollowATimedTransition)
{
    Queue(*player1, 1, 0, 3000, 1000, kRed);
    Queue(*player2, 2, 0, 3000, 440, kBlue);

    Run(1000);
    Output before = Collect();
    ASSERT_GE(before.pictures.size(), 15u);
    for (const ZvFrameHolder& p : before.pictures) {
        EXPECT_EQ(p->m_llChannel, 0);
        EXPECT_EQ(p->m_iWidth, W);
        EXPECT_EQ(PixelAt(p, W / 2, H / 2), kRed);
        EXPECT_EQ(PixelAt(p, 2, H / 2), (Bgra{0, 0, 0, 0})) << "pillar-boxed on black";
    }
    ASSERT_GE(before.audio.size(), 4096 * 30);
    const QByteArray heard = before.audio.right(4096 * 20);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 1000), 0.3);
    EXPECT_LT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 440), 0.01);

    Dissolve(200);
    Run(1000);
    Collect();

    EXPECT_EQ(cfg.m_iPGMIndex.load(), 2);
    EXPECT_EQ(cfg.m_iPVMIndex.load(), 1);
    EXPECT_EQ(mix->MixedChannels(), (std::vector<int64_t>{2})) << "audio followed video";

    Run(600);
    Output after = Collect();
    ASSERT_GE(after.pictures.size(), 10u);
    for (const ZvFrameHolder& p : after.pictures)
        EXPECT_EQ(PixelAt(p, W / 2, H / 2), kBlue);
    ASSERT_GE(after.audio.size(), 4096 * 20);
    const QByteArray heardAfter = after.audio.right(4096 * 20);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heardAfter, 2, 1, 48000, 440), 0.3);
    EXPECT_LT(zvtest::ToneDetector::Amplitude(heardAfter, 2, 1, 48000, 1000), 0.01);
}

// The push and the recordings take their time line from the pictures the programme bus player
// hands on: one every tick, whatever the operator does. A take empties the bus player, as the
// console's cut does, yet the programme pictures already composed still go out; the end of a
// timed transition and of a T-bar travel leave out the transition's end picture but send the new
// programme's in its slot; a new source on the programme channel empties the bus player too. The
// mixer's send step runs two snapshots behind its clock: those waiting when a transition ends are
// slots as well.
TEST_F(ProgrammeBusTest, EveryProgrammeChangeKeepsAPictureInEverySlot)
{
    const Bgra kGreen{0, 220, 0, 255};
    sendBehind = 2;
    QueueLevel(*player1, 1, 0, 6000, 1000, kRed, true);
    QueueLevel(*player2, 2, 0, 6000, 3000, kBlue, true);
    // Channel 2 is on preview: it feeds the programme mixer too.
    ASSERT_EQ(ZvTotalFilterMap::GetInstance()->AddFilterNext("player", 2, "PGM", 0), 0);
    struct Change {
        const char* what;
        std::function<void()> act;
        Bgra after; // what the programme shows once the change is made
    } changes[] = {
        {"start", [] {}, kRed},
        {"take",
         [&] {
             player0->ClearData();
             cfg.m_iPVMIndex = 1;
             cfg.m_iPGMIndex = 2;
         },
         kBlue},
        {"automatic transition",
         [] { Dissolve(200); }, kRed},
        {"T-bar take",
         [&] {
             Dissolve(0, 50);
             Run(200);
             Dissolve(0, 100);
         },
         kBlue},
        {"a new source on the programme channel",
         [&] {
             player2->ClearData();
             player0->ClearData();
             QueueLevel(*player2, 2, 90000, 2000, 3000, kGreen, true);
         },
         kGreen},
    };
    uint32_t last = 0;
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        change.act();
        Run(1000);
        const Output out = Collect();
        ASSERT_GE(out.pictures.size(), 20u);
        for (const ZvFrameHolder& p : out.pictures) {
            if (last != 0)
                EXPECT_EQ(int32_t(p->m_uiTimestamp - last), 40) << "picture stamped " << p->m_uiTimestamp;
            last = p->m_uiTimestamp;
        }
        for (size_t k = out.pictures.size() - 10; k < out.pictures.size(); ++k)
            EXPECT_EQ(PixelAt(out.pictures[k], W / 2, H / 2), change.after);
    }
}

// The sound of a cut switches on the programme's first picture of the new channel, not when the
// mix is told. On a busy machine that picture comes a frame or more after the command (the
// channel's next picture, then the programme mixer's next tick, each late); here the new
// channel's pictures reach the programme mixer only `pictureAfterMs` after the cut, and the sound
// of channel 1 plays on until that picture, then channel 2's, without a gap. A channel without
// pictures takes the sound over once the mix has waited for its picture long enough.
struct CutCase {
    const char* what;
    int pictureAfterMs;  // from the cut to the new channel's link to the programme mixer
    bool pictures;       // whether the new channel has pictures at all
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.what;
}

class ProgrammeBusCutTest : public ProgrammeBusTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ProgrammeBusCutTest, ACutsSoundSwitchesOnTheFirstProgrammePictureOfTheNewChannel)
{
    constexpr int16_t kOne = 1000, kTwo = 3000;
    const CutCase& c = GetParam();
    QueueLevel(*player1, 1, 0, 3000, kOne, kRed, true);
    QueueLevel(*player2, 2, 0, 3000, kTwo, kBlue, c.pictures);
    Run(1000);
    Collect();

    // The cut as the console makes it: the mix is told first, the picture follows.
    const uint32_t cut = uint32_t(clock.NowMs());
    SoundConsoleEvents::SetMixAudio mixOnly;
    mixOnly.nMixIndex = 0;
    mixOnly.listAdd = {2};
    mixOnly.listRemove = {1, 2, 3, 4};
    emit EventManager::instance()->inputSetMixAudio(mixOnly);
    Run(c.pictureAfterMs);
    ASSERT_EQ(ZvTotalFilterMap::GetInstance()->RemoveFilterNext("player", 1, "PGM", 0), 0);
    ASSERT_EQ(ZvTotalFilterMap::GetInstance()->AddFilterNext("player", 2, "PGM", 0), 0);
    cfg.m_iPGMIndex = 2;
    Run(600);
    const auto arrivals = sink.Take();

    // Where the picture switched.
    uint32_t pictureAt = 0;
    bool blue = false;
    for (const auto& a : arrivals)
        if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO && PixelAt(a.frame, W / 2, H / 2) == kBlue) {
            pictureAt = a.timestamp;
            blue = true;
            break;
        }
    EXPECT_EQ(blue, c.pictures);

    // Where the sound switched: the last sample holding channel 1 and the first holding
    // channel 2 (one that holds both lies in both), on the blocks' time line; no silence.
    double lastOne = -1, firstTwo = -1;
    int silent = 0;
    for (const auto& a : arrivals) {
        if (a.frame->m_iMediaType != ZV_MEDIA_AUDIO || int32_t(a.timestamp - cut) < 0)
            continue;
        for (size_t n = 0; n < a.bytes.size() / 4; ++n) {
            const int v = mixtest::SampleAt(a.bytes, 2 * n);
            const double at = double(int32_t(a.timestamp - cut)) + double(n) * 1000.0 / 48000.0;
            if (v == kOne || v == kOne + kTwo)
                lastOne = at;
            if ((v == kTwo || v == kOne + kTwo) && firstTwo < 0)
                firstTwo = at;
            silent += v == 0 && firstTwo < 0;
        }
    }
    ASSERT_GE(firstTwo, 0) << "channel 2 is heard";
    EXPECT_EQ(silent, 0) << "no gap in the sound";
    EXPECT_LT(lastOne, firstTwo + ZvAudioMixFilter::kAlignToleranceMs + 1) << "the channels hardly overlap";
    const double expected = c.pictures ? double(int32_t(pictureAt - cut))
                                       : double(ZvAudioMixFilter::kPictureWaitMs + ZvAudioMixFilter::kMixDelayMs);
    EXPECT_NEAR(firstTwo, expected, ZvAudioMixFilter::kAlignToleranceMs + 1) << "sound and picture switch together";
    EXPECT_NEAR(lastOne, expected, ZvAudioMixFilter::kAlignToleranceMs + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgrammeBusCutTest,
                         ::testing::Values(CutCase{"PictureATickLate", 40, true},
                                           CutCase{"PictureThreeTicksLate", 120, true},
                                           CutCase{"NoPicture", 0, false}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.what); });

} // namespace
