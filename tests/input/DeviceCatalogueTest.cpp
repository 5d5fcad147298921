// The capture-device catalogue: its rules on tables of enumerated devices, and the
// real enumerations (the virtual devices, fake DeckLink cards in the card driver's
// place, the sources of a private PulseAudio server), rebuilt on request after a
// real kernel device event.
#include "CaptureFixtures.h"

#include "input/ZvCaptureDeviceWatcher.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "tests/support/PrivateNetworkNamespace.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>

using capturetest::ScopedCaptureSettings;
using Raw = ZvDShowDeviceDiscovery::RawVideoDevice;
using Cap = ZvDShowDeviceDiscovery::RawCapability;

namespace {

// Builds one row of a device's capability table. Frame times are in units of 100 ns, so a rate is
// 10,000,000 divided by the time: 333333 gives 30 and 400000 gives 25. Without a list, only the
// average is there to work out the rate.
Cap Capability(int32_t w, int32_t h, int64_t average, std::vector<int64_t> list = {})
{
    Cap c;
    c.width = w;
    c.height = h;
    c.averageTimePerFrame = average;
    c.frameIntervals = std::move(list);
    return c;
}

using Format = std::tuple<int32_t, int32_t, int32_t, int32_t>; // index, width, height, rate

// Flattens the formats into tuples so that one comparison checks values, order and length
// together. The first value is the index stored in the format, which is its row in the capability
// table and not its place in this list.
std::vector<Format> Formats(const ZvVideoDeviceInfo& d)
{
    std::vector<Format> out;
    for (const ZvVideoFormatInfo& f : d.formats)
        out.emplace_back(f.index, f.width, f.height, f.frameRate);
    return out;
}

// Works for video and audio records alike; the record type only needs a name member.
template <typename Record>
std::vector<std::string> Names(const std::vector<Record>& records)
{
    std::vector<std::string> names;
    for (const Record& r : records)
        names.push_back(r.name);
    return names;
}

TEST(DeviceCatalogueRules, FrameRateFromTheShortestListedIntervalElseTheAverage)
{
    // The first four cases have no list, so the average decides: 10,000,000 / 333333 is just over
    // 30 and comes out as 30, while an average of zero or below gives rate 0. In the fifth case
    // the shortest interval, 333333, stands in the middle of the list, so taking the first or last
    // entry would fail. The last case shows that a list with an unusable interval still keeps the
    // average, 25, from being used.
    struct Case {
        std::vector<int64_t> list;
        int64_t average;
        int32_t expected;
    } cases[] = {
        {{}, 333333, 30}, {{}, 400000, 25}, {{}, 0, 0}, {{}, -5, 0},
        {{666666, 333333, 400000}, 1000000, 30}, // the highest rate of the list wins over the average
        {{0}, 400000, 0},                        // a listed interval that is not positive gives 0
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZvDShowDeviceDiscovery::FrameRateOf(Capability(640, 480, c.average, c.list)), c.expected)
            << "average " << c.average;
}

TEST(DeviceCatalogueRules, FormatsKeepOneEntryPerSizeOrderedBySize)
{
    // 1920x1080 is listed twice with different rates, 25 in row 0 and 30 in row 2, so the result
    // shows which of the two rows was kept.
    const std::vector<Cap> caps = {Capability(1920, 1080, 400000), Capability(1280, 720, 333333),
                                   Capability(1920, 1080, 333333) /* another pixel format */,
                                   Capability(640, 480, 0)};
    ZvVideoDeviceInfo complete;
    ZvDShowDeviceDiscovery::BuildFormats(caps, true, complete);
    // Sorting by size turns the row indices into 3, 1, 0. For 1920x1080 the first row wins
    // although row 2 is faster, so the entry reads 25 and not 30.
    EXPECT_EQ(Formats(complete), (std::vector<Format>{{3, 640, 480, 0}, {1, 1280, 720, 30}, {0, 1920, 1080, 25}}));
    // The set is filled from the rows, not from the kept formats, and the 0 of the row without a
    // usable frame time is in it too.
    EXPECT_EQ(complete.frameRates, (std::set<int32_t>{0, 25, 30})) << "every rate met, duplicates included";

    // A device that failed part-way keeps what it gave, as it gave it.
    ZvVideoDeviceInfo partial;
    ZvDShowDeviceDiscovery::BuildFormats({caps[0], caps[1], caps[2]}, false, partial);
    EXPECT_EQ(Formats(partial),
              (std::vector<Format>{{0, 1920, 1080, 25}, {1, 1280, 720, 30}, {2, 1920, 1080, 30}}));
}

TEST(DeviceCatalogueRules, RecordsOfEnumeratedDevices)
{
    // The variants below are copies with one property changed, so a different result can only come
    // from that property. The camera has to be filled in completely before it is copied.
    Raw camera;
    camera.name = "USB Camera";
    camera.devicePath = "/dev/video0";
    camera.capabilities = {Capability(1280, 720, 333333)};
    camera.currentWidth = 1280;
    camera.currentHeight = 720;
    Raw pathless = camera;
    pathless.devicePath.clear();
    Raw noCapture = camera;
    noCapture.hasCapturePin = false;
    Raw deckLinkDriver = camera;
    deckLinkDriver.name = "Decklink Video Capture";
    Raw otherSpelling = camera;
    otherSpelling.name = "DeckLink Quad HDMI Recorder";

    ZvVideoDeviceInfo r;
    ASSERT_TRUE(ZvDShowDeviceDiscovery::MakeVideoRecord(camera, r));
    EXPECT_EQ(r.devicePath, "/dev/video0");
    EXPECT_EQ(Formats(r), (std::vector<Format>{{0, 1280, 720, 30}}));
    EXPECT_EQ(std::make_pair(r.currentWidth, r.currentHeight), std::make_pair(1280, 720));
    EXPECT_TRUE(r.modelName.empty());

    ASSERT_TRUE(ZvDShowDeviceDiscovery::MakeVideoRecord(pathless, r));
    EXPECT_EQ(r.devicePath, "USB Camera") << "the name stands in for a missing path";

    // The record still holds the format and size of the device before it, so this also checks that
    // a reused record is overwritten. The raw device still states 1280x720; without a capture pin
    // that size is not taken over and -1 stands for no current size.
    ASSERT_TRUE(ZvDShowDeviceDiscovery::MakeVideoRecord(noCapture, r));
    EXPECT_TRUE(r.formats.empty());
    EXPECT_EQ(std::make_pair(r.currentWidth, r.currentHeight), std::make_pair(-1, -1));

    EXPECT_FALSE(ZvDShowDeviceDiscovery::MakeVideoRecord(deckLinkDriver, r)) << "cards are listed as cards";
    EXPECT_TRUE(ZvDShowDeviceDiscovery::MakeVideoRecord(otherSpelling, r)) << "only the spelling Decklink is left out";

    // The listed name is the model name with a maker's prefix, and the bare model name is kept
    // beside it. Unlike a camera without a path, a card keeps its path empty.
    const ZvVideoDeviceInfo card = ZvDShowDeviceDiscovery::MakeDeckLinkRecord("DeckLink Mini Recorder");
    EXPECT_EQ(card.name, "Blackmagic DeckLink Mini Recorder");
    EXPECT_EQ(card.modelName, "DeckLink Mini Recorder");
    EXPECT_EQ(card.displayMode, "HD 1080i 50");
    EXPECT_TRUE(card.devicePath.empty());
    EXPECT_TRUE(card.formats.empty());
    EXPECT_EQ(card.currentWidth, -1);
}

TEST(DeviceCatalogueRules, SortedByNameAsBytesKeepingEqualNamesInOrder)
{
    std::vector<ZvVideoDeviceInfo> devices(5);
    // The path records the position before sorting, which is the only way to tell the two entries
    // named "b" apart afterwards.
    const char* names[] = {"b", "a", "A", "b", "ab"};
    for (size_t i = 0; i < devices.size(); ++i) {
        devices[i].name = names[i];
        devices[i].devicePath = std::to_string(i);
    }
    devices.push_back(ZvVideoDeviceInfo());
    // The first byte, 0xE9, is 233 as an unsigned value and so comes after 'b' (98). Compared as
    // signed chars it would be -23 and sort to the front.
    devices.back().name = "\xE9\x87\x87\xE9\x9B\x86\xE5\x8D\xA1"; // 采集卡: UTF-8 bytes sort after ASCII
    ZvDShowDeviceDiscovery::SortByName(devices);
    // The last expected name is read from the sorted list itself, but the five fixed names before
    // it still make the check fail if the non-ASCII name lands anywhere but at the end.
    EXPECT_EQ(Names(devices), (std::vector<std::string>{"A", "a", "ab", "b", "b", devices.back().name}));
    // The two "b" entries now sit at 3 and 4 and must keep their original order, 0 before 3.
    EXPECT_EQ(devices[3].devicePath, "0");
    EXPECT_EQ(devices[4].devicePath, "3");
}

class DeviceCatalogueTest : public ::testing::Test {
protected:
    // The result is dropped because the call is made only to have the server in place before a
    // test's catalogue lists the sound sources.
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }
    // GoogleTest builds a new fixture for each test, so every test begins with the virtual devices
    // switched on.
    ScopedCaptureSettings settings{true};
};

