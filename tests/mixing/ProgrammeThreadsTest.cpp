// The programme mixer's own threads never wait for the filter registry: while another thread
// holds the registry's lock (a window linking or unlinking), a transition still runs to its end
// and the programme goes on making its pictures; the players follow the switch on the mixer's
// own thread once the registry is free.
#include "config/ZvMainConfiguration.h"
#include "core/events/CutControlEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZvEffectParam.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Holds the registry's lock on a thread of its own until let go, as a window's registry call
// does while it runs.
class ZvRegistryLockHolder {
public:
    ZvRegistryLockHolder()
        : m_thread([this] {
              std::lock_guard<std::mutex> registry(ZvTotalFilterMap::GetInstance()->m_mutex);
              std::unique_lock<std::mutex> lock(m_mutex);
              m_held = true;
              m_changed.notify_all();
              m_changed.wait(lock, [this] { return m_letGo; });
          })
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_held; });
    }
    ~ZvRegistryLockHolder() { LetGo(); }
    void LetGo()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_letGo = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_letGo = false;
    std::thread m_thread;  // last: starts once the members above exist
};

namespace {

using mixtest::FrameSink;
using mixtest::NamedSink;

constexpr int W = 64;
constexpr int H = 36;

// Waits without handling events (the mixer's queued re-linking would wait for the registry on
// this thread); false when the condition did not hold within timeoutMs.
bool WaitWithoutEvents(const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(ProgrammeThreads, ATransitionEndsAndThePicturesGoOnWhileTheRegistryIsHeldElsewhere)
{
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_iPVMIndex = 2;
    cfg.m_pipOnProgramme = false;
    NamedSink player1("player", 1), player2("player", 2), preview("PVM", 5);
    ZVPGMFilter pgm("PGM", 0, W, H, 25, 4, ZVPGMFilter::Threads::Own);
    pgm.SetName("PGM", 0);
    FrameSink out;
    pgm.AddNext(&out);
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    ASSERT_EQ(pgm.Start(), 0);
    ASSERT_EQ(registry->AddFilterNext("player", 1, "PGM", 0), 0);
    ASSERT_EQ(registry->AddFilterNext("player", 2, "PGM", 0), 0);
    ASSERT_EQ(registry->AddFilterNext("player", 2, "PVM", 5), 0);
    for (int64_t channel : {1, 2}) {
        ZvFrameHolder picture = mixtest::Solid(W, H, {uint8_t(100 * channel), 0, 0, 255});
        picture->m_llChannel = channel;
        pgm.InputData(picture);
    }
    ASSERT_TRUE(WaitWithoutEvents([&] { return out.Count() >= 3; }, 20000)) << "the programme makes no pictures";

    {
        ZvRegistryLockHolder held;
        CutControlEvents::AutoCutStart dissolve;
        dissolve.nEffectType = ZvEffectParam::kDissolve;
        dissolve.nDuration = 120;
        dissolve.bStart = true;
        pgm.slotsAutoCutStart(dissolve);
        // The end of the transition switches the buses on the send thread, and the ticks after it
        // keep coming, however long the registry stays held.
        ASSERT_TRUE(WaitWithoutEvents([&] { return cfg.m_iPGMIndex.load() == 2; }, 20000))
            << "the transition did not end while the registry was held";
        const size_t atTheEnd = out.Count();
        EXPECT_TRUE(WaitWithoutEvents([&] { return out.Count() >= atTheEnd + 25; }, 20000))
            << "the programme stopped while the registry was held: " << out.Count() - atTheEnd
            << " pictures after the transition's end";
    }

    // Free again: the players follow the switch on the mixer's thread.
    EXPECT_TRUE(zvtest::WaitFor([&] { return player1.Feeds(&preview) && !player2.Feeds(&preview); }, 20000));
    EXPECT_TRUE(player1.Feeds(&pgm));
    EXPECT_TRUE(player2.Feeds(&pgm));
    EXPECT_EQ(cfg.m_iPVMIndex.load(), 1);
    pgm.Stop();
}

} // namespace
