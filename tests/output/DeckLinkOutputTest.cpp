// The DeckLink playout against a fake card installed in the card driver's place: which card is
// opened and how, what is shown and written (pictures, the ancillary packet in line 16, sound in
// whole blocks), the order of picture and sound, failures and their lines, the queue bound
// without a card, and stopping.
#include "core/ZvLogging.h"
#include "framework/ZvTotalFilterMap.h"
#include "output/DecklinkWorkThread.h"
#include "output/ZvDeckLinkOutputFilter.h"
#include "platform/com/ZvCom.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "platform/ZvClock.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using zvtest::FakeDeckLinkCard;
using zvtest::FakeDeckLinkOutput;

namespace {

// This string is both the filter's name and the model name the cards report. The filter finds its
// card by comparing the two, and the tests also look the filter up in the filter map under it.
constexpr const char* kModel = "DeckLink Mini Monitor 4K";
constexpr int kWaitMs = 30000;

// The calls a successful start makes on the card, in order: video output first, then sound at
// 48000 Hz, 16 bits and 2 channels, the format Sound() builds. Tests append the later calls to a
// copy of this list, so a change in the opening order shows up in several of them.
const std::vector<std::string> kOpened = {"EnableVideoOutput Hp25 1", "EnableAudioOutput 48000 16 2 0"};

// A BGRA picture whose first byte is `tag` and whose other bytes vary with their position.
ZvFrameHolder Picture(int32_t width, int32_t height, uint32_t timestamp, uint8_t tag)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iPictureKind = ZV_PICTURE_RGB32;
    frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    frame->m_uiTimestamp = timestamp;
    // Four bytes per BGRA pixel with no padding between rows. The fill loop below and Bytes() both
    // rely on m_iLength holding this size afterwards.
    frame->AllocData(width * height * 4);
    // The i / 4093 term keeps rows from looking alike. With i * 7 alone the pattern repeats every
    // 256 bytes, and a 1920-pixel row is 7680 = 30 * 256 bytes, so each row would be identical and
    // a copy that mixed up rows would still compare equal.
    for (int32_t i = 0; i < frame->m_iLength; ++i)
        frame->m_pData[i] = static_cast<uint8_t>(i * 7 + i / 4093);
    // Written after the loop because the loop fills byte 0 as well. Timeline() reads this byte
    // back to tell which picture was shown.
    frame->m_pData[0] = tag;
    return frame;
}

// 48 kHz stereo 16-bit sound whose every sample is `tag`.
ZvFrameHolder Sound(uint32_t timestamp, int32_t sampleFrames, int16_t tag)
{
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    frame->m_iAudioChannels = 2;
    frame->m_iSampleRate = 48000;
    frame->m_iSampleBits = 16;
    frame->m_uiTimestamp = timestamp;
    // One sample frame is 2 channels of 2 bytes, so 1024 sample frames take 4096 bytes. The vector
    // below holds sampleFrames * 2 samples, which is the same number of bytes.
    frame->AllocData(sampleFrames * 4);
    std::vector<int16_t> samples(static_cast<size_t>(sampleFrames) * 2, tag);
    std::memcpy(frame->m_pData, samples.data(), static_cast<size_t>(frame->m_iLength));
    return frame;
}

std::vector<uint8_t> Bytes(const ZvFrameHolder& frame)
{
    return std::vector<uint8_t>(frame->m_pData, frame->m_pData + frame->m_iLength);
}

// "P1 S1 P2 S2 S3": what was played, each picture by its first byte, each write by its first sample.
std::string Timeline(const FakeDeckLinkOutput& output)
{
    std::ostringstream text;
    for (const FakeDeckLinkOutput::Played& played : output.Playout()) {
        // Nothing has been written before the first entry, so the position is still 0 and no
        // leading space appears.
        if (text.tellp() > 0)
            text << ' ';
        if (played.isPicture) {
            // The cast makes the stream print a number; a plain uint8_t would be printed as a
            // character.
            text << 'P' << int(played.picture.bytes.at(0));
        } else {
            // Reads the first two bytes as the left sample of the first sample frame, so a
            // recorded write must hold at least one sample. A block that the card takes in several
            // parts gives one entry per part.
            int16_t sample = 0;
            std::memcpy(&sample, played.sound.data(), sizeof(sample));
            text << 'S' << sample;
        }
    }
    return text.str();
}

