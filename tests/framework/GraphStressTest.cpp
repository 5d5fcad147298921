// Deliveries racing re-linking through the registry. Every frame must reach each
// permanently linked filter exactly once and in order, a filter being linked and
// unlinked must never get a frame twice, and no delivery (one at a time or from
// snapshots) may reach a filter after the unlink has returned. Outputs moved to and
// fro between a filter and one further down its chain get every frame once and in
// order.
// Run it under ThreadSanitizer too (configure with -DZV_TSAN=ON).
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include "RecordingFilter.h"

#include <gflags/gflags.h>
#include <glog/logging.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

using zvtest::RecordingFilter;

// Every link and unlink logs a warning; thousands of them would bury the result.
class QuietLinkLogs {
public:
    QuietLinkLogs() : m_saved(FLAGS_minloglevel) { FLAGS_minloglevel = google::GLOG_ERROR; }
    ~QuietLinkLogs() { FLAGS_minloglevel = m_saved; }

private:
    int m_saved;
};

constexpr int kFrames = 20000;      // at least this many frames per head
constexpr int kMinRelinkRounds = 2000; // and until the links changed this often
constexpr int kChurned = 4;

ZvFrameHolder AudioFrame(uint32_t seq)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = (seq % 2) ? ZV_MEDIA_AUDIO : ZV_MEDIA_VIDEO;
    f->m_uiTimestamp = seq;
    f->AllocData(64);
    return f;
}

TEST(GraphStress, DeliveriesRacingRelinksSeeWholeListsOnly)
{
    QuietLinkLogs quiet;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();

    ZVInputFilter input(1, 1);               // delivers from snapshots
    zvtest::LockedRelayFilter player;         // delivers one frame at a time
    input.SetName("input", 1);
    player.SetName("player", 1);
    input.Start();
    player.Start();

    RecordingFilter shared, privateCopy(nullptr, true), afterPlayer;
    shared.SetName("mix", 0);
    privateCopy.SetName("mp4", 1);
    afterPlayer.SetName("PGM", 0);
    shared.Start();
    privateCopy.Start();
    afterPlayer.Start();
    ASSERT_EQ(registry->AddFilterNext("input", 1, "mix", 0), 0);
    ASSERT_EQ(registry->AddFilterNext("input", 1, "mp4", 1), 0);
    ASSERT_EQ(registry->AddFilterNext("player", 1, "PGM", 0), 0);

    std::vector<std::unique_ptr<RecordingFilter>> churnInput, churnPlayer;
    for (int i = 0; i < kChurned; ++i) {
        churnInput.emplace_back(new RecordingFilter(nullptr, i % 2 == 0));
        churnInput.back()->SetName("rtmp", i + 1);
        churnInput.back()->Start();
        churnPlayer.emplace_back(new RecordingFilter);
        churnPlayer.back()->SetName("Display", i + 1);
        churnPlayer.back()->Start();
    }

    std::atomic<int> running{2};
    std::atomic<int> rounds{0};
    std::atomic<int> lateArrivals{0};
    int deliveredToInput = 0, deliveredToPlayer = 0;
    auto deliver = [&running, &rounds](ZvFilter* head, int* delivered) {
        // Keep delivering until the re-linker has really raced us.
        int seq = 1;
        for (; seq <= kFrames || rounds.load() < kMinRelinkRounds; ++seq) {
            ZvFrameHolder f = AudioFrame(static_cast<uint32_t>(seq));
            head->InputData(f);
        }
        *delivered = seq - 1;
        --running;
    };
    std::thread toInput(deliver, &input, &deliveredToInput);
    std::thread toPlayer(deliver, &player, &deliveredToPlayer);

    std::thread relinker([&] {
        int round = 0;
        while (running.load() > 0) {
            const int i = round++ % kChurned;
            ++rounds;
            registry->AddFilterNext("input", 1, "rtmp", i + 1);
            registry->AddFilterNext("player", 1, "Display", i + 1);
            registry->RemoveFilterNext("input-1", churnInput[i].get());
            const int inputCountAtUnlink = churnInput[i]->Count();
            registry->RemoveFilterNext("player", 1, "Display", i + 1);
            // Once an unlink returned, neither head reaches the filter taken out any more.
            const int countAtUnlink = churnPlayer[i]->Count();
            (void)registry->GetFilter("player", 1);
            if (churnPlayer[i]->Count() != countAtUnlink || churnInput[i]->Count() != inputCountAtUnlink)
                ++lateArrivals;
        }
    });

    std::thread registryChurn([&] {
        RecordingFilter passerby;
        passerby.SetName("PIP", 10);
        while (running.load() > 0) {
            passerby.Start();
            registry->AddFilterNext("PIP-a", &shared); // links elsewhere, never to the heads
            registry->ClearNext("PIP-a");
            passerby.Stop();
        }
    });

    toInput.join();
    toPlayer.join();
    relinker.join();
    registryChurn.join();

    EXPECT_GE(rounds.load(), kMinRelinkRounds);
    EXPECT_EQ(shared.Count(), deliveredToInput);
    EXPECT_EQ(privateCopy.Count(), deliveredToInput);
    EXPECT_EQ(afterPlayer.Count(), deliveredToPlayer);
    EXPECT_EQ(shared.Misordered(), 0);
    EXPECT_EQ(privateCopy.Misordered(), 0);
    EXPECT_EQ(afterPlayer.Misordered(), 0);
    for (int i = 0; i < kChurned; ++i) {
        EXPECT_EQ(churnInput[i]->Misordered(), 0) << i;
        EXPECT_EQ(churnPlayer[i]->Misordered(), 0) << i;
    }
    EXPECT_EQ(lateArrivals.load(), 0);

    // Everything is unlinked again: only the permanent links remain.
    EXPECT_EQ(*input.GetNextSnapshot(), (ZvFilterList{&shared, &privateCopy}));
    EXPECT_EQ(*player.GetNextSnapshot(), (ZvFilterList{&afterPlayer}));

    input.Stop();
    player.Stop();
    shared.Stop();
    privateCopy.Stop();
    afterPlayer.Stop();
    for (int i = 0; i < kChurned; ++i) {
        churnInput[i]->Stop();
        churnPlayer[i]->Stop();
    }
}

