// DeckLink capture against a fake card installed in the card driver's place: the
// display-mode table, the calls made to the card, the failures and their log
// lines, pictures and sound from the driver thread, pacing against a manual clock,
// deinterlacing and the lagging player.
#include "FrameRecorder.h"

#include "core/ZvLogging.h"
#include "framework/ZVInputFilter.h"
#include "input/CInputBlackMagicSource.h"
#include "input/CZVInputSourceInterface.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvDecklinkCapturer.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "tests/support/ProgramLog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

using zvtest::Arrival;
using zvtest::FakeDeckLinkCard;
using zvtest::FrameRecorder;

namespace {

// The card is looked up under the model with "Blackmagic " in front. The bare model is used as a
// name that must not be found, so these two strings have to stay different.
constexpr const char* kModel = "DeckLink 4K Extreme";
constexpr const char* kCardName = "Blackmagic DeckLink 4K Extreme";
constexpr const char* kOutputOnlyModel = "DeckLink Mini Monitor";

// Builds interleaved stereo. One sample here is a left and right pair, so Pcm(1920, ...) gives
// 3840 values or 7680 bytes.
std::vector<int16_t> Pcm(int samples, int16_t left, int16_t right)
{
    std::vector<int16_t> pcm;
    for (int i = 0; i < samples; ++i) {
        pcm.push_back(left);
        pcm.push_back(right);
    }
    return pcm;
}

// A picture whose rows alternate between black and white, starting with black.
std::vector<uint8_t> StripedUyvy(int32_t width, int32_t height)
{
    std::vector<uint8_t> bytes;
    for (int32_t y = 0; y < height; ++y) {
        // SolidUyvy fills a picture with one colour, so the stripes are built from pictures one
        // row high. Luma 16 is black and 235 white in video range, and chroma 128 is neutral.
        const std::vector<uint8_t> row = FakeDeckLinkCard::SolidUyvy(width, 1, y % 2 ? 235 : 16, 128, 128);
        bytes.insert(bytes.end(), row.begin(), row.end());
    }
    return bytes;
}

TEST(DeckLinkModes, NamesMapToTheCardsModeCodes)
{
    // Codes are four characters long, so "pal " keeps its trailing space. The last four rows show
    // that a name must match exactly: a capital K in "4K DCI 25", lower case letters, a trailing
    // space or an empty name all fall back to "ntsc".
    const std::pair<const char*, const char*> table[] = {
        {"NTSC", "ntsc"},           {"NTSC 23.98", "nt23"},     {"NTSC Progressive", "ntsp"},
        {"PAL", "pal "},            {"PAL Progressive", "palp"}, {"HD 1080p 23.98", "23ps"},
        {"HD 1080p 24", "24ps"},    {"HD 1080p 25", "Hp25"},    {"HD 1080p 29.97", "Hp29"},
        {"HD 1080p 30", "Hp30"},    {"HD 1080i 50", "Hi50"},    {"HD 1080i 59.94", "Hi59"},
        {"HD 1080i 60.00", "Hi60"}, {"HD 1080p 50", "Hp50"},    {"HD 1080p 59.94", "Hp59"},
        {"HD 1080p 60.00", "Hp60"}, {"HD 720p 50", "hp50"},     {"HD 720p 59.94", "hp59"},
        {"HD 720p 60", "hp60"},     {"2K 23.98", "2k23"},       {"2K 24", "2k24"},
        {"2K 25", "2k25"},          {"2K DCI 23.98", "2d23"},   {"2K DCI 24", "2d24"},
        {"2K DCI 25", "2d25"},      {"4K 2160p 23.98", "4k23"}, {"4K 2160p 24", "4k24"},
        {"4K 2160p 25", "4k25"},    {"4K 2160p 29.97", "4k29"}, {"4K 2160p 30", "4k30"},
        {"4k DCI 23.98", "4d23"},   {"4k DCI 24", "4d24"},      {"4k DCI 25", "4d25"},
        // Not in the table: NTSC.
        {"4K DCI 25", "ntsc"},      {"hd 1080i 50", "ntsc"},    {"HD 1080i 50 ", "ntsc"},
        {"", "ntsc"},
    };
    for (const auto& entry : table)
        EXPECT_EQ(zvtest::FourCCText(ZvDecklinkCapturer::DisplayModeFromName(entry.first)), entry.second)
            << entry.first;
}

// Only odd rows that have a row below them change. With five rows, row 1 becomes (0 + 100) / 2 =
// 50 and row 3 becomes (100 + 255) / 2 = 177, the half being dropped. With two rows, row 1 is the
// last one and stays as it is.
TEST(DeckLinkModes, DeinterlaceBlendsOddRowsFromTheirNeighbours)
{
    struct Case {
        int32_t height;
        std::vector<uint8_t> rows;     // one byte value per row
        std::vector<uint8_t> expected;
    } cases[] = {
        {4, {10, 99, 31, 200}, {10, 20, 31, 200}}, // row 1 = (10 + 31) / 2, rounded down; the last row stays
        {5, {0, 1, 100, 1, 255}, {0, 50, 100, 177, 255}},
        {2, {10, 20}, {10, 20}},
        {1, {7}, {7}},
    };
    const int32_t width = 3;
    for (const Case& c : cases) {
        std::vector<uint8_t> picture;
        // Each row is filled with a single value, width * 4 = 12 bytes of it, so the check below
        // can compare every byte of a row with one expected number.
        for (uint8_t v : c.rows)
            picture.insert(picture.end(), width * 4, v);
        CInputBlackMagicSource::BlendOddRows(picture.data(), width, c.height);
        for (int32_t r = 0; r < c.height; ++r)
            for (int32_t i = 0; i < width * 4; ++i)
                ASSERT_EQ(picture[static_cast<size_t>(r * width * 4 + i)], c.expected[static_cast<size_t>(r)])
                    << "height " << c.height << " row " << r;
    }
}

// A channel with a DeckLink input, as the channel strip opens it.
struct DeckLinkChannel {
    // The recorder is attached before the source exists, so nothing the source sends can be
    // missed. The frame rate of 25 is what the channel asks for, whatever the display mode's own
    // rate is.
    explicit DeckLinkChannel(const char* device, const char* mode = "HD 1080i 50", bool deinterlace = false,
                             ZVPlayerFilter* player = nullptr)
        : input(3, 1)
    {
        input.AddNext(&recorder);
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_DECKLINK;
        info.m_uiIndex = 3;
        info.m_strPath = QString::fromUtf8(device);
        info.m_strDeckLinkDevice = QString::fromUtf8(device);
        info.m_strDeckLinkMode = QString::fromUtf8(mode);
        info.m_iFrameRate = 25;
        info.m_bDeinterlace = deinterlace;
        info.m_pInputFilter = &input;
        info.m_pPlayerFilter = player;
        handle = std::make_unique<CZVInputSourceInterface>(info);
    }
    // Stops the source while the filter and the recorder it delivers to are still alive. A test
    // may have called StopService already, so a second call has to be harmless.
    ~DeckLinkChannel() { handle->StopService(); }

