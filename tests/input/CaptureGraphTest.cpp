// A capture device on the programme: the virtual capture card opened on channel 1
// the way the channel strip opens a device (through the input-source factory with
// the strip's descriptor) plays through input-1 -> player-1 -> PGM-0 and mix-0 ->
// player-0, every filter on its own threads against the real clock.
#include "CaptureFixtures.h"
#include "FrameRecorder.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

using zvtest::Arrival;
using zvtest::FrameRecorder;

namespace {

constexpr int W = 320;
constexpr int H = 180;

// What reaches the channel's input filter, without keeping the pictures themselves.
class InputTap : public ZvFilter {
public:
    struct Seen {
        int mediaType;
        uint32_t timestamp;
        int width, height, pixelFormat;
    };
    int InputData(ZvFrameHolder& frame) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({frame->m_iMediaType, frame->m_uiTimestamp, frame->m_iWidth, frame->m_iHeight,
                          frame->m_iPixelFormat});
        return 0;
    }
    std::vector<Seen> Pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Seen> out;
        for (const Seen& s : m_seen)
            if (s.mediaType == ZV_MEDIA_VIDEO)
                out.push_back(s);
        return out;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

// The programme's sound blocks that carry sound: a busy machine may leave the mix a silent
// block now and then while the capture catches up.
QByteArray AudibleSound(const std::vector<Arrival>& all)
{
    QByteArray pcm;
    for (const Arrival& a : all) {
        if (a.frame->m_iMediaType != ZV_MEDIA_AUDIO)
            continue;
        const QByteArray block(reinterpret_cast<const char*>(a.frame->m_pData), a.frame->m_iLength);
        if (zvtest::ToneDetector::Rms(block, 2, 0) > 0.02)
            pcm.append(block);
    }
    return pcm;
}

size_t CountOf(const std::vector<Arrival>& all, int mediaType)
{
    return static_cast<size_t>(
        std::count_if(all.begin(), all.end(), [&](const Arrival& a) { return a.frame->m_iMediaType == mediaType; }));
}

class CaptureGraphTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }

    void SetUp() override
    {
        ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        cfg.m_audioFollowVideo = true;

        input = std::make_unique<ZVInputFilter>(1, 1);
        input->SetName("input", 1);
        input->Start();
        input->AddNext(&atInput);
        player1 = std::make_unique<ZVPlayerFilter>(1, nullptr, ZVPlayerFilter::kSystemClockMode);
        player1->SetName("player", 1);
        player1->Start();
        pgm = std::make_unique<ZVPGMFilter>("PGM", 0, W, H, 25, 4);
        pgm->SetName("PGM", 0);
        pgm->Start();
        mix = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024);
        mix->SetName("mix", 0);
        mix->Start();
        player0 = std::make_unique<ZVPlayerFilter>(0, nullptr, ZVPlayerFilter::kAudioClockMode);
        player0->SetName("player", 0);
        player0->Start();

        ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
        ASSERT_EQ(registry->AddFilterNext("input", 1, "player", 1), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 1, "PGM", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 1, "mix", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("PGM", 0, "player", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("mix", 0, "player", 0), 0);
        ASSERT_EQ(registry->AddFilterNext("player", 0, &programme), 0);

        SoundConsoleEvents::SetMixAudio add;
        add.nMixIndex = 0;
        add.listAdd.append(1);
        emit EventManager::instance()->inputSetMixAudio(add);
        // A steady tone is what a noise suppressor learns away; listen to it plain.
        emit EventManager::instance()->inputAGC(0, false);
    }

    void TearDown() override
    {
        if (source)
            source->StopService();
        ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
        for (const char* name : {"input-1", "player-1", "PGM-0", "mix-0", "player-0"})
            registry->ClearNext(name);
        input->ClearNext();
        for (ZvFilter* f : std::initializer_list<ZvFilter*>{player0.get(), mix.get(), pgm.get(), player1.get(),
                                                            input.get()})
            f->Stop();
        settings.SetVirtualDevices(false);
        ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    }

    capturetest::ScopedCaptureSettings settings{true};
    ZvMainConfiguration cfg;
    InputTap atInput;
    FrameRecorder programme;
    std::unique_ptr<ZVInputFilter> input;
    std::unique_ptr<ZVPlayerFilter> player1, player0;
    std::unique_ptr<ZVPGMFilter> pgm;
    std::unique_ptr<ZvAudioMixFilter> mix;
    std::unique_ptr<CZVInputSourceInterface> source;
};