TEST(GraphStress, OutputsMovedAlongAChainWhileFramesFlowGetEachFrameOnceInOrder)
{
    // Delayed live switched on and off, again and again while the programme flows: the player
    // hands each frame to the delay, which passes it on at once into the delay's output; the
    // outputs move between the player and the delay's output.
    QuietLinkLogs quiet;
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    zvtest::LockedRelayFilter player;
    zvtest::SnapshotRelayFilter delay;
    ZVInputFilter delayOutput(0x66, 1);
    player.SetName("player", 0x60);
    delay.SetName("Delay", 0x66);
    delayOutput.SetName("input", 0x66);
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{&player, &delay, &delayOutput})
        f->Start();
    RecordingFilter encoder, recording, soundCard(nullptr, true);
    std::vector<RecordingFilter*> outputs{&encoder, &recording, &soundCard};
    for (RecordingFilter* output : outputs)
        player.AddNext(output);
    player.AddNext(&delay);
    delay.AddNext(&delayOutput);

    std::atomic<bool> delivering{true};
    std::atomic<int> moves{0};
    int delivered = 0;
    std::thread programme([&] {
        int seq = 1;
        for (; seq <= kFrames || moves.load() < kMinRelinkRounds; ++seq) {
            ZvFrameHolder f = AudioFrame(static_cast<uint32_t>(seq));
            player.InputData(f);
        }
        delivered = seq - 1;
        delivering = false;
    });
    std::thread switching([&] {
        for (bool delayed = false; delivering.load(); delayed = !delayed) {
            for (RecordingFilter* output : outputs) {
                if (delayed)
                    registry->MoveFilterNext("input", 0x66, "player", 0x60, output);
                else
                    registry->MoveFilterNext("player", 0x60, "input", 0x66, output);
            }
            ++moves;
        }
    });
    programme.join();
    switching.join();

    EXPECT_GE(moves.load(), kMinRelinkRounds);
    for (RecordingFilter* output : outputs) {
        EXPECT_EQ(output->Count(), delivered);
        EXPECT_EQ(output->Misordered(), 0);
    }
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{&player, &delay, &delayOutput}) {
        f->ClearNext();
        f->Stop();
    }
}

} // namespace