    // The order of the members matters: the handle is declared last and so destroyed first, before
    // the filter its source was given a pointer to.
    ZVInputFilter input;
    FrameRecorder recorder;
    std::unique_ptr<CZVInputSourceInterface> handle;
};

class DeckLinkCaptureTest : public ::testing::Test {
protected:
    // Tests also call this in the middle of their body to get a fresh card. Without the reset, the
    // assignment below would build the new driver while the old one was still installed and
    // destroy the old one afterwards, which breaks the restore order.
    void SetUp() override
    {
        driver.reset(); // the previous driver goes first: drivers restore in turn
        card = std::make_shared<FakeDeckLinkCard>(kModel);
        outputOnly = std::make_shared<FakeDeckLinkCard>(kOutputOnlyModel, false);
        // The output-only card is listed first, so code that took the first card instead of
        // searching by name would open the wrong one and fail these tests.
        driver = std::make_unique<zvtest::ScopedFakeDeckLinkDriver>(
            std::vector<std::shared_ptr<ZvDeckLinkCard>>{outputOnly, card});
        ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    }
    void TearDown() override
    {
        // The fake driver has to go before the refresh. In the other order the shared device lists
        // would be read again while the fake cards were still installed.
        driver.reset();
        ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    }

    // Delivers from a thread of its own, as the card's driver does.
    static bool DeliverFromDriverThread(zvtest::FakeDeckLinkInput* input, const std::vector<uint8_t>& uyvy,
                                        int32_t w, int32_t h, uint32_t flags, const std::vector<int16_t>& pcm)
    {
        // The flag is written on the other thread and read only after join, so there is no race.
        // Deliver has returned by then, and with it everything the capture code does inside that
        // call.
        bool delivered = false;
        std::thread driverThread([&] { delivered = input->Deliver(uyvy, w, h, flags, pcm); });
        driverThread.join();
        return delivered;
    }