TEST_F(DeviceCatalogueTest, ListsTheVirtualDevicesAndDeckLinkCardsAndForgetsWhatIsGone)
{
    auto mini = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Recorder");
    auto silent = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Duo");
    silent->FailModelName(kZvDeckLinkFail);
    // Held by pointer so that the test can take the driver away midway with reset().
    auto driver = std::make_unique<zvtest::ScopedFakeDeckLinkDriver>(
        std::vector<std::shared_ptr<ZvDeckLinkCard>>{mini, silent});

    ZvDShowDeviceDiscovery catalogue;
    std::vector<ZvVideoDeviceInfo> video;
    catalogue.GetVideoDeviceList(video);
    EXPECT_TRUE(video.empty()) << "nothing is listed before the first rebuild";

    // The rebuild has finished when this call returns, so the list can be read on the next line
    // without waiting.
    catalogue.RefreshDeviceLists();
    catalogue.GetVideoDeviceList(video);
    // A card whose model name cannot be read is left out; the rest sorted by name.
    ASSERT_EQ(Names(video), (std::vector<std::string>{"Blackmagic DeckLink Mini Recorder", capturetest::kVirtualCamera,
                                                      capturetest::kVirtualCard}));
    // The ASSERT above stops the test unless there are exactly three entries, so index 2 exists.
    // The reference points into the vector and must not be used once the list is fetched into it
    // again.
    const ZvVideoDeviceInfo& card = video[2];
    EXPECT_EQ(card.devicePath, "virtual:capture-card");
    EXPECT_EQ(Formats(card), (std::vector<Format>{{0, 640, 360, 30}, {1, 640, 480, 30}, {2, 1280, 720, 30},
                                                  {3, 1920, 1080, 30}}));
    EXPECT_EQ(card.frameRates, (std::set<int32_t>{30}));
    EXPECT_EQ(std::make_pair(card.currentWidth, card.currentHeight), std::make_pair(1280, 720));

    ZvVideoDeviceInfo found;
    EXPECT_TRUE(catalogue.FindDeckLinkDevice("Blackmagic DeckLink Mini Recorder", found));
    EXPECT_EQ(found.modelName, "DeckLink Mini Recorder");
    EXPECT_FALSE(catalogue.FindDeckLinkDevice("DeckLink Mini Recorder", found)) << "the model name alone";
    EXPECT_FALSE(catalogue.FindDeckLinkDevice(capturetest::kVirtualCard, found)) << "not a card";
    EXPECT_TRUE(catalogue.FindVideoDevice(capturetest::kVirtualCard, found));
    // The successful lookup above left a name in the record; it is cleared so that a write by the
    // failing lookup would show.
    found = ZvVideoDeviceInfo();
    EXPECT_FALSE(catalogue.FindVideoDevice("zv virtual capture card", found)) << "names match in their letter case";
    EXPECT_TRUE(found.name.empty()) << "the out-record stays untouched";

    // The devices go away: a successful enumeration without them empties the list.
    settings.SetVirtualDevices(false);
    // The test still holds its own pointers to the cards, so what disappears here is the driver
    // that lists them, not the card objects.
    driver.reset();
    catalogue.RefreshDeviceLists();
    catalogue.GetVideoDeviceList(video);
    EXPECT_TRUE(video.empty());
    EXPECT_FALSE(catalogue.FindVideoDevice(capturetest::kVirtualCard, found));
}