// Regroups a line's bytes into 32-bit words in the machine's own byte order, so 5120 bytes become
// 1280 words. Up to three left-over bytes would be ignored.
std::vector<uint32_t> Words(const std::vector<uint8_t>& line)
{
    std::vector<uint32_t> words(line.size() / 4);
    std::memcpy(words.data(), line.data(), words.size() * 4);
    return words;
}

// Counts matches that do not overlap, since the search resumes after the end of each match. The
// needle must not be empty: the position would then never advance and the loop would not end. The
// caller below therefore calls it only when it expects at least one line.
int Occurrences(const std::string& text, const std::string& needle)
{
    int count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}

// The playout filter named after a card, linked nowhere (the test feeds it as the player would),
// with a driver holding these cards (or, `withDriver` false, none installed, as on this machine).
struct Playout {
    explicit Playout(std::vector<std::shared_ptr<ZvDeckLinkCard>> cards, bool withDriver = true)
        : driver(withDriver ? std::make_unique<zvtest::ScopedFakeDeckLinkDriver>(std::move(cards)) : nullptr)
    {
        filter.SetFilterName(QString::fromUtf8(kModel));
    }
    // Stops the worker while the filter and the driver still exist. Tests that have already called
    // Stop reach it a second time here, so Stop has to tolerate being repeated.
    ~Playout() { filter.Stop(); }

    // A failing ASSERT leaves only this function, not the test that called it, so the test goes on
    // after a refused frame.
    void Feed(ZvFrameHolder frame) { ASSERT_EQ(filter.InputData(frame), 0); }
    // Starts with stderr captured; what the start wrote there.
    std::string StartCapturingErrors()
    {
        testing::internal::CaptureStderr();
        // Start answers 0 even when no card was opened, so the result says nothing about the
        // output. Tests judge that from Worker(), HasOutput() and the captured text.
        const int result = filter.Start();
        std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, 0) << "the base filter's start decides";
        return errors;
    }
    // Waits until the worker has taken everything queued, then stops (Stop waits for the pass).
    void DrainAndStop()
    {
        // The wait has to come first because Stop clears the queues, and frames still waiting
        // would be lost. Empty queues alone are not enough either: the worker may have taken the
        // last frames without having played them yet, which is why the playout is examined only
        // after Stop.
        EXPECT_TRUE(zvtest::WaitFor([&] { return filter.WaitingPictures() == 0 && filter.WaitingSound() == 0; },
                                    kWaitMs));
        filter.Stop();
    }

    // Declared before the filter, so the fake driver is installed before the filter is built and
    // removed only after the filter has been destroyed.
    std::unique_ptr<zvtest::ScopedFakeDeckLinkDriver> driver;
    ZvDeckLinkOutputFilter filter;
};

