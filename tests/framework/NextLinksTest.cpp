// Deliveries along next lists against links, moves and unlinks made meanwhile: an output moved
// between a filter and one further down its chain gets each frame once and in order whatever
// the frame on its way was doing as it moved, also with another thread's frame passing through
// it meanwhile; a filter linked or moved in while another thread's frame is held still gets the
// held frame; an unlink after a move waits for a delivery of the old list still inside the
// output; and an unlink that cannot wait for a delivery still inside the filter says so, while
// one that finds the filter already taken out by another unlink still waits.
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include "RecordingFilter.h"
#include "core/ZvLogging.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <vector>

namespace {

using zvtest::ArrivalLog;
using zvtest::HoldingRelayFilter;
using zvtest::RecordingFilter;

ZvTotalFilterMap* Registry()
{
    return ZvTotalFilterMap::GetInstance();
}

ZvFrameHolder Frame(uint32_t stamp)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_iAudioChannels = 2;
    f->m_iSampleRate = 48000;
    f->m_iSampleBits = 16;
    f->m_uiTimestamp = stamp;
    f->AllocData(16);
    return f;
}

// The stamps of the frames that reached `sink`, in the order they came.
std::vector<uint32_t> StampsAt(ArrivalLog& log, const void* sink)
{
    std::lock_guard<std::mutex> lock(log.mutex);
    std::vector<uint32_t> stamps;
    for (const auto& arrival : log.arrivals)
        if (arrival.first == sink)
            stamps.push_back(arrival.second->m_uiTimestamp);
    return stamps;
}

bool Lists(const ZvFilter& a, const ZvFilter* f)
{
    const auto list = a.GetNextSnapshot();
    return std::find(list->begin(), list->end(), f) != list->end();
}

// Runs `work` on a thread of its own; a run that does not end within a minute is a hang, which
// ends the test program loudly rather than leaving it waiting for good.
void MustReturn(const char* what, const std::function<void()>& work)
{
    std::future<void> run = std::async(std::launch::async, work);
    if (run.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        std::fprintf(stderr, "%s hangs\n", what);
        std::abort();
    }
    run.get();
}

// A chain as delayed live builds it: the programme player ("player") hands each frame to the
// delay ("Delay"), which passes it on at once (as it does once caught up, or standing in while it
// fills) into the delay's output ("input"). The output moved between the player and the delay's
// output is a relay, so that it can itself hold a frame, with a sink behind it that records what
// it got; another relay on the player's list, before or after the delay, holds a frame there, or,
// asking for private copies, on the delay output's list after the output, in the first of that
// input filter's two passes.
struct DelayChain {
    enum Holder { InDelay, InOutput, BeforeDelay, AfterDelay, InPrivatePass };

    DelayChain() : input(0x76, 1)
    {
        player.SetName("player", 0x70);
        delay.SetName("Delay", 0x76);
        input.SetName("input", 0x76);
        for (ZvFilter* f : std::initializer_list<ZvFilter*>{&player, &delay, &input})
            f->Start();
        output.AddNext(&sink);
    }
    ~DelayChain()
    {
        for (ZvFilter* f : std::initializer_list<ZvFilter*>{&player, &delay, &input}) {
            f->ClearNext();
            f->Stop();
        }
    }
    HoldingRelayFilter& HolderOf(Holder h) { return h == InDelay ? delay : h == InOutput ? output : hold; }

    zvtest::LockedRelayFilter player;
    HoldingRelayFilter delay{false};
    ZVInputFilter input;
    HoldingRelayFilter output{false};
    HoldingRelayFilter hold{false};
    ArrivalLog log;
    RecordingFilter sink{&log};
};