    zvtest::ProgramLog log; // a program folder of the test's own, without the virtual devices
    std::shared_ptr<FakeDeckLinkCard> card;
    std::shared_ptr<FakeDeckLinkCard> outputOnly;
    std::unique_ptr<zvtest::ScopedFakeDeckLinkDriver> driver;
};

TEST_F(DeckLinkCaptureTest, OpensTheCardInTheChannelsModeAndClosesItAgain)
{
    const std::pair<const char*, const char*> modes[] = {
        {"HD 1080i 50", "Hi50"}, {"4k DCI 25", "4d25"}, {"4K DCI 25", "ntsc"}, {"PAL", "pal "}};
    // The channel is a local of the loop body, so it is stopped and destroyed before the next
    // SetUp replaces the card it was opened on.
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.first);
        SetUp(); // a fresh card for each mode
        DeckLinkChannel ch(kCardName, mode.first);
        ch.handle->StartService();
        // The order is part of the check: the callback is set before anything is enabled and the
        // streams start last, so the first picture already has a receiver. A name outside the mode
        // table still opens the card, in "ntsc".
        const std::vector<std::string> opened = {"SetCallback set",
                                                 std::string("EnableVideoInput ") + mode.second + " 2vuy 0",
                                                 "EnableAudioInput 48000 16 2", "StartStreams"};
        EXPECT_EQ(card->Input()->Calls(), opened);
        EXPECT_TRUE(card->Input()->StreamsRunning());
        // No picture has been delivered yet, so the width is 0 although the streams are running.
        // The duration of a live source is reported as -1.
        EXPECT_EQ(ch.handle->GetWidth(), 0);
        EXPECT_DOUBLE_EQ(ch.handle->GetDuration(), -1.0);

        ch.handle->StopService();
        std::vector<std::string> closed = opened;
        // The streams stop first and the callback goes last, so the callback stays registered
        // until both inputs are disabled.
        closed.insert(closed.end(), {"StopStreams", "DisableAudioInput", "DisableVideoInput", "SetCallback none"});
        EXPECT_EQ(card->Input()->Calls(), closed);
        EXPECT_FALSE(card->Input()->HasCallback());
        // With the callback gone the fake card has nobody to hand the picture to. Deliver returns
        // false and the recorder stays empty.
        EXPECT_FALSE(card->Input()->Deliver(FakeDeckLinkCard::SolidUyvy(8, 2, 16, 128, 128), 8, 2, 0, Pcm(4, 1, 1)));
        EXPECT_TRUE(ch.recorder.All().empty());
    }
}

