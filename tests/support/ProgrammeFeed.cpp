#include "tests/support/ProgrammeFeed.h"

#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace zvtest {

namespace {

// Counts the pictures the programme mixer sends. Never freed: a delivery that started before it
// was unlinked may still reach it.
class MixerProbe : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_iMediaType == ZV_MEDIA_VIDEO)
            ++pictures;
        return 0;
    }
    std::atomic<int> pictures{0};
};

} // namespace

void TakeProgrammeFeed()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ZvFilter* source = registry->GetFilter(QStringLiteral("player-0"));
    ASSERT_NE(source, nullptr);
    ZvFilter* mixer = registry->GetFilter(QStringLiteral("PGM-0"));
    if (!mixer)
        return;
    const auto nexts = mixer->GetNextSnapshot();
    if (!nexts || std::find(nexts->begin(), nexts->end(), source) == nexts->end())
        return;  // taken already
    static MixerProbe* probe = new MixerProbe;
    mixer->AddNext(probe);
    registry->RemoveFilterNext(QStringLiteral("PGM-0"), source);
    // A delivery goes on with the list it started with: once the mixer has sent two pictures
    // since the unlink, none of its sends still reaches the player (a mixer that does not tick
    // has none under way). Its pictures already in the player wait there for their sound and
    // would reach an output started now ahead of the first picture fed: they leave first.
    const int sent = probe->pictures.load();
    const bool passed = WaitFor([sent] { return probe->pictures.load() >= sent + 2; }, 10000);
    mixer->RemoveNext(probe);
    EXPECT_TRUE(passed) << "the programme mixer sends no pictures: one of its sends may still reach the player";
    if (auto* player = dynamic_cast<ZVPlayerFilter*>(source)) {
        EXPECT_TRUE(WaitFor([player] { return player->GetQueuedPictureCount() == 0; }, 10000))
            << "the programme player keeps the mixer's pictures";
    }
}

void FeedProgramme(double seconds, int width, int height, int level)
{
    TakeProgrammeFeed();
    ZvFilter* source = ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player-0"));
    if (!source)
        return;
    // Calls in a row make one programme: a call that comes sooner than its predecessor's last
    // picture plus a frame continues its time line, so no two pictures are closer than a frame.
    static uint32_t s_next = 0;
    static bool s_fed = false;
    uint32_t start = platform::timeGetTime();
    if (s_fed && int32_t(s_next - start) > 0)
        start = s_next;
    int64_t samples = 0;
    const int pictures = int(seconds * 25);
    for (int i = 0; i < pictures; ++i) {
        const uint32_t ts = start + uint32_t(i * 40);
        ZvFrameHolder picture = BgraFrame(width, height, ts);
        std::memset(picture->m_pData, level >= 0 ? level : (i * 7) & 0xff, size_t(width) * height * 4);
        auto nexts = source->GetNextSnapshot();
        if (nexts)
            for (ZvFilter* next : *nexts)
                next->InputData(picture);
        while (samples * 1000 / 48000 < int64_t(i + 1) * 40) {
            ZvFrameHolder pcm = TonePcm(1000, 48000, 2, samples, 1024, start + uint32_t(samples * 1000 / 48000), 8000);
            if (nexts)
                for (ZvFilter* next : *nexts)
                    next->InputData(pcm);
            samples += 1024;
        }
        WaitFor([] { return false; }, 35, 5);
    }
    s_next = start + uint32_t(pictures * 40);
    s_fed = true;
}

} // namespace zvtest