TEST_F(CaptureGraphTest, TheVirtualCaptureCardPlaysOnTheProgrammeWithItsSound)
{
    // What the channel strip puts in its descriptor for a plain capture device.
    ZvInputSourceInfo info;
    info.m_iSourceType = ZV_SOURCE_DEVICE;
    info.m_uiIndex = 1;
    info.m_strPath = capturetest::kVirtualCard;
    info.m_strVideoFormat = QString::fromUtf8("自动");
    info.m_strCaptureOption = QString::fromUtf8("自动");
    info.m_iFrameRate = 25;
    info.m_pInputFilter = input.get();
    info.m_pPlayerFilter = player1.get();
    source = std::make_unique<CZVInputSourceInterface>(info);
    ASSERT_TRUE(source->HasSource());
    source->StartService();

    // Two seconds of captured pictures, three of programme pictures and two of the card's sound.
    ASSERT_TRUE(programme.WaitUntil(
        [this](const std::vector<Arrival>& all) {
            return atInput.Pictures().size() >= 50 && CountOf(all, ZV_MEDIA_VIDEO) >= 75 &&
                   AudibleSound(all).size() >= 2 * 48000 * 4;
        },
        60000));
    source->StopService();

    // The channel: the card's own size in BGRA (the pacing is checked against a manual clock elsewhere).
    const auto captured = atInput.Pictures();
    EXPECT_EQ(captured[0].width, 1280);
    EXPECT_EQ(captured[0].height, 720);
    EXPECT_EQ(captured[0].pixelFormat, ZV_PIXFMT_BGRA);
    EXPECT_EQ(source->GetWidth(), 1280);
    EXPECT_EQ(source->GetSampleRate(), 48000);
    EXPECT_EQ(source->GetChannels(), 2);

    // The programme: the bus size at 25 pictures a second, showing the card's moving test picture.
    const auto pictures = programme.Of(ZV_MEDIA_VIDEO);
    // The mixer stamps each picture with the clock as it composes it, every 40 ms; a busy
    // machine holds steps back by a millisecond or two, so the typical step is what counts.
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < pictures.size(); ++i)
        steps.push_back(pictures[i].frame->m_uiTimestamp - pictures[i - 1].frame->m_uiTimestamp);
    std::nth_element(steps.begin(), steps.begin() + steps.size() / 2, steps.end());
    EXPECT_GE(steps[steps.size() / 2], 40u);
    EXPECT_LE(steps[steps.size() / 2], 45u);
    const CFrameHolder& last = *pictures.back().frame;
    ASSERT_EQ(last.m_iWidth, W);
    ASSERT_EQ(last.m_iHeight, H);
    EXPECT_EQ(last.m_llChannel, 0);
    int lit = 0;
    for (int i = 0; i < W * H; ++i)
        lit += last.m_pData[i * 4] + last.m_pData[i * 4 + 1] + last.m_pData[i * 4 + 2] > 60;
    EXPECT_GT(lit, W * H / 2) << "the test picture fills the programme";
    const CFrameHolder& earlier = *pictures[pictures.size() / 2].frame;
    EXPECT_NE(std::memcmp(earlier.m_pData, last.m_pData, static_cast<size_t>(W * H * 4)), 0)
        << "the picture moves";

    // ... and its 1 kHz tone: the sound is that tone and little else. (Its level is not
    // checked: where a busy machine let the capture fall behind, the mix filled in silence.)
    // Judged over the last second's 100 ms stretches, by the typical one: a dropout on a busy
    // machine breaks the tone's phase in one stretch, not what the sound is.
    const QByteArray heard = AudibleSound(programme.All()).right(48000 * 4);
    const int stretchBytes = 4800 * 4;
    for (int channel : {0, 1}) {
        std::vector<double> toneShare, otherShare;
        for (int at = 0; at + stretchBytes <= heard.size(); at += stretchBytes) {
            const QByteArray stretch = heard.mid(at, stretchBytes);
            const double level = zvtest::ToneDetector::Rms(stretch, 2, channel) * std::sqrt(2.0);
            if (level <= 0.0)
                continue;
            const double tone = zvtest::ToneDetector::Amplitude(stretch, 2, channel, 48000, 1000);
            toneShare.push_back(tone / level);
            otherShare.push_back(zvtest::ToneDetector::Amplitude(stretch, 2, channel, 48000, 440) / level);
        }
        ASSERT_GE(toneShare.size(), 5u) << "channel " << channel << ": sound in most of the last second";
        std::nth_element(toneShare.begin(), toneShare.begin() + toneShare.size() / 2, toneShare.end());
        std::nth_element(otherShare.begin(), otherShare.begin() + otherShare.size() / 2, otherShare.end());
        EXPECT_GT(toneShare[toneShare.size() / 2], 0.6) << "channel " << channel;
        EXPECT_LT(otherShare[otherShare.size() / 2], 0.06) << "channel " << channel;
    }
}

} // namespace