TEST_F(DeckLinkCaptureTest, FailuresAreLoggedAndLeaveTheSourceSilentOrGoOn)
{
    // An empty failCall means that no call is made to fail, and the result is then unused. The
    // started field tells the two kinds of failure apart: a missing card, a missing input or
    // streams that do not start leave the card idle, while a failed callback, video or audio call
    // is only logged and the streams start anyway.
    struct Case {
        const char* name;
        const char* device;
        const char* failCall;
        ZvDeckLinkResult result;
        const char* logged;
        bool started;
    } cases[] = {
        {"a name without Blackmagic", kModel, "", 0, "could not find card", false},
        {"a card that is not listed", "Blackmagic DeckLink Duo", "", 0, "could not find card", false},
        {"a card without an input", "Blackmagic DeckLink Mini Monitor", "", 0,
         "decklink_->QueryInterface(IID_IDeckLinkInput failed.", false},
        {"streams that do not start", kCardName, "StartStreams", kZvDeckLinkFail,
         "Input StartStreams failed with result 80004005", false},
        {"video that cannot be enabled", kCardName, "EnableVideoInput", kZvDeckLinkInvalidArg,
         "EnableVideoInput failed with result 0x80070057", true},
        {"sound that cannot be enabled", kCardName, "EnableAudioInput", kZvDeckLinkAccessDenied,
         "EnableAudioInput failed with result 0x80070005", true},
        {"a callback that is refused", kCardName, "SetCallback", kZvDeckLinkFail,
         "SetDelegate failed with result 0x80004005", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The failure has to be set after SetUp, because SetUp replaces the card and a failure set
        // earlier would be lost with the old one.
        if (*c.failCall)
            card->Input()->FailCall(c.failCall, c.result);
        // One log serves all cases, and the first two log the same text. Counting before and after
        // shows that this case added exactly one warning.
        const int before = log.Count(QString::fromUtf8(c.logged), ZV_LOG_WARNING);
        DeckLinkChannel ch(c.device);
        ch.handle->StartService();
        EXPECT_EQ(log.Count(QString::fromUtf8(c.logged), ZV_LOG_WARNING), before + 1);
        EXPECT_EQ(card->Input()->StreamsRunning(), c.started);
        // A failed start has to undo the steps before it. StopStreams is not among the last three
        // calls, as the streams never ran.
        if (std::string(c.failCall) == "StartStreams") {
            const std::vector<std::string> calls = card->Input()->Calls();
            EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
                      (std::vector<std::string>{"DisableAudioInput", "DisableVideoInput", "SetCallback none"}));
        }
        if (std::string(c.device) != kCardName) {
            EXPECT_TRUE(card->Input()->Calls().empty()) << "the card was not touched";
        }
        // Stopping must also work on a source that never got as far as starting its streams.
        ch.handle->StopService();
        EXPECT_FALSE(card->Input()->StreamsRunning());
    }
}