TEST(NextLinks, AnOutputMovedAlongAChainGetsEachFrameOnceAndInOrder)
{
    // Delayed live switched off moves the outputs up the chain, from the delay's output to the
    // player; switched on, down it. The frame on its way as an output moves is wherever the
    // programme's thread was: not yet at the delay, inside it, past it, or inside the output.
    struct Case {
        const char* what;
        bool up;
        DelayChain::Holder holder;
        bool outputAfterDelay;  // down: where the output stands in the player's list
    } cases[] = {
        {"up: the delay has passed the frame on to the output already", true, DelayChain::AfterDelay, false},
        {"up: the frame is inside the delay", true, DelayChain::InDelay, false},
        {"up: the frame has not reached the delay", true, DelayChain::BeforeDelay, false},
        {"up: the delay's output is handing the output the frame", true, DelayChain::InOutput, false},
        {"up: the delay's output hands private copies first", true, DelayChain::InPrivatePass, false},
        {"down: the player has handed the output the frame already", false, DelayChain::InDelay, false},
        {"down: the frame has not reached the output", false, DelayChain::BeforeDelay, false},
        {"down: the player is handing the output the frame", false, DelayChain::InOutput, false},
        {"down: the delay has passed the frame on before the output's turn", false, DelayChain::AfterDelay, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelayChain chain;
        if (c.holder == DelayChain::BeforeDelay)
            chain.player.AddNext(&chain.hold);
        if (!c.up && !c.outputAfterDelay)
            chain.player.AddNext(&chain.output);
        chain.player.AddNext(&chain.delay);
        if (c.holder == DelayChain::AfterDelay)
            chain.player.AddNext(&chain.hold);
        if (!c.up && c.outputAfterDelay)
            chain.player.AddNext(&chain.output);
        chain.delay.AddNext(&chain.input);
        if (c.up)
            chain.input.AddNext(&chain.output);
        if (c.holder == DelayChain::InPrivatePass) {
            chain.hold.SetPrivateCopy(true);
            chain.input.AddNext(&chain.hold);
        }
        const QString from = c.up ? "input" : "player", to = c.up ? "player" : "input";
        const int fromIndex = c.up ? 0x76 : 0x70, toIndex = c.up ? 0x70 : 0x76;

        HoldingRelayFilter& holder = chain.HolderOf(c.holder);
        holder.Arm();
        std::thread programme([&] {
            ZvFrameHolder f = Frame(1);
            chain.player.InputData(f);
        });
        ASSERT_TRUE(holder.WaitUntilHeld());
        // A move waits for no delivery, not even one inside the output.
        MustReturn("a move", [&] {
            EXPECT_EQ(Registry()->MoveFilterNext(from, fromIndex, to, toIndex, &chain.output), 0);
        });
        holder.LetGo();
        programme.join();

        ZvFrameHolder next = Frame(2);
        chain.player.InputData(next);
        EXPECT_EQ(StampsAt(chain.log, &chain.sink), (std::vector<uint32_t>{1, 2}));
    }
}

TEST(NextLinks, AnOutputUnlinkedAfterAMoveGetsNothingMoreFromTheListItLeft)
{
    // A delivery under way along the list an output was moved from still hands it its frame; an
    // output stopped right after the move (unlinked from its new list, then deleted) must get
    // nothing more from that delivery, nor be deleted while the delivery is inside it.
    struct Case {
        const char* what;
        bool insideAtTheUnlink;
        bool throughTheRegistryForAll;
    } cases[] = {
        {"unlinked from its new list before the delivery reaches it", false, false},
        {"cut off every list before the delivery reaches it", false, true},
        {"unlinked from its new list while the delivery is inside it", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelayChain chain;
        chain.player.AddNext(&chain.delay);
        chain.player.AddNext(&chain.hold);
        chain.player.AddNext(&chain.output);
        chain.delay.AddNext(&chain.input);
        chain.hold.Arm();
        std::thread programme([&] {
            ZvFrameHolder f = Frame(1);
            chain.player.InputData(f);
        });
        ASSERT_TRUE(chain.hold.WaitUntilHeld());
        ASSERT_EQ(Registry()->MoveFilterNext("player", 0x70, "input", 0x76, &chain.output), 0);
        if (c.insideAtTheUnlink) {
            chain.output.Arm();
            chain.hold.LetGo();
            ASSERT_TRUE(chain.output.WaitUntilHeld());
        }
        // What the owner would find before deleting the output.
        std::future<bool> unlink = std::async(std::launch::async, [&] {
            if (c.throughTheRegistryForAll)
                Registry()->UnlinkFromAll(&chain.output);
            else
                EXPECT_EQ(Registry()->RemoveFilterNext("input", 0x76, &chain.output), 0);
            return chain.output.Held();
        });
        if (c.insideAtTheUnlink) {
            EXPECT_EQ(unlink.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
                << "the unlink did not wait for the delivery inside the output";
            chain.output.LetGo();
        }
        EXPECT_FALSE(unlink.get()) << "the unlink returned with a delivery inside the output";
        const std::vector<uint32_t> atTheUnlink = StampsAt(chain.log, &chain.sink);
        chain.hold.LetGo();
        programme.join();
        EXPECT_EQ(StampsAt(chain.log, &chain.sink), atTheUnlink) << "a frame after the unlink";
        EXPECT_EQ(atTheUnlink, c.insideAtTheUnlink ? std::vector<uint32_t>{1} : std::vector<uint32_t>{});
    }
}

TEST(NextLinks, AnOutputMovedUpWhileAnotherThreadsFramePassesThroughItGetsTheProgrammesFrameOnce)
{
    // Delayed live switched off while its output also carries another thread's frame (a sound
    // the delay's output got from elsewhere): the programme's frame reached the output through
    // the delay, the other thread's came after it, and the programme player's delivery of the
    // frame is still on its way as the output moves up to the player. The output must not get
    // the programme's frame a second time from the player's late round.
    struct Case {
        const char* what;
        bool otherInsideAtTheMove;
    } cases[] = {
        {"the other thread's frame has passed through the output", false},
        {"the other thread's frame is inside the output", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelayChain chain;
        chain.player.AddNext(&chain.delay);
        chain.player.AddNext(&chain.hold);
        chain.delay.AddNext(&chain.input);
        chain.input.AddNext(&chain.output);
        chain.hold.Arm();
        std::thread programme([&] {
            ZvFrameHolder f = Frame(1);
            chain.player.InputData(f);
        });
        ASSERT_TRUE(chain.hold.WaitUntilHeld());
        if (c.otherInsideAtTheMove)
            chain.output.Arm();
        std::thread other([&] {
            ZvFrameHolder f = Frame(2);
            chain.input.InputData(f);
        });
        if (c.otherInsideAtTheMove)
            ASSERT_TRUE(chain.output.WaitUntilHeld());
        else
            other.join();
        ASSERT_EQ(Registry()->MoveFilterNext("input", 0x76, "player", 0x70, &chain.output), 0);
        chain.hold.LetGo();
        programme.join();
        if (c.otherInsideAtTheMove) {
            chain.output.LetGo();
            other.join();
        }
        ZvFrameHolder next = Frame(3);
        chain.player.InputData(next);
        std::vector<uint32_t> got = StampsAt(chain.log, &chain.sink);
        EXPECT_EQ(std::count(got.begin(), got.end(), 1u), 1) << ::testing::PrintToString(got);
        EXPECT_EQ(std::count(got.begin(), got.end(), 2u), 1) << ::testing::PrintToString(got);
        EXPECT_EQ(got.back(), 3u) << ::testing::PrintToString(got);
        EXPECT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    }
}

TEST(NextLinks, AnUnlinkAfterAMoveWaitsForADeliveryOfTheOldListStillInsideTheOutput)
{
    // The output is moved up from the delay's output to the player while a frame handed to it
    // along the old list is still inside it (and perhaps moved on once more); its owner then
    // unlinks it from the list it is on (or from every list) to delete it. The unlink must wait
    // for that delivery as well.
    enum Unlink { FromTheNewList, FromEveryList, FromAThirdListMovedOnTo };
    struct Case {
        const char* what;
        Unlink unlink;
    } cases[] = {
        {"unlinked from its new list", FromTheNewList},
        {"cut off every list", FromEveryList},
        {"moved on to a third list and unlinked from it", FromAThirdListMovedOnTo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DelayChain chain;
        chain.player.AddNext(&chain.delay);
        chain.delay.AddNext(&chain.input);
        chain.input.AddNext(&chain.output);
        chain.output.Arm();
        std::thread programme([&] {
            ZvFrameHolder f = Frame(1);
            chain.player.InputData(f);
        });
        ASSERT_TRUE(chain.output.WaitUntilHeld());
        ASSERT_EQ(Registry()->MoveFilterNext("input", 0x76, "player", 0x70, &chain.output), 0);
        if (c.unlink == FromAThirdListMovedOnTo)
            chain.player.MoveNext(&chain.output, &chain.hold);
        std::future<bool> unlink = std::async(std::launch::async, [&] {
            if (c.unlink == FromEveryList)
                Registry()->UnlinkFromAll(&chain.output);
            else if (c.unlink == FromTheNewList)
                EXPECT_EQ(Registry()->RemoveFilterNext("player", 0x70, &chain.output), 0);
            else
                EXPECT_TRUE(chain.hold.RemoveNext(&chain.output));
            return chain.output.Held();
        });
        EXPECT_EQ(unlink.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "the unlink did not wait for the delivery inside the output";
        chain.output.LetGo();
        EXPECT_FALSE(unlink.get()) << "the unlink returned with a delivery inside the output";
        programme.join();
        EXPECT_EQ(StampsAt(chain.log, &chain.sink), std::vector<uint32_t>{1});
    }
}

TEST(NextLinks, AFilterLinkedOrMovedInWhileAFrameIsHeldStillGetsIt)
{
    // A channel's input filter is delivered to by two threads (pictures and sound of one capture
    // device). A filter linked (or moved in) while one thread's frame is held inside an earlier
    // filter gets that frame too once it goes on, also when the other thread's later frame has
    // reached it meanwhile, as a filter listed throughout does: frames of two threads have no
    // order between them, and leaving the held one out would be a hole.
    struct Case {
        const char* what;
        bool moved;
        bool laterFrameWhileHeld;
        std::vector<uint32_t> expected;  // at the filter linked
        std::vector<uint32_t> listed;    // at a filter listed throughout, after the slow one
    } cases[] = {
        {"linked; the next frame after the held one has gone on", false, false, {1, 2}, {1, 2}},
        {"linked; the next frame from another thread while it is held", false, true, {2, 1}, {2, 1}},
        {"moved in; the next frame after the held one has gone on", true, false, {1, 2}, {1, 2}},
        {"moved in; the next frame from another thread while it is held", true, true, {2, 1}, {2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVInputFilter input(0x77, 1);
        input.SetName("input", 0x77);
        input.Start();
        zvtest::SnapshotRelayFilter elsewhere;
        elsewhere.SetName("player", 0x77);
        elsewhere.Start();
        ArrivalLog log;
        HoldingRelayFilter slow;
        RecordingFilter always(&log), linked(&log);
        input.AddNext(&slow);
        input.AddNext(&always);
        elsewhere.AddNext(&linked);

        std::thread first([&] {
            ZvFrameHolder f = Frame(1);
            input.InputData(f);
        });
        ASSERT_TRUE(slow.WaitUntilHeld());
        if (c.moved)
            ASSERT_EQ(Registry()->MoveFilterNext("player", 0x77, "input", 0x77, &linked), 0);
        else
            ASSERT_EQ(Registry()->AddFilterNext("input", 0x77, &linked), 0);
        auto second = [&] {
            ZvFrameHolder f = Frame(2);
            input.InputData(f);
        };
        if (c.laterFrameWhileHeld) {
            std::thread(second).join();
            slow.LetGo();
            first.join();
        } else {
            slow.LetGo();
            first.join();
            second();
        }
        EXPECT_EQ(StampsAt(log, &linked), c.expected);
        EXPECT_EQ(StampsAt(log, &always), c.listed);
        input.ClearNext();
        elsewhere.ClearNext();
        input.Stop();
        elsewhere.Stop();
    }
}

// A filter whose delivery calls an unlink (set by the test) that takes out `target`.
class UnlinkingFilter : public ZvFilter {
public:
    int InputData(ZvFrameHolder&) override
    {
        m_result = unlink();
        return 0;
    }
    std::function<int()> unlink;
    int Result() const { return m_result.load(); }

private:
    std::atomic<int> m_result{-2};
};

TEST(NextLinks, AnUnlinkFromInsideADeliveryStillInsideTheFilterSaysItIsStillInUse)
{
    // The calling thread's own delivery cannot leave the filter while that thread waits: the
    // unlink returns, but says that the filter is still in use, and logs it, so that no owner
    // deletes a filter a delivery is still inside. An unlink of a filter the delivery is not
    // inside (one further on) is free as before.
    zvtest::ProgramLog programLog;
    enum Target { Itself, TheFilterBeforeIt, AFilterFurtherOn };
    enum Way { RemoveNext, ClearNext, RegistryRemove, RegistryUnlinkFromAll, RegistryClear };
    struct Case {
        const char* what;
        Target target;
        Way way;
    } cases[] = {
        {"itself, RemoveNext", Itself, RemoveNext},
        {"itself, ClearNext", Itself, ClearNext},
        {"itself, the registry's RemoveFilterNext", Itself, RegistryRemove},
        {"itself, the registry's UnlinkFromAll", Itself, RegistryUnlinkFromAll},
        {"itself, the registry's ClearNext", Itself, RegistryClear},
        {"the filter that delivered to it, RemoveNext", TheFilterBeforeIt, RemoveNext},
        {"the filter that delivered to it, UnlinkFromAll", TheFilterBeforeIt, RegistryUnlinkFromAll},
        {"a filter further on, RemoveNext", AFilterFurtherOn, RemoveNext},
    };
    const QString loud = QStringLiteral("still inside the filter taken out: it must not be deleted");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVInputFilter input(0x78, 1);
        input.SetName("input", 0x78);
        input.Start();
        zvtest::SnapshotRelayFilter before;
        UnlinkingFilter unlinker;
        RecordingFilter further;
        if (c.target == TheFilterBeforeIt) {
            input.AddNext(&before);
            before.AddNext(&unlinker);
        } else {
            input.AddNext(&unlinker);
        }
        input.AddNext(&further);
        ZvFilter* target = c.target == Itself ? static_cast<ZvFilter*>(&unlinker)
                           : c.target == TheFilterBeforeIt ? static_cast<ZvFilter*>(&before)
                                                           : &further;
        unlinker.unlink = [&]() -> int {
            switch (c.way) {
            case RemoveNext:
                return input.RemoveNext(target) ? 0 : ZvTotalFilterMap::kStillInUse;
            case ClearNext:
                return input.ClearNext() ? 0 : ZvTotalFilterMap::kStillInUse;
            case RegistryRemove:
                return Registry()->RemoveFilterNext("input-78", target);
            case RegistryUnlinkFromAll: {
                bool inUse = false;
                Registry()->UnlinkFromAll(target, &inUse);
                return inUse ? ZvTotalFilterMap::kStillInUse : 0;
            }
            case RegistryClear:
                return Registry()->ClearNext("input-78") ? 0 : ZvTotalFilterMap::kStillInUse;
            }
            return -1;
        };
        const int loudBefore = programLog.Count(loud, ZV_LOG_ERROR);
        MustReturn("an unlink from inside a delivery", [&] {
            ZvFrameHolder f = Frame(1);
            input.InputData(f);
        });
        const bool inside = c.target != AFilterFurtherOn;
        EXPECT_EQ(unlinker.Result(), inside ? ZvTotalFilterMap::kStillInUse : 0);
        EXPECT_EQ(programLog.Count(loud, ZV_LOG_ERROR) - loudBefore, inside ? 1 : 0);
        EXPECT_FALSE(Lists(input, target));
        const bool furtherTakenOut = c.target == AFilterFurtherOn || c.way == ClearNext || c.way == RegistryClear;
        EXPECT_EQ(further.Count(), furtherTakenOut ? 0 : 1);
        before.ClearNext();
        input.ClearNext();
        input.Stop();
    }
}

TEST(NextLinks, OfTwoUnlinksOfOneFilterNeitherReturnsWhileADeliveryIsInsideIt)
{
    // A channel's source delivers into a writer from its own thread; two threads unlink the
    // writer, each to delete it. The one that finds it already taken out must wait all the same.
    struct Case {
        const char* what;
        int way;  // the second unlink: 0 RemoveNext, 1 the registry's UnlinkFromAll, 2 ClearNext
    } cases[] = {
        {"RemoveNext again", 0},
        {"the registry's UnlinkFromAll", 1},
        {"ClearNext of the list", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVInputFilter input(0x79, 1);
        input.SetName("input", 0x79);
        input.Start();
        HoldingRelayFilter writer;
        input.AddNext(&writer);
        std::thread source([&] {
            ZvFrameHolder f = Frame(1);
            input.InputData(f);
        });
        ASSERT_TRUE(writer.WaitUntilHeld());
        // Each unlink answers what its owner would find before deleting the writer.
        std::future<bool> firstUnlink = std::async(std::launch::async, [&] {
            input.RemoveNext(&writer);
            return writer.Held();
        });
        ASSERT_TRUE(zvtest::WaitFor([&] { return !Lists(input, &writer); }, 60000));
        std::future<bool> secondUnlink = std::async(std::launch::async, [&] {
            if (c.way == 0)
                input.RemoveNext(&writer);
            else if (c.way == 1)
                Registry()->UnlinkFromAll(&writer);
            else
                input.ClearNext();
            return writer.Held();
        });
        EXPECT_EQ(secondUnlink.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
            << "the second unlink did not wait for the delivery inside the writer";
        writer.LetGo();
        EXPECT_FALSE(firstUnlink.get());
        EXPECT_FALSE(secondUnlink.get()) << "the second unlink returned with the delivery still inside";
        source.join();
        input.Stop();
    }
}

} // namespace