// The cards are walked in order and the first exact match wins. In the first case, names differing
// in letter case, a trailing space or a double space are passed over, so index 3 is opened and
// index 4, with the same name, stays untouched. A name that cannot be read stops the search, even
// though a matching card follows it.
TEST(DeckLinkOutput, OpensTheFirstCardWhoseModelNameMatchesExactly)
{
    struct Case {
        const char* what;
        std::vector<const char*> models; // "!" : a card whose model name cannot be read
        bool hasOutput;
        int opened;                      // index of the card opened, -1 none
        std::string errors;
    } cases[] = {
        {"case, spacing and a second card of the name",
         {"DeckLink mini monitor 4K", "DeckLink Mini Monitor 4K ", "DeckLink  Mini Monitor 4K", kModel, kModel},
         true, 3, ""},
        {"no card of the name", {"DeckLink Duo 2"}, true, -1,
         "No DeckLink device named \"DeckLink Mini Monitor 4K\" was found.\n"},
        {"an unreadable name ends the walk", {"!", kModel}, true, -1,
         "No DeckLink device named \"DeckLink Mini Monitor 4K\" was found.\n"},
        {"a capture-only card", {kModel}, false, -1, "Could not obtain the DeckLink output - result = 80004002\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<FakeDeckLinkCard>> cards;
        for (const char* model : c.models) {
            cards.push_back(std::make_shared<FakeDeckLinkCard>(model, false, c.hasOutput));
            if (std::string(model) == "!")
                cards.back()->FailModelName(kZvDeckLinkFail);
        }
        // The driver gets its own list of shared pointers to the same cards, so the test can still
        // inspect their recorded calls through its local list after the filter has stopped.
        Playout playout({cards.begin(), cards.end()});
        EXPECT_EQ(playout.StartCapturingErrors(), c.errors);
        // The filter is in the map while started whether or not a card was opened, and Stop takes
        // it out again, as checked further down.
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QString::fromUtf8(kModel)), &playout.filter);
        EXPECT_EQ(playout.filter.Worker() != nullptr, c.opened >= 0);
        EXPECT_EQ(playout.filter.HasOutput(), c.opened >= 0);
        for (size_t i = 0; i < cards.size(); ++i) {
            if (!cards[i]->Output())
                continue;
            // The card that was opened must show exactly the opening calls, and the others none at
            // all: a card that is passed over must not be enabled even briefly.
            EXPECT_EQ(cards[i]->Output()->Calls(), int(i) == c.opened ? kOpened : std::vector<std::string>{})
                << "card " << i;
        }

        playout.filter.Stop();
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QString::fromUtf8(kModel)), nullptr);
        if (c.opened >= 0) {
            FakeDeckLinkOutput& output = *cards[size_t(c.opened)]->Output();
            std::vector<std::string> expected = kOpened;
            expected.insert(expected.end(), {"DisableVideoOutput", "DisableAudioOutput"});
            EXPECT_EQ(output.Calls(), expected);
        }
    }
}