TEST_F(DeviceCatalogueTest, ListsTheSoundServersSourcesAsTheyComeAndGo)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    ZvDShowDeviceDiscovery catalogue;
    catalogue.RefreshDeviceLists();
    std::vector<ZvAudioDeviceInfo> audio;
    catalogue.GetAudioDeviceList(audio);
    // An ASSERT, because the lines below read entry 0.
    ASSERT_EQ(Names(audio), (std::vector<std::string>{capturetest::kSinkMonitor}));
    EXPECT_EQ(audio[0].displayName, "pulse:" + pulse.MonitorSource().toStdString());
    EXPECT_EQ(audio[0].volume, 50);
    EXPECT_EQ(audio[0].waveInId, -1);
    ZvAudioDeviceInfo found;
    EXPECT_TRUE(catalogue.FindAudioDevice(capturetest::kSinkMonitor, found));
    EXPECT_FALSE(catalogue.FindAudioDevice("monitor of null output", found));

    // A second sound output brings its monitor; once it is gone, the list follows.
    const zvtest::ToolResult loaded = zvtest::ToolProcess::RunChecked(
        "pactl", {"load-module", "module-null-sink", "sink_name=zv_extra",
                  "sink_properties=device.description=Extra"},
        10000, pulse.ClientEnvironment());
    catalogue.RefreshDeviceLists();
    catalogue.GetAudioDeviceList(audio);
    // The monitor added later is expected first, so the order of arrival does not decide the place
    // in the list.
    EXPECT_EQ(Names(audio), (std::vector<std::string>{"Monitor of Extra", capturetest::kSinkMonitor}));
    // The printed index ends in a line break, hence trimmed(). The server is shared by the suite
    // and another test expects a single source, so the extra output must not stay loaded.
    zvtest::ToolProcess::RunChecked("pactl", {"unload-module", QString::fromUtf8(loaded.out).trimmed()}, 10000,
                                    pulse.ClientEnvironment());
    catalogue.RefreshDeviceLists();
    catalogue.GetAudioDeviceList(audio);
    EXPECT_EQ(Names(audio), (std::vector<std::string>{capturetest::kSinkMonitor}));
}

