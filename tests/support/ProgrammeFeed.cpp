#include "tests/support/ProgrammeFeed.h"

#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "platform/ZvClock.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zvtest {

void FeedProgramme(double seconds, int width, int height, int level)
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ZvFilter* source = registry->GetFilter(QStringLiteral("player-0"));
    ASSERT_NE(source, nullptr);
    registry->RemoveFilterNext(QStringLiteral("PGM-0"), source);
    const uint32_t start = platform::timeGetTime();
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
}

} // namespace zvtest
