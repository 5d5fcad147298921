// A layout put on the programme: the layout bus starts composing as it comes on, and its first
// pictures come late. The programme mixer on its real clock and send threads gets a channel's
// pictures as its player releases them (stamped with their due time) and, once the layout is on,
// the layout bus's pictures stamped for the programme's ticks (the lead before them), the first
// ones a quarter second late (they come in order, after the first). Until a layout picture comes in time the channel goes on, neither
// standing still nor shown behind; then the layout's pictures are shown, each at its own tick.
#include "config/ZvMainConfiguration.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int W = 64;
constexpr int H = 36;
constexpr int kFps = 25;
constexpr uint32_t kPeriod = 1000 / kFps;
constexpr uint32_t kLateMs = 250;  // the layout's first picture comes this late, the next ones after it

// What each programme picture showed: the source's channel and stamp, and the tick's stamp.
class ShownSink : public ZvFilter {
public:
    struct Shown {
        uint32_t tick;
        int64_t channel;  // -1: none
        uint32_t stamp;
    };
    int InputData(ZvFrameHolder& frame) override
    {
        const auto& shown = frame ? frame->m_i420Picture : nullptr;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_shown.push_back({frame ? frame->m_uiTimestamp : 0, shown ? shown->m_llChannel : -1,
                           shown ? shown->m_uiTimestamp : 0});
        return 0;
    }
    std::vector<Shown> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_shown;
    }
    bool HasOne()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_shown.empty();
    }

private:
    std::mutex m_mutex;
    std::vector<Shown> m_shown;
};

ZvFrameHolder Picture(int64_t channel, uint32_t stamp)
{
    ZvFrameHolder picture = mixtest::SolidI420(W, H, uint8_t(channel * 20), 128, 128);
    picture->m_llChannel = channel;
    picture->m_uiTimestamp = stamp;
    return picture;
}

void SleepUntil(uint32_t at)
{
    while (int32_t(platform::timeGetTime() - at) < 0)
        std::this_thread::sleep_for(std::chrono::microseconds(300));
}

} // namespace

TEST(ProgrammeLayoutStart, TheChannelGoesOnUntilTheLayoutsPicturesComeInTime)
{
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_iPVMIndex = 2;
    cfg.m_pipOnProgramme = false;
    ShownSink sink;
    ZVPGMFilter pgm("PGM", 0, W, H, kFps, 4, ZVPGMFilter::Threads::Own);
    pgm.AddNext(&sink);
    pgm.Start();
    ASSERT_TRUE(zvtest::WaitFor([&] { return sink.HasOne(); }, 20000));
    // The programme's ticks are due at its first picture's stamp and every period after.
    uint32_t tick = sink.Take().front().tick;
    while (int32_t(tick - platform::timeGetTime()) < 100)
        tick += kPeriod;

    // The channel releases its pictures 13 ms after each programme tick, for 3 s; the layout comes
    // on after 1 s, its pictures stamped the lead before each tick, the first kLateMs late and
    // those composed meanwhile right after it.
    const uint32_t layoutOn = tick + 25 * kPeriod;
    std::vector<std::pair<uint32_t, ZvFrameHolder>> deliveries;  // arrival, picture
    for (uint32_t k = 0; k < 75; ++k) {
        const uint32_t due = tick + k * kPeriod + 13;
        deliveries.push_back({due, Picture(1, due)});
    }
    const uint32_t lead = uint32_t(ZVPIPFilter::kProgrammeLeadMs);
    const uint32_t backlog = layoutOn - lead + kLateMs;  // when the first comes
    int64_t firstInTime = -1;  // the first layout picture that comes by its tick
    for (uint32_t k = 0; k < 50; ++k) {
        const uint32_t stamp = layoutOn + k * kPeriod - lead;
        const uint32_t at = int32_t(stamp + 5 - backlog) < 0 ? backlog : stamp + 5;
        if (firstInTime < 0 && int32_t(at - (stamp + lead)) <= 0)
            firstInTime = k;
        deliveries.push_back({at, Picture(ZVPGMFilter::kPipBusChannel, stamp)});
    }
    std::stable_sort(deliveries.begin(), deliveries.end(),
                     [](const auto& a, const auto& b) { return int32_t(a.first - b.first) < 0; });
    bool on = false;
    for (auto& [at, picture] : deliveries) {
        if (!on && int32_t(at - layoutOn) >= -int32_t(ZVPIPFilter::kProgrammeLeadMs)) {
            SleepUntil(layoutOn - uint32_t(ZVPIPFilter::kProgrammeLeadMs));
            cfg.m_pipOnProgramme = true;
            on = true;
        }
        SleepUntil(at);
        pgm.InputData(picture);
    }
    SleepUntil(tick + 76 * kPeriod);
    pgm.Stop();

    int layoutShown = 0;
    int64_t firstLayout = -1;
    for (const ShownSink::Shown& s : sink.Take()) {
        if (int32_t(s.tick - layoutOn) < 0 || int32_t(s.tick - (tick + 74 * kPeriod)) > 0)
            continue;
        ASSERT_NE(s.channel, -1) << "tick " << s.tick - tick << " showed nothing";
        const int32_t age = int32_t(s.tick - s.stamp);
        if (s.channel == ZVPGMFilter::kPipBusChannel) {
            // Each at its own tick: never one that came late, never one a tick behind.
            EXPECT_EQ(age, ZVPIPFilter::kProgrammeLeadMs) << "tick " << s.tick - tick;
            ++layoutShown;
            if (firstLayout < 0)
                firstLayout = int64_t(s.tick - layoutOn) / kPeriod;
        } else {
            // The channel goes on as it did before the layout: no picture held over.
            EXPECT_LE(age, ZvAudioMixFilter::kMixDelayMs + int32_t(kPeriod) / 2) << "tick " << s.tick - tick;
            EXPECT_LT(firstLayout, 0) << "the channel came back after the layout at tick " << s.tick - tick;
        }
    }
    ASSERT_GE(firstInTime, 3);  // the case was met
    EXPECT_LE(firstLayout, firstInTime + 1) << "the layout took over late";
    EXPECT_GE(layoutShown, 50 - firstInTime - 1 - 2);
}