// The outputs are enabled one after the other, so a failure of the second has to undo the first:
// when sound is refused, the call list ends with DisableVideoOutput. In the case without a driver
// the card exists but is not installed, so its list stays empty.
TEST(DeckLinkOutput, WithoutADriverOrAnEnabledOutputFramesOnlyQueue)
{
    struct Case {
        const char* what;
        bool driver;
        const char* failing;
        ZvDeckLinkResult result;
        std::string errors;
        std::vector<std::string> calls;
    } cases[] = {
        {"no driver", false, "", kZvDeckLinkOk,
         "A DeckLink iterator could not be created.  The DeckLink drivers may not be installed.\n", {}},
        {"video output refused", true, "EnableVideoOutput", kZvDeckLinkFail,
         "Could not enable video output - result = 80004005\n", {"EnableVideoOutput Hp25 1"}},
        {"audio output refused", true, "EnableAudioOutput", kZvDeckLinkAccessDenied,
         "Could not enable audio output - result = 80070005\n",
         {"EnableVideoOutput Hp25 1", "EnableAudioOutput 48000 16 2 0", "DisableVideoOutput"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = std::make_shared<FakeDeckLinkCard>(kModel, false);
        card->Output()->FailCall(c.failing, c.result);
        Playout playout({card}, c.driver);
        EXPECT_EQ(playout.StartCapturingErrors(), c.errors);
        EXPECT_EQ(playout.filter.Worker(), nullptr);
        EXPECT_FALSE(playout.filter.HasOutput());
        EXPECT_EQ(card->Output()->Calls(), c.calls);
        EXPECT_FALSE(card->Output()->VideoEnabled());
        // With no worker running, nothing takes these frames, so the counts are exact without any
        // waiting.
        playout.Feed(Picture(16, 9, 0, 1));
        playout.Feed(Sound(0, 1024, 1));
        EXPECT_EQ(playout.filter.WaitingPictures(), 1);
        EXPECT_EQ(playout.filter.WaitingSound(), 1);
        playout.filter.Stop();
        EXPECT_EQ(playout.filter.WaitingPictures(), 0) << "Stop clears the queues";
        EXPECT_EQ(playout.filter.WaitingSound(), 0);
    }
}

// The frames are queued before the start, so the worker finds them all at once and the order is
// predictable: the picture at 0 ms, the sound at 0 ms that is due with it, then the picture at 40
// ms.
TEST(DeckLinkOutput, ShowsEachPictureAsItIsWithTheAncillaryPacketAtTheStartOfLine16)
{
    auto card = std::make_shared<FakeDeckLinkCard>(kModel, false);
    Playout playout({card});
    const ZvFrameHolder programme = Picture(1920, 1080, 0, 1);
    const ZvFrameHolder smaller = Picture(1280, 720, 40, 2);
    const ZvFrameHolder sound = Sound(0, 1024, 7); // 4096 bytes
    playout.Feed(programme);
    playout.Feed(smaller);
    playout.Feed(sound);
    EXPECT_EQ(playout.StartCapturingErrors(), "");
    playout.DrainAndStop();

    EXPECT_EQ(Timeline(*card->Output()), "P1 S7 P2");
    const std::vector<FakeDeckLinkOutput::Picture> shown = card->Output()->Pictures();
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<uint32_t> packet = {0x00000000, 0x3FF003FF, 0x00054400, 0x20900253, 0x00080000, 0x20000107,
                                          0x00080000, 0x10700101, 0x00040400, 0x20000200, 0x0006F400};
    const ZvFrameHolder pictures[] = {programme, smaller};
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        const FakeDeckLinkOutput::Picture& picture = shown[i];
        EXPECT_EQ(picture.width, pictures[i]->m_iWidth);
        EXPECT_EQ(picture.height, pictures[i]->m_iHeight);
        EXPECT_EQ(picture.rowBytes, pictures[i]->m_iWidth * 4);
        EXPECT_EQ(zvtest::FourCCText(picture.format), "BGRA");
        EXPECT_EQ(picture.flags, 0u);
        EXPECT_TRUE(picture.bytes == Bytes(pictures[i])) << "the picture is copied unchanged";
        ASSERT_TRUE(picture.hasAncillary);
        EXPECT_EQ(zvtest::FourCCText(picture.ancillaryFormat), "v210") << "10-bit words go into a 10-bit line";
        ASSERT_EQ(picture.ancillaryLines.size(), 1u);
        ASSERT_EQ(picture.ancillaryLines.count(16), 1u);
        const std::vector<uint32_t> line = Words(picture.ancillaryLines.at(16));
        // A v210 line stores 48 pixels in 128 bytes, so 1920 pixels take 1920 / 48 * 128 = 5120
        // bytes. Checking the 1280-pixel picture against the same size shows that the line follows
        // the output mode; a 1280-pixel line would take 27 groups, 3456 bytes.
        ASSERT_EQ(line.size(), 5120u / 4) << "a line of the 1920-pixel mode, whatever the picture's size";
        EXPECT_EQ(std::vector<uint32_t>(line.begin(), line.begin() + 11), packet);
        // The packet fills 11 of the 1280 words, so the remaining 1269 must still be zero.
        EXPECT_EQ(std::count(line.begin() + 11, line.end(), 0u), long(line.size() - 11)) << "the rest untouched";
    }
    EXPECT_TRUE(card->Output()->Sound() == Bytes(sound));

    // The calls one picture needs, in order. The ancillary line is filled and attached before the
    // frame is displayed, since data attached afterwards would miss that picture. The third number
    // is the row size: 1920 * 4 = 7680 and 1280 * 4 = 5120.
    const auto shows = [](const std::string& size) {
        return std::vector<std::string>{"CreateVideoFrame " + size + " BGRA 0", "GetBytes",
                                        "CreateAncillaryData v210", "GetBufferForVerticalBlankingLine 16",
                                        "SetAncillaryData set", "DisplayVideoFrameSync"};
    };
    std::vector<std::string> expected = kOpened;
    const std::vector<std::string> first = shows("1920 1080 7680"), second = shows("1280 720 5120");
    expected.insert(expected.end(), first.begin(), first.end());
    expected.push_back("WriteAudioSamplesSync 1024 1024"); // 4096 bytes are 1024 sample frames
    expected.insert(expected.end(), second.begin(), second.end());
    expected.insert(expected.end(), {"DisableVideoOutput", "DisableAudioOutput"});
    EXPECT_EQ(card->Output()->Calls(), expected);
}

// The card may accept fewer sample frames than offered, and the writer must then continue from the
// first one not taken. With a limit of 400, the offers are 1024, 1024 - 400 = 624 and 624 - 400 =
// 224. The limit of 1023 leaves a single sample frame for the second write, the smallest possible
// remainder.
TEST(DeckLinkOutput, SoundIsOfferedAgainUntilTheCardHasTakenAllOfIt)
{
    struct Case {
        uint32_t limit;
        std::vector<std::string> writes;
    } cases[] = {
        {0, {"WriteAudioSamplesSync 1024 1024"}},
        {400, {"WriteAudioSamplesSync 1024 400", "WriteAudioSamplesSync 624 400", "WriteAudioSamplesSync 224 224"}},
        {1023, {"WriteAudioSamplesSync 1024 1023", "WriteAudioSamplesSync 1 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        auto card = std::make_shared<FakeDeckLinkCard>(kModel, false);
        card->Output()->SetWriteLimit(c.limit);
        Playout playout({card});
        ZvFrameHolder sound = Sound(0, 1024, 0);
        // Replaces the constant tag with a ramp so that a repeated, skipped or swapped part shows.
        // The largest value, 2047 * 31 = 63457, passes the 16-bit signed range and wraps, but
        // stays below 65536, so all 2048 samples still differ.
        for (int32_t i = 0; i < sound->m_iLength / 2; ++i)
            reinterpret_cast<int16_t*>(sound->m_pData)[i] = static_cast<int16_t>(i * 31);
        playout.Feed(sound);
        playout.StartCapturingErrors();
        playout.DrainAndStop();
        EXPECT_TRUE(card->Output()->Sound() == Bytes(sound)) << "every sample once, in order";
        std::vector<std::string> writes;
        for (const std::string& call : card->Output()->Calls())
            if (call.rfind("WriteAudioSamplesSync", 0) == 0)
                writes.push_back(call);
        EXPECT_EQ(writes, c.writes);
    }
}

// A pass takes at most one picture and one sound block, shows the picture, writes the block, then
// goes on writing sound whose time is not later than the picture's. With a picture at 100, the
// blocks at 0 to 100 follow it and the one at 120 waits for the picture at 140. If the picture
// fails, only the block already taken is lost: with pictures at 0 and 40 both refused, S1 and S2
// go with them and S3 is played by a later pass.
TEST(DeckLinkOutput, SoundDueByAPicturesTimeFollowsItAndFailuresEndThePass)
{
    // Times must be compared by their wrapped difference, not as plain numbers. The block at
    // kNearWrap + 20 has the value 4, which is numerically below the first picture's 0xFFFFFFF0
    // and would wrongly follow P1. Its wrapped difference is +20, so it waits for P2, whose time
    // is 24.
    constexpr uint32_t kNearWrap = 0xFFFFFFF0u; // 16 ms before the millisecond clock wraps
    struct Case {
        const char* what;
        std::vector<uint32_t> pictures; // timestamps; tagged 1, 2, ... in order
        std::vector<uint32_t> sound;    // timestamps; tagged 1, 2, ... in order
        const char* failing;            // operation the card refuses
        bool firstPictureShort;         // the first picture's buffer is short of its size
        std::string timeline;
        std::string logLine;            // failed this many times (logged as an error, or a warning when short:
        int logCount;                   // once, then counted)
        std::string errorLine;          // written to standard error this many times
        int errorCount;
    } cases[] = {
        {"in step", {0, 40, 80}, {0, 20, 40, 60, 80}, "", false, "P1 S1 P2 S2 S3 P3 S4 S5", "", 0, "", 0},
        {"sound behind the picture catches up, later sound waits for the next picture",
         {100, 140}, {0, 20, 40, 60, 80, 100, 120, 140}, "", false, "P1 S1 S2 S3 S4 S5 S6 P2 S7 S8", "", 0, "", 0},
        {"sound ahead is written one block a pass", {0, 40}, {40, 60, 80}, "", false, "P1 S1 P2 S2 S3", "", 0, "", 0},
        {"across the clock's wrap", {kNearWrap, kNearWrap + 40}, {kNearWrap - 20, kNearWrap, kNearWrap + 20},
         "", false, "P1 S1 S2 P2 S3", "", 0, "", 0},
        {"a picture the card refuses drops the sound taken with it", {0, 40}, {0, 20, 40}, "DisplayVideoFrameSync",
         false, "S3", "DisplayVideoFrameSync failed", 2, "", 0},
        {"a frame the card cannot make is a picture not shown", {0, 40}, {0, 20, 40}, "CreateVideoFrame", false,
         "S3", "", 0, "Could not create a video frame - result = 80004005\n", 2},
        {"a refused write ends the pass", {40}, {0, 20, 40}, "WriteAudioSamplesSync", false, "P1",
         "WriteAudioSamplesSync failed", 3, "", 0},
        {"a picture short of its size is not read", {0, 40}, {0, 20, 40}, "", true, "P2 S2 S3",
         "is not a whole BGRA picture", 1, "", 0},
        {"ancillary data the card cannot make leaves the picture without it", {0}, {0}, "CreateAncillaryData",
         false, "P1 S1", "", 0, "Could not create Ancillary data - result = 80004005\n", 1},
        {"no line buffer", {0}, {0}, "GetBufferForVerticalBlankingLine", false, "P1 S1", "", 0,
         "Could not get buffer for Vertical blanking line - result = 80004005\n", 1},
        {"ancillary data not attached", {0}, {0}, "SetAncillaryData", false, "P1 S1", "", 0,
         "Fail to set ancillary data to the frame - result = 80004005\n", 1},
    };
    // The log's clock stands still: however slowly the machine drains the frames, repeated
    // failures fall within one second of it.
    platform::ManualClock clock(1000);
    platform::ScopedTestClock useClock(&clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::ProgramLog log;
        auto card = std::make_shared<FakeDeckLinkCard>(kModel, false);
        card->Output()->FailCall(c.failing, kZvDeckLinkFail);
        Playout playout({card});
        for (size_t i = 0; i < c.pictures.size(); ++i) {
            ZvFrameHolder picture = Picture(8, 2, c.pictures[i], uint8_t(i + 1));
            // An 8 by 2 picture needs 64 bytes; declaring 63 is enough for it to be rejected.
            if (i == 0 && c.firstPictureShort)
                picture->m_iLength -= 1;
            playout.Feed(picture);
        }
        // 960 sample frames at 48 kHz last 20 ms, the spacing of most of the sound times in the
        // table.
        for (size_t i = 0; i < c.sound.size(); ++i)
            playout.Feed(Sound(c.sound[i], 960, int16_t(i + 1)));
        // The capture stays open until the worker has stopped, because these messages come from
        // the passes and not from Start. StartCapturingErrors would close it too early.
        testing::internal::CaptureStderr();
        EXPECT_EQ(playout.filter.Start(), 0);
        playout.DrainAndStop();
        const std::string errors = testing::internal::GetCapturedStderr();

        EXPECT_EQ(Timeline(*card->Output()), c.timeline);
        // A failure that repeats per picture or sound block is written once, the rest counted.
        const int severity = c.firstPictureShort ? ZV_LOG_WARNING : ZV_LOG_ERROR;
        if (c.logCount > 0)
            EXPECT_EQ(log.Count(QString::fromStdString(c.logLine), severity), 1);
        // The first failure is logged in full and the later ones appear as a count, so three
        // refused writes give one line plus "[2 more of this line in the last".
        if (c.logCount > 1)
            EXPECT_EQ(log.Count(QStringLiteral("[%1 more of this line in the last").arg(c.logCount - 1), severity), 1)
                << log.Text(severity).toStdString();
        // Also catches failures the case does not expect: with a logCount of 0 there must be no
        // error line containing "failed". The short picture is logged as a warning, so it adds
        // none here.
        EXPECT_EQ(log.Count(QStringLiteral("failed"), ZV_LOG_ERROR), c.firstPictureShort ? 0 : std::min(c.logCount, 1));
        if (c.errorCount > 0) {
            EXPECT_EQ(Occurrences(errors, c.errorLine), c.errorCount) << errors;
        }
        const std::vector<FakeDeckLinkOutput::Picture> shown = card->Output()->Pictures();
        // A missing line buffer does not stop the ancillary data from being attached, so that case
        // still expects it; only a failed creation or a failed attachment leaves the picture
        // without it. Cases that show no picture skip the loop.
        for (const FakeDeckLinkOutput::Picture& picture : shown)
            EXPECT_EQ(picture.hasAncillary, std::string(c.failing) != "CreateAncillaryData" &&
                                                std::string(c.failing) != "SetAncillaryData");
    }
}

// The bound is checked when a frame arrives, before it is queued. The 51st picture finds 50
// waiting and is added; the next frame, picture or sound, finds 51, so both queues are emptied and
// that frame waits alone.
TEST(DeckLinkOutput, WaitingPicturesAreDroppedWithTheirSoundOnceMoreThan50Wait)
{
    zvtest::ProgramLog log;
    Playout playout({}, false); // no card: nothing takes the frames
    playout.StartCapturingErrors();

    ZvFrameHolder none;
    // A null frame is refused with -1 and a warning and is not queued, so the counts in the steps
    // below start from zero.
    EXPECT_EQ(playout.filter.InputData(none), -1);
    EXPECT_EQ(log.Count(QStringLiteral("ZvDeckLinkOutputFilter::inputData is NULL."), ZV_LOG_WARNING), 1);

    struct Step {
        int sound;          // blocks of sound fed now, before
        int pictures;       // the pictures fed now
        int waitingPictures;
        int waitingSound;
        int dropped;        // "Begin lost" so far
    } steps[] = {
        {1, 51, 51, 1, 0}, // 51 pictures may wait
        {1, 0, 0, 1, 1},   // any frame arriving then clears both queues, then waits alone
        {0, 51, 51, 1, 1},
        {0, 1, 1, 0, 2},   // the 52nd picture: batches of 51
    };
    uint32_t timestamp = 0;
    for (const Step& step : steps) {
        for (int i = 0; i < step.sound; ++i)
            playout.Feed(Sound(timestamp, 1920, 1));
        for (int i = 0; i < step.pictures; ++i) {
            timestamp += 40;
            playout.Feed(Picture(4, 4, timestamp, 1));
        }
        EXPECT_EQ(playout.filter.WaitingPictures(), step.waitingPictures);
        EXPECT_EQ(playout.filter.WaitingSound(), step.waitingSound);
        EXPECT_EQ(log.Count(QStringLiteral("ZvDeckLinkOutputFilter Begin lost"), ZV_LOG_WARNING), step.dropped);
    }
    // Sound alone never counts against the bound.
    for (int i = 0; i < 200; ++i)
        playout.Feed(Sound(timestamp, 1920, 1));
    EXPECT_EQ(playout.filter.WaitingSound(), 200);
}

TEST(DeckLinkOutput, StopEndsTheWorkerBeforeFreeingTheCardAndAStartOpensItAgain)
{
    auto card = std::make_shared<FakeDeckLinkCard>(kModel, false);
    Playout playout({card});
    playout.StartCapturingErrors();
    // A QPointer turns null when its object is destroyed, so the test can watch the worker's
    // deletion without touching freed memory.
    QPointer<DecklinkWorkThread> worker = playout.filter.Worker();
    ASSERT_FALSE(worker.isNull());
    playout.Feed(Picture(8, 2, 0, 1));
    // Makes sure the first picture has been played before Stop, which would otherwise discard it
    // from the queue and leave P1 out of the timeline checked below.
    ASSERT_TRUE(zvtest::WaitFor([&] { return card->Output()->PlayoutCount() == 1; }, kWaitMs));

    playout.filter.Stop();
    EXPECT_FALSE(card->Output()->VideoEnabled());
    EXPECT_FALSE(card->Output()->AudioEnabled());
    EXPECT_FALSE(playout.filter.HasOutput());
    EXPECT_EQ(playout.filter.Worker(), nullptr);
    EXPECT_TRUE(zvtest::WaitFor(
        [&] {
            // A deferred deletion is carried out only when its event is delivered. The test runs
            // no event loop, so it delivers these events itself, repeatedly, because the worker's
            // may be posted a little later.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return worker.isNull();
        },
        kWaitMs))
        << "the finished worker deletes itself";
    EXPECT_EQ(playout.filter.push_frame(), 0) << "a pass without an output does nothing";

    playout.StartCapturingErrors();
    playout.Feed(Picture(8, 2, 40, 2));
    playout.DrainAndStop();
    // The fake card keeps its record across both starts, so the second run adds to the first, and
    // the calls contain the opening twice.
    EXPECT_EQ(Timeline(*card->Output()), "P1 P2");
    const std::vector<std::string> calls = card->Output()->Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "EnableVideoOutput Hp25 1"), 2);

    // A filter deleted while it plays stops its worker and frees the card too.
    auto running = std::make_unique<ZvDeckLinkOutputFilter>();
    running->SetFilterName(QString::fromUtf8(kModel));
    testing::internal::CaptureStderr();
    running->Start();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(card->Output()->VideoEnabled());
    // No Stop comes first here: the destructor itself has to end the worker and disable both
    // outputs.
    running.reset();
    EXPECT_FALSE(card->Output()->VideoEnabled());
    EXPECT_FALSE(card->Output()->AudioEnabled());
}

// Component initialisation is counted per thread, so each case runs on a new thread. The filter
// asks for a single-threaded apartment when it is built. On a thread that is already multithreaded
// this fails with 80010106 and adds nothing to the count, so the filter must not undo it when
// deleted. If it did, the thread's own initialisation would be lost and the later call would
// answer S_OK instead of S_FALSE.
TEST(DeckLinkOutput, TheFilterJoinsItsThreadsComponentApartmentAndLeavesItAsItFoundIt)
{
    struct Case {
        const char* what;
        bool threadAlreadyMultithreaded;
        std::string errors;
        HRESULT afterDeletion; // what the thread's own multithreaded initialisation then answers
    } cases[] = {
        {"a fresh thread", false, "", S_OK},
        {"a thread of another apartment model", true, "Initialization of COM failed - result = 80010106.\n",
         S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string errors;
        // Starts with a value neither case expects, so the comparison fails if the ASSERT in the
        // thread returns early; that ASSERT leaves only the lambda.
        HRESULT afterDeletion = E_FAIL;
        std::thread([&] {
            if (c.threadAlreadyMultithreaded)
                ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
            testing::internal::CaptureStderr();
            auto filter = std::make_unique<ZvDeckLinkOutputFilter>();
            errors = testing::internal::GetCapturedStderr();
            filter.reset();
            // S_OK: the filter's initialisation was undone; S_FALSE: the thread's own one is still counted.
            afterDeletion = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
            // Each successful initialisation, S_FALSE included, needs its own CoUninitialize. This
            // one balances the probing call just above, and the next one the call made at the
            // start of the thread.
            if (SUCCEEDED(afterDeletion))
                CoUninitialize();
            if (c.threadAlreadyMultithreaded)
                CoUninitialize();
        }).join();
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(afterDeletion, c.afterDeletion);
    }
}

} // namespace
