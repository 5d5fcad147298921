#include "tests/support/ProgrammeFeed.h"

#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "platform/ZvClock.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zvtest {

void TakeProgrammeFeed()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ZvFilter* source = registry->GetFilter(QStringLiteral("player-0"));
    ASSERT_NE(source, nullptr);
    registry->RemoveFilterNext(QStringLiteral("PGM-0"), source);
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
