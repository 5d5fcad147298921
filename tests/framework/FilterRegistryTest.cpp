// Filter names, registration by Start/Stop, linking by name through the
// registry, and the registry's safety when a filter is deleted while registered.
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"

#include "RecordingFilter.h"

#include <gtest/gtest.h>

namespace {

using zvtest::RecordingFilter;

// The tests all work on this one shared instance, so a filter left registered would keep its name
// taken for later tests; that is why each test stops or deletes what it started.
ZvTotalFilterMap* Registry()
{
    return ZvTotalFilterMap::GetInstance();
}

TEST(FilterName, PrefixHyphenAndLowerCaseHexIndex)
{
    struct Case {
        const char* prefix;
        int32_t index;
        const char* name;
    };
    // The index is widened to 64 bits with its sign before it is written as hex without padding:
    // 100 gives 64, while -16777216 (ff000000 in 32 bits) gives ffffffffff000000.
    const Case cases[] = {
        {"input", 100, "input-64"},
        {"PIP", 11, "PIP-b"},
        {"rtmp", 26, "rtmp-1a"},
        {"player", 0, "player-0"},
        {"input", 103, "input-67"},
        {"dbaudio", -16777216, "dbaudio-ffffffffff000000"},
        {"player", -1, "player-ffffffffffffffff"},
        {"encode-x264", 1, "encode-x264-1"},
    };
    for (const Case& c : cases) {
        RecordingFilter f;
        f.SetName(c.prefix, c.index);
        EXPECT_EQ(f.GetName(), QString(c.name));
        EXPECT_EQ(f.GetIndex(), static_cast<int64_t>(c.index)) << c.name;
        // MakeName must build the same text as SetName, because a lookup by prefix and index has
        // to meet the name the filter registered under.
        EXPECT_EQ(ZvFilter::MakeName(c.prefix, c.index), QString(c.name));
    }
}

TEST(FilterName, SetFilterNameKeepsTheIndex)
{
    RecordingFilter f;
    // Until SetName is called the index is -1, so it can be told from the valid index 0.
    EXPECT_EQ(f.GetIndex(), -1);
    EXPECT_EQ(f.GetKind(), 1);
    f.SetName("Display", 2);
    // This replaces the whole name, so the index can no longer be read back from it; GetIndex
    // still answers 2 from the earlier SetName.
    f.SetFilterName("decklink-out");
    EXPECT_EQ(f.GetName(), QString("decklink-out"));
    EXPECT_EQ(f.GetIndex(), 2);
}

TEST(FilterDefaults, OptionalOperationsAnswerEmpty)
{
    RecordingFilter f;
    ZvFrameHolder frame = CreateFrameHolder();
    EXPECT_EQ(f.ProcessFrame(frame), 0);
    EXPECT_FALSE(f.HasPendingData());
    EXPECT_FALSE(f.PopVideoFrame());
    EXPECT_FALSE(f.PopAudioFrame());
    EXPECT_TRUE(f.IsVideoQueueEmpty());
    EXPECT_TRUE(f.IsAudioQueueEmpty());
    EXPECT_FALSE(f.IsPrivateCopy());
    f.SetPrivateCopy(true);
    EXPECT_TRUE(f.IsPrivateCopy());
    // The constructor's second argument turns the flag on without a call to SetPrivateCopy.
    EXPECT_TRUE(RecordingFilter(nullptr, true).IsPrivateCopy());
}

TEST(FilterRegistry, StartRegistersAndStopUnregisters)
{
    RecordingFilter f;
    f.SetName("input", 1);
    // Having a name is not enough to be found; the entry appears only with Start.
    EXPECT_EQ(Registry()->GetFilter("input", 1), nullptr);
    EXPECT_EQ(f.Start(), 0);
    EXPECT_EQ(Registry()->GetFilter("input", 1), &f);
    // Both lookup forms reach the same entry, since prefix "input" and index 1 make the name
    // "input-1".
    EXPECT_EQ(Registry()->GetFilter("input-1"), &f);
    EXPECT_EQ(f.Stop(), 0);
    EXPECT_EQ(Registry()->GetFilter("input", 1), nullptr);
}

// A guest's player once took a channel player's name: the second start was kept out, but its
// stop erased the first filter's entry and every later link to that channel failed.
TEST(FilterRegistry, ADuplicateNameIsRefusedAndItsStopLeavesTheHolderRegistered)
{
    RecordingFilter first, second, bus;
    first.SetName("player", 1);
    second.SetName("player", 1);
    bus.SetName("PGM", 0);
    first.Start();
    bus.Start();
    // A name held by a different filter gives -1, while adding the holder itself again counts as
    // success.
    EXPECT_EQ(Registry()->AddFilter(&second), -1);
    EXPECT_EQ(Registry()->AddFilter(&first), 0) << "the holder again changes nothing";
    second.Start();
    EXPECT_EQ(Registry()->GetFilter("player", 1), &first);

    second.Stop();
    EXPECT_EQ(Registry()->GetFilter("player", 1), &first);
    EXPECT_EQ(Registry()->AddFilterNext("player", 1, "PGM", 0), 0);
    // The link made by name landed on the holder, and the second filter, though it has the same
    // name, got nothing.
    EXPECT_EQ(*first.GetNextSnapshot(), ZvFilterList({&bus}));
    EXPECT_TRUE(second.GetNextSnapshot()->empty());

    first.Stop();
    EXPECT_EQ(Registry()->GetFilter("player", 1), nullptr);
    bus.Stop();
}

TEST(FilterRegistry, AFilterRenamedAfterItsStartStillLeavesOnStop)
{
    RecordingFilter f;
    f.SetName("mp4", 1);
    f.Start();
    // The entry was made under "mp4-1" but the filter now calls itself "mp4-2". Stop must still
    // find the old entry; removal by the current name alone would leave "mp4-1" pointing at this
    // filter.
    f.SetName("mp4", 2);
    f.Stop();
    EXPECT_EQ(Registry()->GetFilter("mp4", 1), nullptr);
    EXPECT_EQ(Registry()->GetFilter("mp4", 2), nullptr);
}

TEST(FilterRegistry, LinkingByNameAddsEachNextFilterOnceInOrder)
{
    RecordingFilter a, b, c;
    a.SetName("input", 2);
    b.SetName("player", 2);
    c.SetName("mp4", 2);
    a.Start();
    b.Start();
    c.Start();

    EXPECT_EQ(Registry()->AddFilterNext("input", 2, "player", 2), 0);
    // Repeating a link succeeds without adding a second entry. A list of b, b, c would hand b each
    // frame twice.
    EXPECT_EQ(Registry()->AddFilterNext("input", 2, "player", 2), 0);
    EXPECT_EQ(Registry()->AddFilterNext("input", 2, &c), 0);
    EXPECT_EQ(*a.GetNextSnapshot(), (ZvFilterList{&b, &c}));

    EXPECT_EQ(Registry()->RemoveFilterNext("input", 2, "player", 2), 0);
    EXPECT_EQ(Registry()->RemoveFilterNext("input", 2, "player", 2), 0); // not linked: still 0
    EXPECT_EQ(*a.GetNextSnapshot(), (ZvFilterList{&c}));
    EXPECT_EQ(Registry()->RemoveFilterNext("input-2", &c), 0);
    EXPECT_TRUE(a.GetNextSnapshot()->empty());

    a.Stop();
    b.Stop();
    c.Stop();
}

TEST(FilterRegistry, LinkOperationsWithAnUnregisteredEndFailAndChangeNothing)
{
    RecordingFilter a, notStarted, unregisteredTarget;
    a.SetName("PGM", 0);
    notStarted.SetName("player", 0);
    a.Start();
    // This link is made directly on the filter, which asks for no registration of the target. It
    // gives the failing calls below something they could wrongly change.
    a.AddNext(&unregisteredTarget);

    EXPECT_EQ(Registry()->AddFilterNext("PGM", 0, "player", 0), -1);
    EXPECT_EQ(Registry()->AddFilterNext("player", 0, "PGM", 0), -1);
    EXPECT_EQ(Registry()->AddFilterNext("player-0", &a), -1);
    EXPECT_EQ(Registry()->AddFilterNext("PGM-0", nullptr), -1);
    // Removal tells two cases apart: an end that is not registered gives -1, whereas two
    // registered filters that are merely not linked give 0.
    EXPECT_EQ(Registry()->RemoveFilterNext("PGM", 0, "player", 0), -1);
    EXPECT_EQ(Registry()->RemoveFilterNext("player", 0, &a), -1);
    Registry()->ClearNext("player-0");
    EXPECT_EQ(*a.GetNextSnapshot(), (ZvFilterList{&unregisteredTarget}));

    // A by name, f by pointer: f need not be registered.
    RecordingFilter loose;
    EXPECT_EQ(Registry()->AddFilterNext("PGM-0", &loose), 0);
    EXPECT_EQ(*a.GetNextSnapshot(), (ZvFilterList{&unregisteredTarget, &loose}));
    // Clearing by name drops the whole list, including the link made directly with AddNext.
    Registry()->ClearNext("PGM-0");
    EXPECT_TRUE(a.GetNextSnapshot()->empty());
    a.Stop();
}

TEST(FilterRegistry, ClearAllNextEmptiesEveryRegisteredListOnly)
{
    Registry()->ClearAllNext(); // nothing registered by this test yet: harmless
    RecordingFilter a, b, outside, sink;
    a.SetName("mix", 0);
    b.SetName("PVM", 5);
    a.Start();
    b.Start();
    a.AddNext(&sink);
    b.AddNext(&sink);
    outside.AddNext(&sink); // never started
    Registry()->ClearAllNext();
    EXPECT_TRUE(a.GetNextSnapshot()->empty());
    EXPECT_TRUE(b.GetNextSnapshot()->empty());
    // The registry reaches only the filters it holds, so the list of a filter that was never
    // started keeps its one link.
    EXPECT_EQ(outside.GetNextSnapshot()->size(), 1u);
    a.Stop();
    b.Stop();
}

TEST(FilterRegistry, UnlinkFromAllCutsAFilterOffEveryRegisteredFeederAndNamesThem)
{
    // p2 is started before p1 on purpose: the expected answer lists "player-1" first, so the names
    // come back in name order and not in start order.
    RecordingFilter p2, p1, other, target, sink;
    p2.SetName("player", 2);
    p1.SetName("player", 1);
    other.SetName("player", 3);
    target.SetName("PGM", 0);
    for (RecordingFilter* f : {&p2, &p1, &other, &target})
        f->Start();
    p2.AddNext(&sink);
    p2.AddNext(&target);
    p1.AddNext(&target);
    // This filter feeds only the sink, so it must be neither changed nor named in the answer.
    other.AddNext(&sink);
    target.AddNext(&sink);

    EXPECT_EQ(Registry()->UnlinkFromAll(&target), QStringList({"player-1", "player-2"}));
    EXPECT_EQ(*p2.GetNextSnapshot(), ZvFilterList({&sink}));
    EXPECT_TRUE(p1.GetNextSnapshot()->empty());
    EXPECT_EQ(*other.GetNextSnapshot(), ZvFilterList({&sink}));
    EXPECT_EQ(*target.GetNextSnapshot(), ZvFilterList({&sink})) << "its own next filters stay";
    // The first call already cut both feeders, so a repeat finds none to name.
    EXPECT_TRUE(Registry()->UnlinkFromAll(&target).isEmpty());
    EXPECT_TRUE(Registry()->UnlinkFromAll(nullptr).isEmpty());
    for (RecordingFilter* f : {&p2, &p1, &other, &target})
        f->Stop();
}

TEST(FilterRegistry, DeletingARegisteredFilterRemovesOnlyItsOwnEntry)
{
    {
        auto* forgotten = new RecordingFilter;
        forgotten->SetName("Delay", 6);
        forgotten->Start();
        ASSERT_EQ(Registry()->GetFilter("Delay", 6), forgotten);
        // The destructor has to take the entry out itself, or the registry would keep a pointer to
        // freed memory and hand it to the next lookup.
        delete forgotten; // Stop never called
        EXPECT_EQ(Registry()->GetFilter("Delay", 6), nullptr);
        EXPECT_EQ(Registry()->AddFilterNext("Delay-6", nullptr), -1);
    }
    {
        // Same name, second filter never got the entry: deleting it must leave
        // the first filter registered.
        RecordingFilter owner;
        owner.SetName("Delay", 6);
        owner.Start();
        auto* duplicate = new RecordingFilter;
        duplicate->SetName("Delay", 6);
        duplicate->Start();
        // The destructor must check that the entry is really its own; removing by name alone would
        // drop the owner, which is still running.
        delete duplicate;
        EXPECT_EQ(Registry()->GetFilter("Delay", 6), &owner);
        owner.Stop();
    }
}

TEST(FilterDelivery, AFramePushedInReachesEveryNextFilterInOrder)
{
    // One log is shared by all three sinks, so it shows the order between them; it is declared
    // outside the loop and therefore outlives the filters that point to it.
    zvtest::ArrivalLog log;
    for (int locked = 0; locked < 2; ++locked) {
        // The log carries over from the first round, and without this the second would count six
        // arrivals.
        log.arrivals.clear();
        zvtest::LockedRelayFilter lockedRelay;
        zvtest::SnapshotRelayFilter snapshotRelay;
        // The cast gives both branches the common base type, so the reference binds to the chosen
        // relay itself without copying it.
        ZvFilter& relay = locked ? static_cast<ZvFilter&>(lockedRelay) : snapshotRelay;
        RecordingFilter s1(&log), s2(&log), s3(&log);
        relay.AddNext(&s1);
        relay.AddNext(&s2);
        relay.AddNext(&s3);
        ZvFrameHolder frame = CreateFrameHolder();
        EXPECT_EQ(relay.InputData(frame), 0);
        // This has to stop the test on failure, because the lines below index the first three
        // arrivals.
        ASSERT_EQ(log.arrivals.size(), 3u);
        EXPECT_EQ(log.arrivals[0].first, &s1);
        EXPECT_EQ(log.arrivals[1].first, &s2);
        EXPECT_EQ(log.arrivals[2].first, &s3);
        for (auto& arrival : log.arrivals)
            EXPECT_EQ(arrival.second.get(), frame.get()); // shared, not copied
    }
}

} // namespace