TEST_F(DeckLinkCaptureTest, PicturesAndSoundGoStraightToTheChannelFromTheDriverThread)
{
    // The clock stands still unless the test advances it, so the picture's timestamp can be
    // compared for equality with the time read afterwards. The clock is declared before the
    // channel and so outlives it.
    platform::ManualClock clock(7000000);
    platform::ScopedTestClock scoped(&clock);
    DeckLinkChannel ch(kCardName);
    ch.handle->StartService();
    zvtest::FakeDeckLinkInput* input = card->Input();

    const std::vector<int16_t> pcm = Pcm(1920, 1000, -1000); // 40 ms of stereo
    ASSERT_TRUE(DeliverFromDriverThread(input, FakeDeckLinkCard::SolidUyvy(1920, 1080, 235, 128, 128), 1920, 1080, 0,
                                        pcm));
    const auto pictures = ch.recorder.Of(ZV_MEDIA_VIDEO);
    const auto sound = ch.recorder.Of(ZV_MEDIA_AUDIO);
    ASSERT_EQ(pictures.size(), 1u) << "delivered before the driver's call returned";
    ASSERT_EQ(sound.size(), 1u);
    const CFrameHolder& p = *pictures[0].frame;
    EXPECT_EQ(p.m_iWidth, 1920);
    EXPECT_EQ(p.m_iHeight, 1080);
    // The card delivers UYVY at two bytes a pixel and the channel gets BGRA at four, so the length
    // is twice that of the picture handed in.
    EXPECT_EQ(p.m_iLength, 1920 * 1080 * 4);
    EXPECT_EQ(p.m_iPixelFormat, ZV_PIXFMT_BGRA);
    EXPECT_EQ(p.m_iPictureKind, ZV_PICTURE_RGB32);
    EXPECT_EQ(p.m_llChannel, 3);
    EXPECT_EQ(p.m_uiTimestamp, platform::timeGetTime());
    // These are the byte offsets of the first pixel, of the one in row 540 and column 960, and of
    // the last. The limit of 250 leaves room for rounding in the colour conversion, while alpha
    // must be exactly 255.
    for (size_t i : {size_t(0), size_t(1920 * 540 * 4 + 4 * 960), size_t(1920 * 1080 * 4 - 4)}) {
        EXPECT_GE(p.m_pData[i], 250) << "white, blue";
        EXPECT_GE(p.m_pData[i + 1], 250) << "white, green";
        EXPECT_GE(p.m_pData[i + 2], 250) << "white, red";
        EXPECT_EQ(p.m_pData[i + 3], 255);
    }
    const CFrameHolder& s = *sound[0].frame;
    EXPECT_EQ(s.m_iSampleRate, 48000);
    EXPECT_EQ(s.m_iAudioChannels, 2);
    EXPECT_EQ(s.m_iSampleBits, 16);
    EXPECT_EQ(s.m_llChannel, 3);
    // 1920 sample pairs of two 16-bit values make 7680 bytes. The sound passes through unchanged,
    // so the memcmp below can ask for identical bytes.
    ASSERT_EQ(s.m_iLength, 1920 * 4);
    EXPECT_EQ(std::memcmp(s.m_pData, pcm.data(), pcm.size() * 2), 0);

    // An input without a signal gives no picture; the sound that came with it still passes.
    clock.Advance(40);
    ASSERT_TRUE(DeliverFromDriverThread(input, FakeDeckLinkCard::SolidUyvy(64, 32, 16, 128, 128), 64, 32,
                                        kZvDeckLinkFrameHasNoInputSource, pcm));
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_VIDEO).size(), 1u);
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).size(), 2u);
}

TEST_F(DeckLinkCaptureTest, FiftyPicturesASecondArePacedToTwentyFive)
{
    platform::ManualClock clock(9000000);
    platform::ScopedTestClock scoped(&clock);
    DeckLinkChannel ch(kCardName, "HD 1080p 50");
    ch.handle->StartService();
    const std::vector<uint8_t> picture = FakeDeckLinkCard::SolidUyvy(64, 36, 128, 128, 128);
    // Pictures that passed, by second of the run: 150 pictures 20 ms apart fill three seconds, and
    // k / 50 is the second.
    std::vector<int> perSecond(3, 0);
    int early = 0;
    for (int k = 0; k < 150; ++k) {
        // Deliver hands the picture on before it returns, so a larger count right after the call
        // means that this very picture passed.
        const size_t before = ch.recorder.Of(ZV_MEDIA_VIDEO).size();
        ASSERT_TRUE(card->Input()->Deliver(picture, 64, 36, 0, Pcm(960, 0, 0)));
        if (ch.recorder.Of(ZV_MEDIA_VIDEO).size() > before) {
            ++perSecond[static_cast<size_t>(k / 50)];
            // Pictures 0 to 5 fall at 0, 20, 40, 60, 80 and 100 ms, which makes the six expected
            // below.
            early += k * 20 <= 100;
        }
        clock.Advance(20);
    }
    EXPECT_EQ(early, 6) << "everything passes in the first 100 ms";
    // The first second is left out, as its opening burst lets six pictures through where an even
    // 25 a second would give three.
    EXPECT_NEAR(perSecond[1], 25, 1);
    EXPECT_NEAR(perSecond[2], 25, 1);
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).size(), 150u) << "sound is never paced";
}