TEST_F(DeviceCatalogueTest, AKernelDeviceEventHasTheCatalogueThreadRebuildTheLists)
{
    zvtest::PrivateNetworkNamespace ns;
    ASSERT_TRUE(ns.IsReady()) << ns.Error().toStdString();
    // Starting from an empty list makes the later rebuild visible: both virtual devices can only
    // appear if the lists are built again.
    settings.SetVirtualDevices(false);
    ZvDShowDeviceDiscovery catalogue;
    catalogue.RefreshDeviceLists();
    std::vector<ZvVideoDeviceInfo> video;
    catalogue.GetVideoDeviceList(video);
    ASSERT_TRUE(video.empty());

    // Network interfaces in a namespace of the test's own stand in for a camera being plugged in.
    std::unique_ptr<ZvCaptureDeviceWatcher> watcher;
    // A netlink socket belongs to the network namespace it is opened in, so the watcher has to be
    // created inside to hear of the interfaces added there. Its pointer is declared outside, after
    // the catalogue, so it outlives the lambda and is destroyed before the catalogue it refers to.
    ns.Enter([&] {
        watcher = std::make_unique<ZvCaptureDeviceWatcher>(&catalogue, nullptr, QStringList{"net"},
                                                           ZvDeviceMonitor::Source::Kernel);
    });
    ASSERT_TRUE(watcher->IsWatching());
    // Switched on before the event is raised; the other way round, the rebuild could run while the
    // devices are still off and find nothing.
    settings.SetVirtualDevices(true);
    ASSERT_TRUE(ns.AddInterfacePair("zvcap0", "zvcap1")) << ns.Error().toStdString();
    // The pair brings two interfaces and each reports its arrival. The check is for at least two,
    // as the kernel may send more events.
    ASSERT_TRUE(zvtest::WaitFor([&] { return watcher->ChangesSeen() >= 2; }, 10000));

    // The thread serves the request in its next cycle and clears it.
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            // The test does not call RefreshDeviceLists again after the event, so the two devices
            // can only come from the requested rebuild. Both conditions are polled together
            // because the new list may be readable before the request is cleared.
            catalogue.GetVideoDeviceList(video);
            return video.size() == 2 && !catalogue.DetectRequested();
        },
        15000));
    EXPECT_EQ(Names(video), (std::vector<std::string>{capturetest::kVirtualCamera, capturetest::kVirtualCard}));
    std::vector<ZvAudioDeviceInfo> audio;
    catalogue.GetAudioDeviceList(audio);
    // The first rebuild had already listed this source; the requested one must leave it there,
    // once.
    EXPECT_EQ(Names(audio), (std::vector<std::string>{capturetest::kSinkMonitor}));
}

} // namespace