TEST_F(DeckLinkCaptureTest, DeinterlacingFollowsTheDescriptorOnly)
{
    platform::ManualClock clock(11000000);
    platform::ScopedTestClock scoped(&clock);
    for (bool deinterlace : {true, false}) {
        SCOPED_TRACE(deinterlace ? "deinterlaced" : "as captured");
        SetUp();
        DeckLinkChannel ch(kCardName, "HD 1080i 50", deinterlace);
        ch.handle->StartService();
        // Asks for the opposite of the descriptor after the start. If the source followed this
        // call, both rounds of the loop would fail.
        ch.handle->SetDeinterlace(!deinterlace); // not this source's switch
        // The rows are black, white, black, white. Blending turns row 1 black, since both its
        // neighbours are black, while row 3 has no row below it and stays white in both rounds.
        ASSERT_TRUE(card->Input()->Deliver(StripedUyvy(4, 4), 4, 4, 0, {}));
        const auto pictures = ch.recorder.Of(ZV_MEDIA_VIDEO);
        ASSERT_EQ(pictures.size(), 1u);
        const uint8_t* rows = pictures[0].frame->m_pData;
        // A row is four BGRA pixels or 16 bytes, and green is the second byte of a pixel.
        auto green = [&](int row) { return rows[row * 16 + 1]; };
        EXPECT_LE(green(0), 2);
        EXPECT_LE(green(2), 2);
        EXPECT_GE(green(3), 253) << "the last row stays";
        if (deinterlace)
            EXPECT_LE(green(1), 2) << "row 1 is the mean of rows 0 and 2";
        else
            EXPECT_GE(green(1), 253);
        clock.Advance(40);
    }
}

TEST_F(DeckLinkCaptureTest, PicturesWaitWhileThePlayerHoldsMoreThanASecond)
{
    platform::ManualClock clock(13000000);
    platform::ScopedTestClock scoped(&clock);
    ZVPlayerFilter player(3, nullptr, ZVPlayerFilter::kSystemClockMode, ZVPlayerFilter::Pacing::Manual);
    // Queues 31 pictures, from 0 to 1200 ms in steps of 40. The span is the last timestamp minus
    // the first, so the base of 500000 drops out and need not agree with the manual clock.
    for (uint32_t ts = 0; ts <= 1200; ts += 40) {
        ZvFrameHolder queued = CreateFrameHolder();
        queued->m_iMediaType = ZV_MEDIA_VIDEO;
        queued->m_iWidth = 2;
        queued->m_iHeight = 2;
        queued->m_iPixelFormat = ZV_PIXFMT_BGRA;
        queued->AllocData(16);
        queued->m_uiTimestamp = 500000 + ts;
        queued->m_llChannel = 3;
        player.InputData(queued);
    }
    ASSERT_EQ(player.GetVideoQueueSpan(), 1200u);

    DeckLinkChannel ch(kCardName, "HD 1080i 50", false, &player);
    ch.handle->StartService();
    const std::vector<uint8_t> picture = FakeDeckLinkCard::SolidUyvy(8, 4, 128, 128, 128);
    // These pictures come at 0, 40 and 80 ms, inside the first 100 ms in which pacing lets
    // everything pass. Only the player's full queue can be what holds them back.
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(card->Input()->Deliver(picture, 8, 4, 0, Pcm(1920, 5, 5)));
        clock.Advance(40);
    }
    EXPECT_TRUE(ch.recorder.Of(ZV_MEDIA_VIDEO).empty());
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).size(), 3u);

    player.ClearData();
    ASSERT_TRUE(card->Input()->Deliver(picture, 8, 4, 0, {}));
    // Exactly one picture arrives, the one just delivered. The three held back earlier were
    // dropped and do not follow later.
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_VIDEO).size(), 1u) << "pictures flow again once the player caught up";
}

} // namespace
